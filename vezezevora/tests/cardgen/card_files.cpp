// Card files on disk: the image and its sidecar beside it, each written
// through a temporary file in the same folder and renamed into place.
#include "vezezevora/tests/cardgen/card_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vezezevora/tests/cardgen/sidecar.h"

namespace cardgen {
namespace {

// error may be null, in which case only the false result reports the failure.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// Replaces the last extension with ".json", e.g. "out/card.png" to "out/card.json". A path with no
// dot, or whose last dot lies in a folder name, gets ".json" appended, e.g. "run.2/card" to
// "run.2/card.json".
std::string SidecarPathFor(const std::string& imagePath) {
  const size_t slash = imagePath.find_last_of('/');
  const size_t dot = imagePath.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return imagePath + ".json";
  return imagePath.substr(0, dot) + ".json";
}

// The extension after the last dot is lower-cased first, so "CARD.JPG" gives kJpeg. An unknown or
// absent extension gives nullopt.
std::optional<ImageFormat> FormatForPath(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "png") return ImageFormat::kPng;
  if (extension == "jpg" || extension == "jpeg") return ImageFormat::kJpeg;
  if (extension == "bmp") return ImageFormat::kBmp;
  return std::nullopt;
}

// Any value not listed falls to "png".
const char* FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::kJpeg: return "jpeg";
    case ImageFormat::kBmp: return "bmp";
    default: return "png";
  }
}

std::optional<ImageFormat> FormatByName(const std::string& name) {
  if (name == "png") return ImageFormat::kPng;
  if (name == "jpeg") return ImageFormat::kJpeg;
  if (name == "bmp") return ImageFormat::kBmp;
  return std::nullopt;
}

// mkstemp fills in the "XXXXXX" and creates the temporary file beside the target, so rename
// replaces the target within one folder. Partial writes are continued from where they stopped, a
// write interrupted by a signal is retried, and a write of zero bytes counts as failure.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Fail(error, "cannot write beside " + path + ": " + std::strerror(errno));
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // mkstemp creates the file readable by its owner only, so it is opened to 0644. fchmod and close
  // are both tried even after a failed write, so the descriptor is always closed; ok keeps the
  // first failure.
  ok = fchmod(fd, 0644) == 0 && ok;
  ok = close(fd) == 0 && ok;
  // On any failure the temporary file is removed, and the reason is taken from errno as it stands
  // then.
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temp.c_str());
    return Fail(error, "cannot write " + path + ": " + reason);
  }
  return true;
}

// The image name must carry the card's own format before anything is written. The image is written
// first, then the sidecar, which names the image by its file name without folders. If the sidecar
// write fails, the image stays on disk.
bool WriteCardFiles(const GeneratedCard& card, const std::string& imagePath, std::string* error) {
  const std::optional<ImageFormat> format = FormatForPath(imagePath);
  if (!format || *format != card.request.format)
    return Fail(error, std::string("the image name must end in the card's format (") + FormatName(card.request.format) + ")");
  if (!WriteFileAtomically(imagePath, card.bytes.data(), card.bytes.size(), error)) return false;
  const size_t slash = imagePath.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
  const std::string json = SidecarJson(card.request, card.truth, fileName);
  return WriteFileAtomically(SidecarPathFor(imagePath), json.data(), json.size(), error);
}

}  // namespace cardgen
