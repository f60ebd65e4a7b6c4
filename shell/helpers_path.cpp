// Folder and file routines on POSIX calls. Tree deletion works on folder
// descriptors opened with O_NOFOLLOW, so a folder swapped for a link while
// it is being emptied is not followed.
#include "shell/helpers_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win/shell_folders.h"
#include "platform/win/version_stamp.h"

namespace {

// Every read and write of g_skinFolder holds g_skinLock, and GetSkinImageFolder returns a copy
// taken under it.
std::mutex g_skinLock;
std::string g_skinFolder;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// True when the entry is a real folder (a link to one is not).
bool IsFolderEntry(int folderFd, const dirent* entry) {
  // d_type is used when the file system fills it; a link reports DT_LNK, not DT_DIR, so it counts
  // as a file. Only for DT_UNKNOWN is the entry looked up, with AT_SYMLINK_NOFOLLOW for the same
  // reason.
  if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_DIR;
  struct stat st {};
  return fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Opens a folder without following a link; the stream owns the descriptor.
DIR* OpenFolderAt(int parentFd, const std::string& name) {
  // O_NOFOLLOW makes the open fail when the last part is a link, so a link to a folder gives
  // nullptr and is neither counted into nor emptied.
  int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* folder = fdopendir(fd);
  // On success the stream owns the descriptor and closedir closes it; only when fdopendir fails is
  // it closed here.
  if (!folder) close(fd);
  return folder;
}

long CountFilesAt(int parentFd, const std::string& name) {
  DIR* folder = OpenFolderAt(parentFd, name);
  if (!folder) return 0;
  long count = 0;
  while (const dirent* entry = readdir(folder)) {
    if (IsDotOrDotDot(entry->d_name)) continue;
    if (IsFolderEntry(dirfd(folder), entry)) {
      count += CountFilesAt(dirfd(folder), entry->d_name);
    } else {
      ++count;
    }
  }
  closedir(folder);
  return count;
}

struct DeleteProgress {
  // A reference to the caller's counter, so counts made in nested calls add up and the caller sees
  // the final number.
  long& deletedCount;
  long totalCount;
  ZDirNotify* notify;
};

// Empties the folder name of parentFd (path is its full path, for reports)
// and removes it.
bool DeleteTreeAt(int parentFd, const std::string& name, const std::string& path, DeleteProgress& progress) {
  // When the folder cannot be opened (missing, a link, no rights) its contents are left and only
  // the removal below is tried.
  if (DIR* folder = OpenFolderAt(parentFd, name)) {
    int fd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
      if (IsDotOrDotDot(entry->d_name)) continue;
      std::string childPath = path + "/" + entry->d_name;
      if (IsFolderEntry(fd, entry)) {
        // The sub-folder's result is not checked; if it stays, this folder is not empty and its
        // own removal fails.
        DeleteTreeAt(fd, entry->d_name, childPath, progress);
      } else if (unlinkat(fd, entry->d_name, 0) == 0) {
        ++progress.deletedCount;
        if (progress.notify) progress.notify->OnDeleteProgress(progress.deletedCount, progress.totalCount);
      } else if (progress.notify) {
        progress.notify->OnDeleteFail(childPath);
      }
    }
    closedir(folder);
  }
  return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

// Without trailing '/', which would make the calls below follow a link.
// The root folder gives empty: no routine here empties it.
std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  // "/a/b//" gives "/a/b"; "/" and "" give "", which each caller takes as nothing to do.
  return path;
}

bool IsRealFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
  // getcwd with a null buffer and size 0 allocates the text, freed below; on failure the result is
  // empty and MakeFullPath then returns false.
  char* folder = getcwd(nullptr, 0);
  if (!folder) return {};
  std::string result = folder;
  std::free(folder);
  return result;
}

