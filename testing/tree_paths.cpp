/*
 * Finds the build folder by walking up from the running program to the first CMakeCache.txt, then
 * reads the source folder from that cache. Both are found once, on first use, and BuildPath and
 * SourcePath join relative paths onto them.
 */
#include "testing/tree_paths.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace testenv {

namespace fs = std::filesystem;

namespace {

std::string FindBuildDir() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot read /proc/self/exe: " + error.message());
  for (fs::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (fs::is_regular_file(folder / "CMakeCache.txt", error)) return folder.string();
    // The root's parent path is the root itself, so without this check the loop would never end.
    // For example, /b/tests/t checks /b/tests, then /b, then /.
    if (folder == folder.root_path()) break;
  }
  throw std::runtime_error("no CMakeCache.txt in a folder above " + program.string() +
                           ": the program runs outside its build folder");
}

std::string ReadSourceDir(const std::string& buildDir) {
  static const std::string kKey = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  std::ifstream cache(buildDir + "/CMakeCache.txt");
  for (std::string line; std::getline(cache, line);) {
    if (line.rfind(kKey, 0) == 0) return line.substr(kKey.size());
  }
  throw std::runtime_error(buildDir + "/CMakeCache.txt names no CMAKE_HOME_DIRECTORY");
}

std::string PathUnder(const std::string& folder, const std::string& relative) {
  if (fs::path(relative).is_absolute()) return relative;
  return folder + "/" + relative;
}

}  // namespace

const std::string& BuildDir() {
  // Found on first use; when FindBuildDir throws, the static stays unset and the next call
  // searches again.
  static const std::string folder = FindBuildDir();
  return folder;
}

const std::string& SourceDir() {
  static const std::string folder = ReadSourceDir(BuildDir());
  return folder;
}

std::string BuildPath(const std::string& relative) { return PathUnder(BuildDir(), relative); }

std::string SourcePath(const std::string& relative) { return PathUnder(SourceDir(), relative); }

}  // namespace testenv
