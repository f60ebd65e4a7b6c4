#include "shell/install_manifest.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/win/shell_folders.h"
#include "shell/zip_names.h"

namespace {

std::string ListPath(const std::string& folder) { return folder + "/" + kInstalledFilesName; }

}  // namespace

std::optional<std::string> ListablePath(std::string_view name) {
  if (name.find_first_of("\n\r") != std::string_view::npos) return std::nullopt;
  std::optional<std::string> path = SafeRelativePath(name);
  if (!path || path->empty()) return std::nullopt;
  return path;
}

bool ReadInstalledFiles(const std::string& folder, InstalledFiles& list) {
  std::ifstream in(ListPath(folder), std::ios::binary);
  if (!in) return false;
  list = {};
  std::set<std::string> seen;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // A carriage return is damage, never a line end of ours: the line may
    // be half of a name, and the file it seems to name another one.
    std::optional<std::string> path = ListablePath(line);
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
    std::optional<std::string> path = ListablePath(added);
    if (!path) return false;
    if (seen.insert(*path).second) list.files.push_back(*path);
  }
  std::ostringstream text;
  for (const std::string& path : list.files) text << path << '\n';
  // Damage already there stays as it stood, for `uninstall` to name: a
  // line read holds no line feed, so keeping it splits nothing.
  for (const std::string& line : list.refused) text << line << '\n';
  return win::WriteFileAtomically(ListPath(folder), text.str(), 0644);
}