// "/a/./b/../c" -> "/a/c"; the path must be absolute.
std::string ResolveLexically(const std::string& absolutePath, bool keepTrailingSlash) {
  std::vector<std::string> parts;
  // start runs up to the size inclusive so the text after the last '/' is taken too; with no '/'
  // left, end is clamped to the end of the text.
  for (std::size_t start = 0; start <= absolutePath.size();) {
    std::size_t end = std::min(absolutePath.find('/', start), absolutePath.size());
    std::string part = absolutePath.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." with no part left is dropped, so "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string resolved;
  for (const std::string& part : parts) resolved += "/" + part;
  // With no parts the result is "/" alone, so keepTrailingSlash never makes "//".
  if (resolved.empty()) return "/";
  if (keepTrailingSlash) resolved += '/';
  return resolved;
}

bool IsValidPathText(const std::string& path) {
  // The wildcard set holds NUL through the explicit length of 3; only the last part is checked for
  // ':'.
  if (path.find_first_of(std::string("*?\0", 3)) != std::string::npos) return false;
  std::size_t slash = path.rfind('/');
  std::string lastPart = slash == std::string::npos ? path : path.substr(slash + 1);
  return lastPart.find(':') == std::string::npos;
}

bool IsPlainPathName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A rename that refuses to replace an existing entry.
bool RenameNoReplace(const std::string& source, const std::string& target) {
  // RENAME_NOREPLACE fails with EEXIST when target exists; only EINVAL or ENOSYS, meaning the flag
  // or call is unsupported, fall back below.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: check, then rename.
  struct stat st {};
  // Any existing entry, a dangling link included, refuses the rename, and so does a lookup failing
  // for any reason but ENOENT.
  if (lstat(target.c_str(), &st) == 0 || errno != ENOENT) return false;
  return rename(source.c_str(), target.c_str()) == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure so the loop cannot spin.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// For a move across file systems: the bytes go to a temporary file beside
// the target, which is then renamed over it, so the target is never partial.
// The target keeps the source's mode, or a drive's that keeps none.
bool CopyThenRename(const std::string& source, const std::string& target) {
  int from = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (from < 0) return false;
  struct stat st {};
  // The S_ISREG check rejects a FIFO (opened without blocking) and anything else that is not a
  // regular file.
  if (fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(from);
    return false;
  }
  std::size_t slash = target.rfind('/');
  // The folder keeps its trailing '/'; a target with no '/' uses the current folder. For
  // "/d/f.txt" the temporary is "/d/.f.txt.move-" plus six characters mkostemp fills in place.
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string temporary = folder + "." + GetFileNameFromPath(target) + ".move-XXXXXX";
  int to = mkostemp(temporary.data(), O_CLOEXEC);
  if (to < 0) {
    close(from);
    return false;
  }
  // Only the permission bits (07777) are carried over; fsync runs before the rename so the bytes
  // are on disk before the name points at them.
  bool ok = CopyFileContent(from, to) && win::SetModeOfNewFile(to, st.st_mode & 07777) && fsync(to) == 0;
  close(from);
  // The close runs even after an earlier failure, and a failed close, where delayed write errors
  // can appear, fails the move.
  ok = close(to) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    // On failure the temporary is removed and the source is left where it was.
    unlink(temporary.c_str());
    return false;
  }
  // The source is removed only after the target holds the copy.
  unlink(source.c_str());
  return true;
}

}  // namespace

void ZDirNotify::OnDeleteFail(const std::string&) {}

std::string GetModuleDirectory() { return win::ProgramFolder(); }

std::string GetModuleFilePath() { return win::ProgramPath(); }

std::string GetAppDirectory() {
  // A function-local static is initialized once, even under concurrent first calls.
  static const std::string folder = win::ProgramFolder();
  return folder;
}

void SetSkinImageFolder(const std::string& folder) {
  std::lock_guard guard(g_skinLock);
  g_skinFolder = folder;
}

std::string GetSkinImageFolder() {
  std::lock_guard guard(g_skinLock);
  return g_skinFolder;
}

std::string GetSystemDriveLetter() { return "/"; }

std::string GetMyDocumentsPath() { return win::DocumentsFolder(); }

std::string GetShortPath(const std::string& path) {
  std::string withSlashes = path;
  std::replace(withSlashes.begin(), withSlashes.end(), '\\', '/');
  // Existence uses PathFileExist, so a path hidden behind missing rights also passes.
  return PathFileExist(withSlashes) ? withSlashes : std::string();
}

