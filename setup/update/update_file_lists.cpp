// The local side of an incremental update: what the install folder holds,
// and which of the server's files differ from it.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "setup/update/update_names.h"
#include "setup/update/update_obj.h"
#include "shell/helpers_digest.h"

namespace update {

namespace {

// Walks the tree depth-first and appends one item per non-directory entry. FullPathName joins
// parts with '\' and MD5 comes from the file's bytes.
void ScanFolder(const std::string& folder, const std::string& relative, std::vector<sUpdateFileItem>& items) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a symbolic link is listed as a file and never entered.
    // Entries lstat cannot read are skipped.
    if (lstat(path.c_str(), &st) != 0) continue;
    const std::string listed = relative + "\\" + name;
    if (S_ISDIR(st.st_mode)) {
      // Folders whose names start with '.' are skipped, while such files are still listed.
      if (name[0] != '.') ScanFolder(path, listed, items);
      continue;
    }
    sUpdateFileItem item;
    item.FullPathName = listed;
    item.MD5 = GetFileMd5(path);
    items.push_back(std::move(item));
  }
  closedir(dir);
}

}  // namespace

void ScanLocalFiles(const std::string& installFolder, std::vector<sUpdateFileItem>& items) {
  std::string folder = installFolder;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return;
  // The folder's own name leads every path, as in "Brelo\config\address.db".
  ScanFolder(folder, FolderName(folder), items);
}

void DiffFileLists(const std::vector<sUpdateFileItem>& local, const std::vector<sUpdateFileItem>& server,
                   std::vector<sUpdateFileItem>& result) {
  for (const sUpdateFileItem& item : server) {
    const auto found = std::find_if(local.begin(), local.end(), [&](const sUpdateFileItem& mine) {
      return mine.FullPathName == item.FullPathName;
    });
    // A server file is kept when no local name matches exactly or when the MD5 strings differ.
    // Local-only files are never reported.
    if (found == local.end() || found->MD5 != item.MD5) result.push_back(item);
  }
}

}  // namespace update
