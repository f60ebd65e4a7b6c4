// The updater's private folders; see update_paths.h.
#include "setup/update/update_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/shell_folders.h"
#include "shell/project_module_controller.h"

namespace update {

// Makes the folder 0700 when missing (the umask can only narrow that) and accepts one that is
// already there only after lstat shows a real folder owned by this user with no group or world
// bits. lstat, not stat, so a link to a folder fails S_ISDIR.
bool EnsurePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  // EEXIST is also what a file or link at the path gives; the lstat check below turns those away.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  // A folder someone else made or opened could hold a planted program.
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

std::string GetUpdateWorkFolder() {
  const std::string project = CProjectModuleController::GetInstance()->projectname;
  const std::string cache = win::CacheHome();
  if (project.empty() || cache.empty()) return {};
  // Only the cache folder itself is made, not its parents: a missing parent fails mkdir and gives
  // empty. The cache folder is not checked for privacy; the project folder below it is.
  if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return {};
  const std::string folder = cache + "/" + project;
  return EnsurePrivateFolder(folder) ? folder : std::string();
}

std::string GetDownFolder() {
  const std::string work = GetUpdateWorkFolder();
  if (work.empty()) return {};
  const std::string folder = work + "/Down";
  return EnsurePrivateFolder(folder) ? folder : std::string();
}

// Unlike GetDownFolder, this folder is neither made nor checked here.
std::string GetDownFileListFolder() {
  const std::string work = GetUpdateWorkFolder();
  return work.empty() ? std::string() : work + "/DownFileList";
}

}  // namespace update
