// Keeping a file's old bytes (see keep_old_bytes.h).
#include "shell/keep_old_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/win/shell_folders.h"
#include "shell/helpers_path.h"

namespace {

std::atomic<HardLinkCall> g_hardLinkCall{nullptr};

// The answers of a file system that has no second links for this file
// (FAT's EPERM, FUSE's ENOSYS, a full link count), as against a path that
// is missing or taken, or a folder that may not be written.
bool LinksNotToBeHad(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK || error == ENOSYS;
}

int CopyOldFile(const std::string& path, const std::string& kept, int linkError) {
  const int from = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (from < 0) return -1;
  int error = 0;
  struct stat info {};
  // A file of another kind may have taken its place since it was looked at.
  if (fstat(from, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = linkError;
  }
  const int to = error != 0 ? -1 : open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (to < 0) {
    if (error == 0) error = errno;
    close(from);
    errno = error;
    return -1;
  }
  // The mode before the sync, so that what a rename back brings is on disk.
  // A drive without modes gives the copy the mode it gives the file itself.
  bool ok = CopyFileContent(from, to) && win::SetModeOfNewFile(to, info.st_mode & 07777) && fsync(to) == 0;
  error = errno;
  close(from);
  if (close(to) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return 0;
  unlink(kept.c_str());
  errno = error;
  return -1;
}

int CopyOldLink(const std::string& path, const std::string& kept) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  if (ec) {
    errno = ec.value();
    return -1;
  }
  return symlink(target.c_str(), kept.c_str());
}

}  // namespace

int KeepOldBytes(const std::string& path, const std::string& kept) {
  const HardLinkCall call = g_hardLinkCall.load();
  if ((call ? call : &link)(path.c_str(), kept.c_str()) == 0) return 0;
  const int linkError = errno;
  if (!LinksNotToBeHad(linkError)) return -1;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return -1;
  if (S_ISREG(info.st_mode)) return CopyOldFile(path, kept, linkError);
  if (S_ISLNK(info.st_mode)) return CopyOldLink(path, kept);
  errno = linkError;
  return -1;
}

void SetHardLinkCallForTesting(HardLinkCall call) { g_hardLinkCall.store(call); }
