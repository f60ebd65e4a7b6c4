// Signature and header checks before decoding, then the image codec on the
// bytes already read (the file is opened once, so it cannot change between
// the check and the decode).
#include "vezezevora/card_image.h"

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vezezevora/codec/image_codec.h"

namespace {

// The decoders have no limit of their own below OpenCV's 2^30 pixels; the
// header check below enforces this one before any of them runs.
std::atomic<uint64_t> pixelLimit{50'000'000};

// Larger files are not card scans; they are refused unread.
constexpr off_t kMaxFileBytes = 256 << 20;

uint32_t BigEndian16(std::string_view bytes, size_t at) {
  return (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
}

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return (BigEndian16(bytes, at) << 16) | BigEndian16(bytes, at + 2);
}

uint32_t LittleEndian16(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t LittleEndian32(std::string_view bytes, size_t at) {
  return LittleEndian16(bytes, at) | (LittleEndian16(bytes, at + 2) << 16);
}

bool IsStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers up to the first frame header, as the decoder will; a
// byte out of place ends the walk, since the decoder might resynchronise
// somewhere else.
std::optional<CardImageHeader> ReadJpegHeader(std::string_view bytes) {
  size_t at = 2;
  while (at < bytes.size()) {
    if (static_cast<uint8_t>(bytes[at]) != 0xFF) return std::nullopt;
    while (at < bytes.size() && static_cast<uint8_t>(bytes[at]) == 0xFF) ++at;
    if (at >= bytes.size()) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(bytes[at++]);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (at + 2 > bytes.size()) return std::nullopt;
    const uint32_t length = BigEndian16(bytes, at);
    if (length < 2 || at + length > bytes.size()) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      if (length < 8) return std::nullopt;
      return CardImageHeader{CardImageFormat::Jpeg, BigEndian16(bytes, at + 5), BigEndian16(bytes, at + 3)};
    }
    at += length;
  }
  return std::nullopt;
}

std::optional<CardImageHeader> ReadPngHeader(std::string_view bytes) {
  if (bytes.size() < 24 || BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return CardImageHeader{CardImageFormat::Png, BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
}

std::optional<CardImageHeader> ReadBmpHeader(std::string_view bytes) {
  if (bytes.size() < 26) return std::nullopt;
  const uint32_t infoSize = LittleEndian32(bytes, 14);
  if (infoSize == 12) {
    return CardImageHeader{CardImageFormat::Bmp, LittleEndian16(bytes, 18), LittleEndian16(bytes, 20)};
  }
  if (infoSize < 36) return std::nullopt;
  const int64_t width = static_cast<int32_t>(LittleEndian32(bytes, 18));
  const int64_t height = static_cast<int32_t>(LittleEndian32(bytes, 22));  // negative: rows top-down
  if (width <= 0) return std::nullopt;
  return CardImageHeader{CardImageFormat::Bmp, static_cast<uint64_t>(width),
                         static_cast<uint64_t>(height < 0 ? -height : height)};
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
  // Non-blocking, so that a FIFO given as a path cannot stall the caller.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxFileBytes) {
    std::string content(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t got = read(fd, content.data() + done, content.size() - done);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    content.resize(done);
    bytes = std::move(content);
  }
  close(fd);
  return bytes;
}

}  // namespace

std::optional<CardImageHeader> ReadCardImageHeader(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return ReadJpegHeader(bytes);
  if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") return ReadPngHeader(bytes);
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") return ReadBmpHeader(bytes);
  return std::nullopt;
}

uint64_t CardImagePixelLimit() { return pixelLimit.load(); }

void SetCardImagePixelLimit(uint64_t pixels) { pixelLimit.store(pixels); }

cv::Mat LoadCardImage(const std::string& path) {
  const std::optional<std::string> bytes = ReadRegularFile(path);
  if (!bytes) return {};
  const std::optional<CardImageHeader> header = ReadCardImageHeader(*bytes);
  if (!header || header->width == 0 || header->height == 0) return {};
  // Both sides fit in 32 bits, so the product cannot overflow.
  if (header->width * header->height > CardImagePixelLimit()) return {};
  cv::Mat decoded = image_codec::Decode(*bytes, image_codec::Colour::kGrey);
  if (decoded.empty() || decoded.type() != CV_8UC1) return {};
  return decoded;
}
