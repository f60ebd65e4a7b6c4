#include "shell/install_manifest.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/win/shell_folders.h"
#include "shell/zip_names.h"

namespace {

std::string ListPath(const std::string& folder) { return folder + "/" + kInstalledFilesName; }

// The path a line stands for, or nullopt when it must not be touched.
std::optional<std::string> CheckedLine(const std::string& line) {
  std::optional<std::string> path = SafeRelativePath(line);
  if (!path || path->empty()) return std::nullopt;
  return path;
}

}  // namespace

bool ReadInstalledFiles(const std::string& folder, InstalledFiles& list) {
  std::ifstream in(ListPath(folder), std::ios::binary);
  if (!in) return false;
  list = {};
  std::set<std::string> seen;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::optional<std::string> path = CheckedLine(line);
    if (!path) {
      list.refused.push_back(line);
    } else if (seen.insert(*path).second) {
      list.files.push_back(*path);
    }
  }
  return !in.bad();
}

bool MergeInstalledFiles(const std::string& folder, const std::vector<std::string>& paths) {
  InstalledFiles list;
  if (!ReadInstalledFiles(folder, list)) list = {};
  std::set<std::string> seen(list.files.begin(), list.files.end());
  for (const std::string& added : paths) {
    std::optional<std::string> path = CheckedLine(added);
    if (!path) return false;
    if (seen.insert(*path).second) list.files.push_back(*path);
  }
  std::ostringstream text;
  for (const std::string& path : list.files) text << path << '\n';
  return win::WriteFileAtomically(ListPath(folder), text.str(), 0644);
}
