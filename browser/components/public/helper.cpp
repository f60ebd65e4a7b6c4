#include "browser/components/public/helper.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include <limits.h>
#include <unistd.h>

#include "browser/components/public/dorvik_exception.h"
#include "platform/win/command_line.h"

namespace Helper {
namespace {

struct ProcessContext {
  std::string commandText;
  std::string programFolder;
  std::string programFileName;
};

std::mutex g_mutex;
std::optional<ProcessContext> g_context;

// errno is left as readlink set it when the path cannot be read.
std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The process's own command text, read once: win::GetCommandText takes a
// handed-over text out of the environment on its first call.
const std::string& OwnCommandText() {
  static const std::string text = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\0') {
        words.push_back(raw.substr(start, i - start));
        start = i + 1;
      }
    }
    if (start < raw.size()) words.push_back(raw.substr(start));
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return win::GetCommandText(static_cast<int>(words.size()), argv.data());
  }();
  return text;
}

std::optional<ProcessContext> Context() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_context;
}

}  // namespace

void SetProcessContext(const std::string& commandText, const std::string& programFolder,
                       const std::string& programFileName) {
  std::string folder = programFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_context = ProcessContext{commandText, folder, programFileName};
}

void ClearProcessContext() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_context.reset();
}

std::string GetModuleDirectory() {
  std::string folder = GetExeDirectory();
  if (folder.empty()) DORVIK_THROW_SYSTEM("GetModuleFileName failed! ");
  return folder;
}

std::string GetExeDirectory() {
  if (auto context = Context(); context && !context->programFolder.empty()) return context->programFolder;
  return FolderOf(ExecutablePath());
}

std::string GetExeFileName() {
  if (auto context = Context(); context && !context->programFileName.empty()) return context->programFileName;
  std::string path = ExecutablePath();
  return path.substr(path.rfind('/') + 1);
}

std::string GetCommandText() {
  if (auto context = Context()) return context->commandText;
  return OwnCommandText();
}

}  // namespace Helper