bool PathFileExist(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

bool IsDirectoryExist(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFolderExist(const std::string& path) { return IsDirectoryExist(path); }

bool HasArchiveAttribute(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  // An existing folder gives true without calling win::MakeFolders; 0700 applies only to folders
  // it creates.
  return IsDirectoryExist(path) || win::MakeFolders(path, 0700);
}

bool EnsureParentFolder(const std::string& filePath) {
  std::string parent = GetParentFolder(filePath);
  // "f.txt" and "/f.txt" both give an empty parent and true without creating anything.
  return parent.empty() || CreateDirectories(parent);
}

std::string GetFileNameFromPath(const std::string& path) {
  // Both separators count here, but GetParentFolder splits only at '/': for "a\\b" the name is "b"
  // and the parent is empty. A path with no separator gives an empty name.
  std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : path.substr(separator + 1);
}

std::string GetParentFolder(const std::string& path) {
  std::size_t separator = path.rfind('/');
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

bool DeleteDirectoryFiles(const std::string& path) {
  std::string folder = WithoutTrailingSlashes(path);
  if (DIR* stream = folder.empty() ? nullptr : OpenFolderAt(AT_FDCWD, folder)) {
    while (const dirent* entry = readdir(stream)) {
      // Sub-folders are skipped and failed unlinks ignored; the rmdir below then fails when
      // anything is left, and that is ignored too.
      if (IsDotOrDotDot(entry->d_name) || IsFolderEntry(dirfd(stream), entry)) continue;
      unlinkat(dirfd(stream), entry->d_name, 0);
    }
    closedir(stream);
    rmdir(folder.c_str());
  }
  return true;
}

long GetFolderFileCount(const std::string& path) {
  std::string folder = WithoutTrailingSlashes(path);
  return folder.empty() ? 0 : CountFilesAt(AT_FDCWD, folder);
}

bool DeleteFolderFiles(const std::string& path, long& deletedCount, long totalCount, ZDirNotify* notify) {
  std::string folder = WithoutTrailingSlashes(path);
  // The lstat-based check refuses a link to a folder; the root was stripped to empty above and is
  // refused too.
  if (folder.empty() || !IsRealFolder(folder)) return false;
  DeleteProgress progress{deletedCount, totalCount, notify};
  // The same text serves as the name opened from the current folder, so a relative path works, and
  // as the path in reports.
  return DeleteTreeAt(AT_FDCWD, folder, folder, progress);
}

bool DeleteFolder(const std::string& folder, ZDirNotify* notify) {
  long deleted = 0;
  return DeleteFolderFiles(folder, deleted, GetFolderFileCount(folder), notify);
}

bool MoveFileOverwrite(const std::string& source, const std::string& target) {
  if (source.empty() || target.empty()) return false;
  if (rename(source.c_str(), target.c_str()) == 0) return true;
  // rename replaces target in one step on one file system; only EXDEV, another file system, leads
  // to the copy.
  return errno == EXDEV && CopyThenRename(source, target);
}

bool MakeFullPath(std::string& path) {
  if (path.empty()) return false;
  std::replace(path.begin(), path.end(), '\\', '/');
  // Validity is judged on the converted text, but the path is still resolved and rewritten; false
  // only says the text was invalid.
  bool valid = IsValidPathText(path);
  // Taken before resolution, which drops the empty part a trailing '/' leaves.
  bool trailingSlash = path.back() == '/';
  std::string absolute = path;
  if (absolute.front() != '/') {
    std::string current = CurrentFolder();
    if (current.empty()) return false;
    absolute = current + "/" + absolute;
  }
  path = ResolveLexically(absolute, trailingSlash);
  return valid;
}

bool MakeFullFolderPath(std::string& path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  // An empty path becomes "/" and resolves to the root.
  if (path.empty() || path.back() != '/') path += '/';
  return MakeFullPath(path);
}

bool RenameFile(const std::string& newName, const std::string& path) {
  if (!IsPlainPathName(newName) || path.empty()) return false;
  std::string qualified = path;
  // The root is refused, having no parent to rename within. With current folder "/w", "docs/a.txt"
  // resolves to "/w/docs/a.txt/"; the source drops that final '/', and the target is "/w/docs/"
  // plus newName.
  if (!MakeFullFolderPath(qualified) || qualified == "/") return false;
  std::string source = qualified.substr(0, qualified.size() - 1);
  std::string target = GetParentFolder(source) + "/" + newName;
  return RenameNoReplace(source, target);
}

std::string GetFileVersion(const std::string& path, bool /*fileVersion*/) {
  std::optional<std::string> stamp = win::ReadVersionStamp(path);
  if (!stamp) return {};
  std::string version = *stamp;
  std::replace(version.begin(), version.end(), ',', '.');
  std::replace(version.begin(), version.end(), ' ', '0');
  return version;
}

bool CopyFileContent(int from, int to) {
  // Reads interrupted by a signal are retried, and a read of 0 bytes marks the end.
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(n))) return false;
  }
}
