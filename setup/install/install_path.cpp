// The install folder (see install_path.h).
#include "setup/install/install_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win/shell_folders.h"
#include "setup/update/update_plan.h"

namespace install {
namespace {

constexpr char kInvalidPath[] = "请选择有效的安装路径";

// "/a/./b//../c" -> "/a/c"; ".." at the root stays at the root.
std::string CleanAbsolute(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string clean;
  for (std::string_view part : parts) {
    clean += '/';
    clean += part;
  }
  return clean.empty() ? "/" : clean;
}

// Whether a file can be made in folder: an unnamed file leaves nothing
// behind; where the file system has no such files, the permission check.
bool CanWriteIn(const std::string& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string MegaBytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

}  // namespace

std::string GetDefaultInstallRoot() {
  std::string root = win::DataHome();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::optional<std::string> InstallFolderFromEdit(std::string_view text, std::string_view projectName) {
  std::string path;
  if (text == "~" || text.starts_with("~/")) {
    path = win::HomeFolder() + "/" + std::string(text.substr(1));
  } else {
    path = text;
  }
  if (path.empty() || path.front() != '/' || projectName.empty()) return std::nullopt;
  std::string folder = CleanAbsolute(path);
  if (folder != "/") folder += '/';
  return folder + std::string(projectName);
}

std::string CheckInstallFolder(const std::string& folder, std::uint64_t needBytes) {
  if (folder.empty() || folder.front() != '/') return kInvalidPath;
  // A desktop entry cannot start a program whose path holds "=", and a
  // newline breaks the entries' and the log's lines: no entry could be made.
  if (folder.find_first_of("=\n") != std::string::npos) return "安装路径不能包含“=”或换行";
  // The folder itself or, while it does not exist, its nearest existing
  // parent, where it would be made.
  std::string existing = CleanAbsolute(folder);
  struct stat info {};
  while (stat(existing.c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return "无法访问安装路径:" + existing;
    std::size_t slash = existing.rfind('/');
    existing = slash == 0 ? "/" : existing.substr(0, slash);
  }
  if (!S_ISDIR(info.st_mode)) return "安装路径不是文件夹:" + existing;
  if (!CanWriteIn(existing)) return "安装路径无法写入:" + existing;
  // Room the file system does not state is unknown, not none: the
  // unpacking's own writes tell, and a failed one takes the install back.
  const std::optional<std::uint64_t> available = update::FreeSpaceOf(existing);
  if (available && *available < needBytes) {
    return "磁盘空间不足，安装需要 " + MegaBytes(needBytes) + "，可用 " + MegaBytes(*available);
  }
  return "";
}

}  // namespace install
