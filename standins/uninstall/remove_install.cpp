#include "standins/uninstall/remove_install.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "platform/win/desktop_entry.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "shell/install_manifest.h"
#include "shell/project_module_controller.h"
#include "shell/zip_folder_writer.h"
#include "store/system_setting.h"

namespace uninstall {

namespace {

// A name from the brand record used as one file name.
bool UsableAsFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || byte < 0x20 || byte == 0x7F;
  });
}

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return Identity{info.st_dev, info.st_ino};
}

// Whether an absolute path lies in the folder, however the folder was
// spelled (a link to it, the path the installer was given): some folder
// above it, taken lexically, is the folder itself.
bool LiesIn(const std::string& path, const Identity& folder) {
  if (path.empty() || path[0] != '/') return false;
  std::filesystem::path up = std::filesystem::path(path).lexically_normal().parent_path();
  while (true) {
    if (IdentityOf(up.string()) == folder) return true;
    if (up == up.root_path() || up.empty()) return false;
    up = up.parent_path();
  }
}

// The program a log-in value starts: the quoted part, or the whole text.
std::string ProgramOfRunValue(const std::string& value) {
  if (value.empty() || value[0] != '"') return value;
  const std::size_t close = value.find('"', 1);
  return value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

bool EntryStartsFromFolder(const std::string& path, const Identity& folder) {
  const std::optional<std::vector<std::string>> exec = win::ReadExecLine(path);
  return exec && !exec->empty() && LiesIn(exec->front(), folder);
}

struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// The folder holding the relative path's last part, opened from root one
// part at a time without following a link; -1 with errno (ELOOP: a link on
// the way, ENOTDIR: a file, ENOENT: gone).
int OpenParentFolder(int root, const std::string& relative, std::string& name) {
  int fd = fcntl(root, F_DUPFD_CLOEXEC, 0);
  std::size_t start = 0;
  for (std::size_t slash = relative.find('/'); fd >= 0 && slash != std::string::npos;
       slash = relative.find('/', start)) {
    const std::string part = relative.substr(start, slash - start);
    const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    close(fd);
    errno = error;
    fd = next;
    start = slash + 1;
  }
  name = relative.substr(start);
  return fd;
}

std::string Why(int error) {
  if (error == ELOOP || error == ENOTDIR) return "路径中有链接或文件，未处理";
  return std::strerror(error);
}

enum class Outcome { kRemoved, kGone, kFolder, kLeft };

Outcome RemoveListedFile(int root, const std::string& relative, std::string& why) {
  std::string name;
  const Descriptor parent(OpenParentFolder(root, relative, name));
  if (parent.fd < 0) {
    if (errno == ENOENT) return Outcome::kGone;
    why = Why(errno);
    return Outcome::kLeft;
  }
  // A link here goes itself; what it points to is never reached.
  if (unlinkat(parent.fd, name.c_str(), 0) == 0) return Outcome::kRemoved;
  if (errno == ENOENT) return Outcome::kGone;
  if (errno == EISDIR) return Outcome::kFolder;
  why = Why(errno);
  return Outcome::kLeft;
}

// Removes the folder if empty; what stays in it is not ours to judge.
// False, with why, only when an empty folder could not go.
bool RemoveFolderIfEmpty(int root, const std::string& relative, std::string& why) {
  std::string name;
  const Descriptor parent(OpenParentFolder(root, relative, name));
  if (parent.fd < 0) return errno == ENOENT || errno == ELOOP || errno == ENOTDIR;
  if (unlinkat(parent.fd, name.c_str(), AT_REMOVEDIR) == 0) return true;
  if (errno == ENOENT || errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR) return true;
  why = Why(errno);
  return false;
}

std::size_t Depth(const std::string& relative) { return std::count(relative.begin(), relative.end(), '/'); }

// What lies outside the folder and is ours, found before anything goes:
// the folder must still be there to tell.
struct Traces {
  std::vector<std::string> entryFiles;
  std::string menuFolder;
  std::vector<std::string> runValues;
  bool uninstallKey = false;
  std::vector<std::string> unreadable;  // registry values that could not be read: "<where>（<why>）"
};

// The text value, when there is one; a registry that cannot be read is
// noted, as what it holds may be ours.
std::optional<std::string> ReadValue(const std::string& key, const std::string& name, Traces& traces) {
  std::string value;
  const win::RegStatus status = win::RegGetText(key, name, value);
  if (status == win::RegStatus::kOk) return value;
  if (status != win::RegStatus::kNotFound && status != win::RegStatus::kWrongType)
    traces.unreadable.push_back(key + "\\" + name + "（" + win::RegStatusText(status) + "）");
  return std::nullopt;
}

Traces FindTraces(const Identity& folder, const InstallNames& names) {
  Traces traces;
  if (UsableAsFileName(names.brandName)) {
    const std::string desktop = win::DesktopFolder() + "/" + names.brandName + ".desktop";
    if (EntryStartsFromFolder(desktop, folder)) traces.entryFiles.push_back(desktop);
    traces.menuFolder = win::DataHome() + "/applications/" + names.brandName;
    if (DIR* menu = opendir(traces.menuFolder.c_str())) {
      std::vector<std::string> found;
      while (const dirent* item = readdir(menu)) {
        const std::string file = item->d_name;
        if (file.size() > 8 && file.ends_with(".desktop")) found.push_back(traces.menuFolder + "/" + file);
      }
      closedir(menu);
      std::sort(found.begin(), found.end());
      for (const std::string& path : found) {
        if (EntryStartsFromFolder(path, folder)) traces.entryFiles.push_back(path);
      }
    }
  }
  // The installer's log-in start and the one the program's own setting makes.
  std::vector<std::string> starts{kAutoRunValueName};
  if (UsableAsFileName(names.projectName)) starts.insert(starts.begin(), names.projectName);
  for (const std::string& start : starts) {
    const std::optional<std::string> entry = win::AutostartEntryPath(start);
    if (entry && EntryStartsFromFolder(*entry, folder)) traces.entryFiles.push_back(*entry);
    const std::optional<std::string> value = ReadValue(kRunKeyPath, start, traces);
    if (value && LiesIn(ProgramOfRunValue(*value), folder)) traces.runValues.push_back(start);
  }
  if (UsableAsFileName(names.projectName)) {
    const std::string key = kUninstallKeyRoot + names.projectName;
    const std::optional<std::string> installPath = ReadValue(key, "InstallPath", traces);
    // A registration cut short leaves this product's key without the path.
    std::vector<win::RegValue> values;
    const bool pathless = !installPath && win::RegListValues(key, values) == win::RegStatus::kOk;
    traces.uninstallKey = pathless || (installPath && IdentityOf(*installPath) == folder);
  }
  return traces;
}

void RemoveTraces(const Traces& traces, const InstallNames& names, bool keepKey, RemovalReport& report) {
  report.left.insert(report.left.end(), traces.unreadable.begin(), traces.unreadable.end());
  for (const std::string& path : traces.entryFiles) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT)
      report.entries.push_back(path);
    else
      report.left.push_back(path + "（" + std::strerror(errno) + "）");
  }
  // The menu's folder of the brand goes once our entries have left it empty.
  if (!traces.menuFolder.empty()) rmdir(traces.menuFolder.c_str());
  for (const std::string& name : traces.runValues) {
    const std::string where = std::string(kRunKeyPath) + "\\" + name;
    const win::RegStatus status = win::RegDeleteValue(kRunKeyPath, name);
    if (status == win::RegStatus::kOk || status == win::RegStatus::kNotFound)
      report.values.push_back(where);
    else
      report.left.push_back(where + "（" + win::RegStatusText(status) + "）");
  }
  if (traces.uninstallKey && !keepKey) {
    const std::string key = kUninstallKeyRoot + names.projectName;
    const win::RegStatus status = win::RegDeleteKey(key);
    if (status == win::RegStatus::kOk || status == win::RegStatus::kNotFound)
      report.values.push_back(key);
    else
      report.left.push_back(key + "（" + win::RegStatusText(status) + "）");
  }
}

}  // namespace

