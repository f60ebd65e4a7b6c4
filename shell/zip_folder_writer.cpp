// Writing under the target folder without leaving it (see zip_folder_writer.h).
#include "shell/zip_folder_writer.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsPlainPart(std::string_view part) { return !part.empty() && part != "." && part != ".."; }

// Opens (making it when missing) the folder part inside parent; a link in its
// place makes the open fail instead of being followed.
int OpenOrMakeFolder(int parent, const std::string& part) {
  int fd = openat(parent, part.c_str(), kFolderFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  if (mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return openat(parent, part.c_str(), kFolderFlags);
}

std::string TempNameFor() {
  static std::atomic<unsigned> counter{0};
  return ".unzip-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

ZipFolderWriter::ZipFolderWriter(std::string folder) : folder_(std::move(folder)) {}

ZipFolderWriter::~ZipFolderWriter() {
  Abort();
  ForgetCachedFolder();
  if (rootFd_ >= 0) close(rootFd_);
}

bool ZipFolderWriter::Open() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  rootFd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return rootFd_ >= 0;
}

void ZipFolderWriter::ForgetCachedFolder() {
  if (cachedFd_ >= 0 && cachedFd_ != rootFd_) close(cachedFd_);
  cachedFd_ = -1;
  cachedPath_.clear();
}

// Entries of one folder usually follow each other, so the last folder opened
// is kept.
int ZipFolderWriter::OpenFolder(std::string_view relative) {
  if (rootFd_ < 0) return -1;
  if (cachedFd_ >= 0 && relative == cachedPath_) return cachedFd_;
  ForgetCachedFolder();
  int fd = rootFd_;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string part(relative.substr(start, end - start));
    int next = IsPlainPart(part) ? OpenOrMakeFolder(fd, part) : -1;
    if (fd != rootFd_) close(fd);
    if (next < 0) return -1;
    fd = next;
    start = end + 1;
  }
  cachedFd_ = fd;
  cachedPath_ = relative;
  return fd;
}

bool ZipFolderWriter::MakeFolder(std::string_view relative) { return OpenFolder(relative) >= 0; }

bool ZipFolderWriter::BeginFile(std::string_view relative) {
  Abort();
  std::size_t slash = relative.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  std::string_view name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  if (!IsPlainPart(name)) return false;
  int folderFd = OpenFolder(folder);
  if (folderFd < 0) return false;
  for (int attempt = 0; attempt < 100 && fileFd_ < 0; ++attempt) {
    tempName_ = TempNameFor();
    fileFd_ = openat(folderFd, tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fileFd_ < 0 && errno != EEXIST) break;
  }
  if (fileFd_ < 0) return false;
  fileFolderFd_ = folderFd;
  fileName_ = name;
  return true;
}

bool ZipFolderWriter::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fileFd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ZipFolderWriter::SetMode(unsigned mode) { return fileFd_ >= 0 && fchmod(fileFd_, mode) == 0; }

bool ZipFolderWriter::Commit() {
  if (fileFd_ < 0) return false;
  bool ok = close(fileFd_) == 0;
  fileFd_ = -1;
  ok = ok && renameat(fileFolderFd_, tempName_.c_str(), fileFolderFd_, fileName_.c_str()) == 0;
  if (!ok) unlinkat(fileFolderFd_, tempName_.c_str(), 0);
  tempName_.clear();
  return ok;
}

void ZipFolderWriter::Abort() {
  if (fileFd_ < 0) return;
  close(fileFd_);
  fileFd_ = -1;
  unlinkat(fileFolderFd_, tempName_.c_str(), 0);
  tempName_.clear();
}
