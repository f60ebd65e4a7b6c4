/*
 * Formats messages with numbered placeholders and turns a component list's file name into a path
 * under the program folder. The name is split on either kind of slash. Its leading ".." parts
 * climb the folder, the remaining parts are appended, and a final "X.dll" becomes "libX.so".
 */
#include "browser/components/public/component_path.h"

#include <cctype>
#include <cerrno>
#include <vector>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"

namespace Dorvik {

std::string FormatMessageArgs(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Only {0} to {9} are recognised, and an index with no argument expands to nothing. Anything
    // else, such as {10}, is copied as written.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '0');
      if (index < args.size()) out.append(*(args.begin() + index));
      i += 2;
      continue;
    }
    out.push_back(pattern[i]);
  }
  return out;
}

namespace {

std::vector<std::string_view> SplitParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\\' || text[i] == '/') {
      // Empty parts from doubled or trailing slashes are kept here and skipped later by Append.
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

void Append(std::string& path, std::string_view part) {
  if (part.empty()) return;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(part);
}

// "X.dll" in a list is the library "libX.so" beside the program.
void RenameWindowsLibrary(std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string_view name(path.data() + nameStart, path.size() - nameStart);
  constexpr std::string_view kDll = ".dll";
  // A name that is ".dll" or shorter is left as is. The test ignores case, so "X.DLL" also becomes
  // "libX.so".
  if (name.size() <= kDll.size()) return;
  std::string_view ext = name.substr(name.size() - kDll.size());
  for (std::size_t i = 0; i < kDll.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(ext[i])) != kDll[i]) return;
  }
  std::string stem(name.substr(0, name.size() - kDll.size()));
  path.replace(nameStart, std::string::npos, "lib" + stem + ".so");
}

}  // namespace

std::string ResolveComponentPath(std::string_view programFolder, std::string_view file) {
  std::vector<std::string_view> parts = SplitParts(file);
  std::string folder(programFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  std::size_t first = 0;
  // Each leading ".." drops one folder level, stopping at "/", and the folder becomes empty when
  // no slash is left. Example: folder /opt/app with file ../lib/X.dll gives /opt/lib/libX.so.
  while (first < parts.size() && parts[first] == "..") {
    std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) {
      folder.clear();
    } else {
      folder.erase(slash == 0 ? 1 : slash);
    }
    ++first;
  }
  // A name made only of ".." parts names no file and yields an empty path, which
  // LoadComponentModule reports as "no path".
  if (first == parts.size()) return {};

  std::string path = folder;
  for (std::size_t i = first; i < parts.size(); ++i) Append(path, parts[i]);
  RenameWindowsLibrary(path);
  return path;
}

std::string ResolveComponentPath(std::string_view file) {
  std::string folder = Helper::GetExeDirectory();
  // Throws when the program folder cannot be found, so no path is built from an empty folder.
  if (folder.empty()) DORVIK_THROW_SYSTEM("获取当前程序路径失败");
  return ResolveComponentPath(folder, file);
}

}  // namespace Dorvik
