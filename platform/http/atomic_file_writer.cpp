// Temporary file plus rename for downloads; see atomic_file_writer.h.
#include "platform/http/atomic_file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <system_error>
#include <unistd.h>

namespace http {
namespace {

// Leaves room in a 255-byte file name for the dot and the suffix.
constexpr size_t kMaxBaseNameInTempName = 200;
// Each attempt draws a fresh random suffix, and only a name clash (EEXIST) moves on to the next;
// after 16 clashes Open fails with EEXIST.
constexpr int kCreateAttempts = 16;

// Eight hex digits taken from one random_device draw, lowest four bits first; a draw of 0x0000001F
// gives "f1000000".
std::string RandomSuffix() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string suffix;
  for (unsigned value = device(), i = 0; i < 8; ++i, value >>= 4) suffix += kHex[value & 0xF];
  return suffix;
}

}  // namespace

// Touches no file: the folders and the temporary file are made by the first Write or by Commit.
AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

// Setting failed_ makes every later Write and Commit return false at once, and Discard drops the
// partial file, so a failed writer never renames anything.
bool AtomicFileWriter::Fail(const std::string& what, int errorNumber) {
  error_ = what + ": " + std::error_code(errorNumber, std::generic_category()).message();
  failed_ = true;
  Discard();
  return false;
}

// Can run more than once: fd_ and tempPath_ are reset, so the destructor after a Commit or a Fail
// finds nothing left to close or unlink.
void AtomicFileWriter::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
  tempPath_.clear();
}

bool AtomicFileWriter::Open() {
  std::filesystem::path target(path_);
  std::string baseName = target.filename().string();
  // A path ending in a slash, "." or ".." names no file to rename onto.
  if (baseName.empty() || baseName == "." || baseName == "..") {
    return Fail("not a file path \"" + path_ + "\"", EINVAL);
  }
  std::filesystem::path folder = target.parent_path();
  std::error_code ec;
  // A bare file name has no folder part and is created in the current directory.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return Fail("cannot create the folder \"" + folder.string() + "\"", ec.value());

  // The temporary name sits in the target's own folder, hidden by the leading dot: "dl/a.zip"
  // gives "dl/.a.zip.part-3f0c91ab". With 200 bytes of base name it is at most 215 bytes long.
  std::string prefix = (folder.empty() ? std::string() : folder.string() + "/") + "." +
                       baseName.substr(0, kMaxBaseNameInTempName) + ".part-";
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string candidate = prefix + RandomSuffix();
    // O_EXCL makes the call fail rather than open a file that already exists, so nobody else's
    // file is truncated or reused.
    fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      tempPath_ = candidate;
      return true;
    }
    // Any error other than a clash (permissions, a full disk) will not go away with another name.
    if (errno != EEXIST) return Fail("cannot create \"" + candidate + "\"", errno);
  }
  return Fail("cannot create a temporary file beside \"" + path_ + "\"", EEXIST);
}

// A short write is followed by another write of the rest; EINTR is retried, and a write of zero
// bytes is reported as EIO.
bool AtomicFileWriter::Write(std::string_view bytes) {
  if (failed_) return false;
  if (fd_ < 0 && !Open()) return false;
  while (!bytes.empty()) {
    ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail("cannot write \"" + tempPath_ + "\"", written < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Open here means a commit with nothing written still yields an empty file. The data is synced
// before the rename, so the renamed file is never short.
bool AtomicFileWriter::Commit() {
  if (failed_) return false;
  if (fd_ < 0 && !Open()) return false;
  if (fsync(fd_) != 0) return Fail("cannot flush \"" + tempPath_ + "\"", errno);
  int fd = fd_;
  // fd_ is cleared before close, so even a failed close is not closed a second time by Discard.
  fd_ = -1;
  if (close(fd) != 0) return Fail("cannot close \"" + tempPath_ + "\"", errno);
  if (rename(tempPath_.c_str(), path_.c_str()) != 0) {
    return Fail("cannot rename into \"" + path_ + "\"", errno);
  }
  // Cleared only after the rename, so the destructor cannot unlink what now carries the target's
  // name.
  tempPath_.clear();
  return true;
}

}  // namespace http
