/*
 * Helpers over the process's private root, its files and its folders. The root is a function-local
 * static that SetUpPrivateTree fills through RootStorage, and MakeTempDir makes its folders under
 * it.
 */
#include "testing/test_env.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <filesystem>
#include <climits>
#include <functional>
#include <cstdlib>

namespace testenv {

namespace fs = std::filesystem;

std::string& RootStorage() {
  static std::string root;
  return root;
}

const std::string& Root() { return RootStorage(); }

std::string ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminating null, so only the n bytes it returned are used; when it fails,
  // the current folder is returned.
  if (n <= 0) return ".";
  return fs::path(std::string(buf, n)).parent_path().string();
}

std::string ArtifactPath(const std::string& name) {
  const char* folder = std::getenv("BRELO_TEST_ARTIFACTS");
  const std::string dir = folder && *folder ? folder : ExecutableDir();
  std::error_code ec;
  // Errors are ignored, and the path is returned even when the folder could not be made.
  fs::create_directories(dir, ec);
  return dir + "/" + name;
}

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = Root() + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern ends up as the path of the folder it made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string TreeListing(const std::string& root) {
  std::error_code error;
  // Uses symlink_status, so a root that is a dangling link still counts as existing.
  if (!fs::exists(fs::symlink_status(root, error))) return root + " -\n";
  auto mode = [](const fs::directory_entry& entry) {
    std::ostringstream octal;
    octal << std::oct << static_cast<unsigned>(entry.symlink_status().permissions());
    return octal.str();
  };
  std::vector<std::string> lines;
  // Iteration stops quietly at the first error. The lines are sorted afterwards, so two listings
  // compare equal whatever order the folder yields its entries.
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string line = it->path().string();
    if (it->is_symlink()) {
      line += " -> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      // A hash of the whole content, read again on each listing; only the comparison of listings
      // means anything, not the number itself.
      const std::size_t fingerprint = std::hash<std::string>{}(ReadFile(it->path()));
      line += " " + mode(*it) + " " + std::to_string(it->file_size()) + " " + std::to_string(fingerprint);
    } else {
      line += "/ " + mode(*it);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string text = root + "\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::pair<std::string, std::string>> ChildSanitizerEnvironment() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  if (!asan) return {};
  // Options already set are kept: "detect_leaks=1" becomes
  // "detect_leaks=1:fast_unwind_on_malloc=0".
  return {{"ASAN_OPTIONS", std::string(asan) + ":fast_unwind_on_malloc=0"}};
}

}  // namespace testenv