InstallNames InstallNames::FromBrand() {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  return {brand.projectname, brand.brandname};
}

bool RemoveInstall(const std::string& folder, const InstallNames& names, RemovalReport& report) {
  report = {};
  const Descriptor root(folder.empty() || folder[0] != '/'
                            ? -1
                            : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info;
  if (root.fd < 0 || fstat(root.fd, &info) != 0) {
    report.failure = "无法打开安装目录 " + folder;
    return false;
  }
  const Identity identity{info.st_dev, info.st_ino};
  InstalledFiles list;
  if (!ReadInstalledFiles(folder, list)) {
    report.failure = "无法读取安装文件列表 " + folder + "/" + kInstalledFilesName;
    return false;
  }
  report.refused = list.refused;
  const Traces traces = FindTraces(identity, names);

  std::vector<std::string> stays;  // listed files that stay, for the list
  std::set<std::string> folders;
  for (const std::string& relative : list.files) {
    std::string why;
    switch (RemoveListedFile(root.fd, relative, why)) {
      case Outcome::kRemoved:
        report.removed.push_back(relative);
        break;
      case Outcome::kGone:
        break;
      case Outcome::kFolder:
        folders.insert(relative);
        break;
      case Outcome::kLeft:
        report.left.push_back(relative + "（" + why + "）");
        stays.push_back(relative);
        break;
    }
    for (std::size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1)) {
      folders.insert(relative.substr(0, slash));
    }
  }
  // An install or update killed mid-file leaves its temporaries beside the
  // listed files.
  for (const std::string& path : SweepUnzipTemporaries(folder))
    report.left.push_back(path.substr(folder.size() + 1) + "（无法删除）");
  std::vector<std::string> deepestFirst(folders.begin(), folders.end());
  std::stable_sort(deepestFirst.begin(), deepestFirst.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  for (const std::string& relative : deepestFirst) {
    std::string why;
    if (!RemoveFolderIfEmpty(root.fd, relative, why)) report.left.push_back(relative + "/（" + why + "）");
  }

  if (stays.empty() && report.refused.empty()) {
    if (unlinkat(root.fd, kInstalledFilesName, 0) != 0 && errno != ENOENT)
      report.left.push_back(std::string(kInstalledFilesName) + "（" + std::strerror(errno) + "）");
  } else {
    std::ostringstream kept;
    for (const std::string& line : stays) kept << line << '\n';
    for (const std::string& line : report.refused) kept << line << '\n';
    if (!win::WriteFileAtomically(folder + "/" + kInstalledFilesName, kept.str(), 0644))
      report.left.push_back(std::string(kInstalledFilesName) + "（" + std::strerror(errno) + "）");
  }

  RemoveTraces(traces, names, !stays.empty(), report);
  report.folderRemoved = rmdir(folder.c_str()) == 0;
  return report.Complete();
}

std::string DescribeProblems(const RemovalReport& report) {
  if (!report.failure.empty()) return "卸载失败：" + report.failure;
  if (report.Complete()) return "";
  constexpr std::size_t kShown = 8;
  std::string text = "卸载未完成。";
  auto list = [&](const char* heading, const std::vector<std::string>& items) {
    if (items.empty()) return;
    text += std::string("\n") + heading;
    for (std::size_t i = 0; i < items.size() && i < kShown; ++i) text += "\n" + items[i];
    if (items.size() > kShown) text += "\n…等共" + std::to_string(items.size()) + "项";
  };
  list("以下项目未能删除：", report.left);
  // A refused line may hold a carriage return: spelled out, not sent on.
  std::vector<std::string> shown;
  for (std::string line : report.refused) {
    for (std::size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 2))
      line.replace(at, 1, "\\r");
    shown.push_back(std::move(line));
  }
  list("安装文件列表中的以下行不是安装目录中的文件，未处理：", shown);
  return text;
}

}  // namespace uninstall
