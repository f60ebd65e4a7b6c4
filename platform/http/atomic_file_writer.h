// Writes a download under a temporary name beside its target and renames it
// into place only when it is whole, so a reader sees the old file or the
// complete new one, never a part.
#pragma once

#include <string>
#include <string_view>

namespace http {

class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string path);
  ~AtomicFileWriter();  // removes the temporary file unless committed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends every byte or fails. The first call creates the missing folders
  // of the path and the temporary file.
  bool Write(std::string_view bytes);

  // Flushes the bytes to disk and renames the temporary file over the path.
  // Nothing written yet gives an empty file.
  bool Commit();

  const std::string& error() const { return error_; }

 private:
  bool Open();
  bool Fail(const std::string& what, int errorNumber);
  void Discard();

  std::string path_;
  std::string tempPath_;
  std::string error_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace http
