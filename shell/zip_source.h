// The bytes of a ZIP archive: a regular file read by offset, or a block in
// memory. The reader only ever asks for ranges by offset, so both behave the
// same and a short range (a truncated archive) is a plain read failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ZipSource {
 public:
  // Opens a regular file for reading; false for anything else (a folder or a
  // FIFO would block or mislead the reader).
  bool OpenFile(const std::string& path);
  // The block must outlive the source.
  void OpenMemory(const void* data, std::size_t size);
  ~ZipSource();

  ZipSource() = default;
  ZipSource(const ZipSource&) = delete;
  ZipSource& operator=(const ZipSource&) = delete;

  std::uint64_t Size() const { return size_; }
  // Reads exactly size bytes at offset; false when any of them is missing.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;

 private:
  int fd_ = -1;
  const std::uint8_t* memory_ = nullptr;
  std::uint64_t size_ = 0;
};
