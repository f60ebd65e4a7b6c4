// MD5 through OpenSSL's EVP interface, streamed for files.
#include "platform/win/md5.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

#include "platform/win/codepage.h"

namespace win {

namespace {

// Lets the unique_ptr free the EVP context on every return path, including the early returns
// inside the read loop of FileMd5Hex.
struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

DigestContext StartMd5() {
  DigestContext context(EVP_MD_CTX_new());
  // A null context covers both a failed allocation and a failed MD5 setup, so callers need only
  // one check before treating the digest as empty.
  if (context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) context.reset();
  return context;
}

std::string FinishHex(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) return {};
  // Each digest byte becomes two digits, high nibble first: byte 0xA3 gives "a", then "3". MD5's
  // 16 bytes give 32 digits.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

// Closes the descriptor once when it leaves scope, so no return path can leak it; copying is
// deleted so two owners never close it twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string Md5Hex(const void* data, std::size_t size) {
  DigestContext context = StartMd5();
  if (!context) return {};
  // A zero size skips the update, so a null data pointer with size 0 still yields the digest of no
  // bytes.
  if (size > 0 && EVP_DigestUpdate(context.get(), data, size) != 1) return {};
  return FinishHex(context.get());
}

std::string Md5Hex(std::string_view bytes) { return Md5Hex(bytes.data(), bytes.size()); }

std::string Md5HexOfUtf16Le(std::string_view utf8) {
  auto bytes = Utf8ToUtf16LeBytes(utf8);
  // A failed conversion gives an empty text, not the digest of an empty string.
  return bytes ? Md5Hex(*bytes) : std::string();
}

std::string FileMd5Hex(const std::string& path) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return {};
  DigestContext context = StartMd5();
  if (!context) return {};
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(file.get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried, not reported as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(n)) != 1) return {};
  }
  return FinishHex(context.get());
}

}  // namespace win
