// File and memory sources of archive bytes (see zip_source.h).
#include "shell/zip_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ZipSource::OpenFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO given as the archive from blocking the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

void ZipSource::OpenMemory(const void* data, std::size_t size) {
  memory_ = static_cast<const std::uint8_t*>(data);
  size_ = size;
}

ZipSource::~ZipSource() {
  if (fd_ >= 0) close(fd_);
}

bool ZipSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (offset > size_ || size > size_ - offset) return false;
  if (size == 0) return true;
  if (memory_) {
    std::memcpy(buffer, memory_ + offset, size);
    return true;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    ssize_t n = pread(fd_, out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the file shrank under us, or an I/O error
    out += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
