/*
 * Answers where the program runs from, what it was started with and where the user's folders are.
 * A handed-over ProcessContext, guarded by g_mutex, takes precedence over what /proc/self reports.
 * Context returns a copy, so no caller holds the lock while using it. The folder getters go
 * through Cached, which keeps one CachedFolder per read function. Each cache registers itself so
 * ClearCachedFoldersForTesting can empty them all, while GetEnvironment takes its values once, on
 * its first call.
 */
#include "browser/components/public/helper.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <limits.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "browser/components/public/dorvik_exception.h"
#include "platform/win/command_line.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"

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
    // readlink does not terminate the text and fills the whole buffer when the path may be longer.
    // A result as long as the buffer is therefore read again with twice the room.
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A path directly under the root keeps "/" as its folder: "/app" gives "/", and "app" gives
  // empty.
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
    // /proc/self/cmdline separates words with NUL bytes and usually ends with one. A last word
    // without a closing NUL is kept by the check after the loop.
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
  // A copy, so callers use it after the lock is released.
  return g_context;
}

// A folder computed while it is empty and kept once it is not: an answer
// that was missing at first may still come later, one that was given never
// changes.
class CachedFolder;

// Every cache made so far, for ClearCachedFoldersForTesting.
std::mutex g_cachesLock;
std::vector<CachedFolder*>& AllCaches() {
  // Allocated once and never deleted, so it is not destroyed at exit.
  static auto* caches = new std::vector<CachedFolder*>();
  return *caches;
}

class CachedFolder {
 public:
  explicit CachedFolder(std::function<std::string()> compute) : compute_(std::move(compute)) {
    std::lock_guard<std::mutex> lock(g_cachesLock);
    AllCaches().push_back(this);
  }

  std::string Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only an empty value calls compute_, so a folder that was unknown is asked for again on each
    // Get until one is found.
    if (value_.empty()) {
      value_ = compute_();
      StripTrailingBackslash(value_);
    }
    return value_;
  }

  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    value_.clear();
  }

 private:
  std::mutex mutex_;
  std::function<std::string()> compute_;
  std::string value_;
};

constexpr const char* kCurrentVersionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::string ReadProgramFilesDirectory() {
  std::string folder;
  if (win::RegGetText(kCurrentVersionKey, "ProgramFilesDir", folder) == win::RegStatus::kOk && !folder.empty()) {
    return folder;
  }
  const char* variable = std::getenv("ProgramFiles");
  return variable ? variable : "";
}

// Whether files of fixed names under path stay ours: the folder is ours and
// closed to others, or, while it does not exist, the nearest folder above it
// that does is closed to others (in /tmp anybody could make it first).
bool IsPrivateToUs(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    // An existing path counts only if it is a folder owned by the effective user and not writable
    // by others.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && !(st.st_mode & S_IWOTH);
  }
  std::string above = FolderOf(path);
  // Walks up to the nearest existing folder. For a missing /tmp/a/b with /tmp present, /tmp
  // decides, and a world-writable /tmp gives false. If even "/" cannot be stat'ed, the result is
  // false.
  while (!above.empty() && stat(above.c_str(), &st) != 0) {
    if (above == "/") return false;
    above = FolderOf(above);
  }
  return !above.empty() && !(st.st_mode & S_IWOTH);
}

std::string ReadTempDirectory() {
  std::string folder = win::CacheHome();
  if (IsPrivateToUs(folder)) return folder;
  return win::HomeFolder() + "/.cache";
}

std::string ReadCommonAppDataDirectory() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs ? dirs : "";
  std::size_t start = 0;
  // Using <= visits an entry after a trailing ':' and ends an empty list at once. Example:
  // ":share:/usr/share" skips the empty and relative entries and gives "/usr/share".
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') return entry;  // relative entries are ignored, as XDG says
    start = end + 1;
  }
  return "/usr/local/share";
}

// Each read function gets its own instantiation, hence its own static cache, made on the first
// call.
template <std::string (*Compute)()>
std::string Cached() {
  static CachedFolder cache(Compute);
  return cache.Get();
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
  // The code carried is errno as ExecutablePath's readlink left it.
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
  // With no '/', rfind gives npos and npos + 1 wraps to 0. The whole path is then returned, and it
  // is empty when the path could not be read.
  return path.substr(path.rfind('/') + 1);
}

std::string GetCommandText() {
  // A context wins even when its command text is empty, unlike the folder and file name above.
  if (auto context = Context()) return context->commandText;
  return OwnCommandText();
}

const Environment& GetEnvironment() {
  static const Environment environment = [] {
    Environment e;
    utsname names {};
    // sscanf stops at the first character that does not match: "6.1.0-28" gives 6 and 1, and a
    // field it cannot parse stays 0.
    if (uname(&names) == 0) std::sscanf(names.release, "%d.%d", &e.majorVersion, &e.minorVersion);
    e.wow64 = IsWow64();
    e.programPath = ExecutablePath();
    e.programFolder = FolderOf(e.programPath);
    // Read through the caches on the first call only; a later ClearCachedFoldersForTesting does
    // not change the values kept here.
    e.programFilesFolder = GetProgramFilesDirectory();
    e.commonAppDataFolder = GetCommonAppDataDirectory();
    e.appDataFolder = GetAppDataDirectory();
    return e;
  }();
  return environment;
}

std::string GetProgramFilesDirectory() { return Cached<ReadProgramFilesDirectory>(); }

bool StripTrailingBackslash(std::string& text) {
  // Characters, not bytes: "中" is one character, as it was one unit.
  std::size_t characters = 0;
  for (unsigned char byte : text) {
    // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx) and stops once a second
    // character is seen. "中" is three bytes but one character, so it gives false. "/a/" becomes
    // "/a" and gives true.
    if ((byte & 0xC0) != 0x80 && ++characters > 1) break;
  }
  if (characters <= 1) return false;
  if (text.back() == '/') text.pop_back();
  return true;
}

std::string GetTempDirectory() { return Cached<ReadTempDirectory>(); }

void ClearCachedFoldersForTesting() {
  std::lock_guard<std::mutex> lock(g_cachesLock);
  for (CachedFolder* cache : AllCaches()) cache->Forget();
}
std::string GetCommonAppDataDirectory() { return Cached<ReadCommonAppDataDirectory>(); }
std::string GetAppDataDirectory() { return Cached<win::DataHome>(); }

std::string GetAppDataDirectoryCreate() {
  // Read straight from win::DataHome, not through the cache.
  std::string folder = win::DataHome();
  StripTrailingBackslash(folder);
  win::MakeFolders(folder);
  return folder;
}

bool IsWow64() { return false; }

Sync::EventObject CreateNamedEvent(const std::string& name) {
  if (name.empty()) return Sync::EventObject(win::NamedEvent::CreateUnnamed(false, false));
  return Sync::EventObject(win::NamedEvent::Create(name, false, false));
}

}  // namespace Helper
