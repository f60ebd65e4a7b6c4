#include "userdata/folder_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <unordered_map>

#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"

namespace {

std::string TrimTrailingSeparator(std::string folder) {
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// True when inner is outer or lies below it, as texts of folders.
bool IsSameOrBelow(const std::string& inner, const std::string& outer) {
  if (inner == outer) return true;
  if (outer == "/") return !inner.empty() && inner[0] == '/';
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

// Makes the folder and its parents; 0 or the error that stopped it.
std::int32_t MakeFolders(const std::string& folder) {
  errno = 0;
  if (CreateDirectories(folder)) return 0;
  const std::int32_t error = CopyErrorFromErrno(errno);
  return error ? error : kCopyErrorPathNotFound;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the error a delayed write may give at close.
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Copies every byte from in to out; 0 or errno.
int CopyBytes(int in, int out) {
  // The kernel copies without a trip through our memory where it can; a
  // file system without that support falls back to reading and writing.
  for (;;) {
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (copied == 0) return 0;
    if (copied > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return errno;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out, buffer + written, static_cast<size_t>(got - written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      written += put;
    }
  }
}

}  // namespace

std::int32_t CopyErrorFromErrno(int error) {
  if (error == ENOENT) return kCopyErrorFileNotFound;
  if (error == ENOTDIR) return kCopyErrorPathNotFound;
  return error;
}

std::string MakeTemporaryBeside(const std::string& path) {
  std::string name = GetParentFolder(path) + "/." + GetFileNameFromPath(path) + ".part-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

std::int32_t ReplaceWithTemporary(const std::string& temporary, const std::string& path) {
  if (::rename(temporary.c_str(), path.c_str()) == 0) return 0;
  const std::int32_t error = CopyErrorFromErrno(errno);
  ::unlink(temporary.c_str());
  return error;
}

std::int32_t CopyFileReplacing(const std::string& source, const std::string& destination) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return CopyErrorFromErrno(errno);
  struct stat info;
  if (::fstat(in.get(), &info) != 0) return CopyErrorFromErrno(errno);
  if (!S_ISREG(info.st_mode)) return kCopyErrorFileNotFound;

  std::string temporary = GetParentFolder(destination) + "/." + GetFileNameFromPath(destination) + ".part-XXXXXX";
  FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return CopyErrorFromErrno(errno);
  int error = CopyBytes(in.get(), out.get());
  // A refused mode loses nothing here, on any drive: the copy keeps the
  // temporary's owner-only mode, and a drive that win::SetModeOfNewFile
  // cannot tell for one without modes (mounted through FUSE) still gets
  // the teacher's copy.
  if (!error) (void)::fchmod(out.get(), info.st_mode & 0777);
  if (!error && ::fsync(out.get()) != 0) error = errno;
  if (out.Close() != 0 && !error) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return CopyErrorFromErrno(error);
  }
  return ReplaceWithTemporary(temporary, destination);
}

void FindFilesRecursive(const std::string& folder, const std::string& prefix, FolderFileList& files) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = folder + "/" + name;
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    struct stat info;
    if (::lstat(full.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (name[0] != '.') FindFilesRecursive(full, relative, files);
      continue;
    }
    // A link counts for the file it names; a link to a folder is not
    // entered, so a loop of links cannot run the listing forever.
    if (S_ISLNK(info.st_mode) && (::stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) continue;
    if (!S_ISREG(info.st_mode)) continue;
    files.push_back({relative, GetFileMd5(full)});
  }
  ::closedir(dir);
}

std::int32_t ListFolderFiles(const std::string& folder, FolderFileList& files) {
  if (folder.empty()) return 0;
  FindFilesRecursive(TrimTrailingSeparator(folder), "", files);
  return 1;
}

std::int32_t FindFileEntry(const FolderFileList& files, const std::string& relPath, FolderFileEntry& out) {
  for (const FolderFileEntry& entry : files) {
    if (entry.strRelPath == relPath) {
      out = entry;
      return 1;
    }
  }
  return 0;
}

void CollectChangedFiles(const FolderFileList& source, const FolderFileList& destination, FolderFileList& changed) {
  // By path, so that a tree of many files is not scanned once per file;
  // the first entry of a path counts, as a scan would find it.
  std::unordered_map<std::string, const FolderFileEntry*> byPath;
  byPath.reserve(destination.size());
  for (const FolderFileEntry& entry : destination) byPath.emplace(entry.strRelPath, &entry);
  for (const FolderFileEntry& entry : source) {
    auto found = byPath.find(entry.strRelPath);
    if (found == byPath.end() || found->second->strMd5.empty() || found->second->strMd5 != entry.strMd5)
      changed.push_back(entry);
  }
}

std::int32_t CopyFolder(const std::string& destination, const std::string& source, ZFolderNotify* notify) {
  if (destination.empty() || source.empty() || destination == source) return -1;
  const std::string to = TrimTrailingSeparator(destination);
  const std::string from = TrimTrailingSeparator(source);
  // A copy into its own tree would list what it wrote the next time.
  if (IsSameOrBelow(to, from)) return -1;
  std::int32_t result = MakeFolders(to);
  if (result != 0) return result;

  FolderFileList destinationFiles;
  FolderFileList sourceFiles;
  ListFolderFiles(to, destinationFiles);
  ListFolderFiles(from, sourceFiles);
  FolderFileList changed;
  CollectChangedFiles(sourceFiles, destinationFiles, changed);

  const auto total = static_cast<std::int32_t>(changed.size());
  for (std::int32_t i = 0; i < total; ++i) {
    const std::string& relative = changed[static_cast<std::size_t>(i)].strRelPath;
    const std::string target = to + "/" + relative;
    const std::int32_t folderError = MakeFolders(GetParentFolder(target));
    if (folderError != 0) result = folderError;
    const std::int32_t copyError = CopyFileReplacing(from + "/" + relative, target);
    if (copyError != 0) result = copyError;
    if (notify) notify->OnFolderProgress(i + 1, total);
  }
  return result;
}
