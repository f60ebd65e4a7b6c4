// Digests through platform/win/md5.h.
#include "shell/helpers_digest.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/md5.h"

namespace {

// Opens path for reading only when it is a regular file; -1 otherwise.
// O_NONBLOCK keeps a FIFO from blocking the open; reads of regular files
// ignore it.
int OpenRegularFile(const std::string& path, off_t& size) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  // The checks run on the opened descriptor, so the file examined is the one that will be read
  // even if the path changes meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  size = st.st_size;
  return fd;
}

}  // namespace

std::string GetMd5Hex(const void* data, std::size_t size) {
  // Only a null pointer with bytes to read is refused; a null pointer with size 0 goes on as an
  // empty input.
  if (!data && size > 0) return {};
  return win::Md5Hex(data, size);
}

std::string GetMd5HexA(const void* data, std::size_t size) { return GetMd5Hex(data, size); }

std::string GetStringMd5(const std::string& text) { return win::Md5HexOfUtf16Le(text); }

std::string GetStdStringMd5(const std::string& bytes) { return win::Md5Hex(bytes); }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  off_t size = 0;
  int fd = OpenRegularFile(path, size);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried, not taken as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      // End of file and a read error both close the descriptor; an error or a file with no bytes
      // gives nothing, so an empty file looks like a missing one.
      if (n < 0 || bytes.empty()) return std::nullopt;
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string GetFileMd5(const std::string& path) {
  off_t size = 0;
  int fd = OpenRegularFile(path, size);
  if (fd < 0) return {};
  // The descriptor only vets the path and gives the size; it is closed before win::FileMd5Hex
  // reads the file by path, and a size of 0 skips the digest.
  close(fd);
  return size > 0 ? win::FileMd5Hex(path) : std::string();
}

namespace {

// Only 'A'..'Z' are folded; every other byte, digits included, comes back unchanged.
char LowerAsciiDigit(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsMd5Text(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    char lower = LowerAsciiDigit(c);
    if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f'))) return false;
  }
  return true;
}

bool SameDigest(const std::string& a, const std::string& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAsciiDigit(a[i]) != LowerAsciiDigit(b[i])) return false;
  }
  return true;
}
