// Reading the payload archive's directory (see install_payload.h).
#include "setup/install/install_payload.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <memory>

#include "shell/helpers_digest.h"
#include "shell/zip_names.h"
#include "shell/zip_reader.h"

namespace install {

namespace {

struct Trailer {
  std::string digest;
  std::uint64_t length = 0;
};

std::optional<Trailer> ParseTrailer(std::string_view text) {
  if (text.size() != kPayloadTrailerSize || !text.ends_with(kPayloadMark)) return std::nullopt;
  Trailer trailer{std::string(text.substr(0, 32))};
  std::string_view length = text.substr(32, 16);
  auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), trailer.length, 16);
  if (error != std::errc() || end != length.data() + length.size() || !IsMd5Text(trailer.digest)) return std::nullopt;
  return trailer;
}

// The whole file mapped read-only; never unmapped, as the views outlive any
// caller.
const char* MapWhole(int fd, std::size_t size) {
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  return map == MAP_FAILED ? nullptr : static_cast<const char*>(map);
}

}  // namespace

CarriedPayload ReadCarriedPayload(const std::string& program) {
  CarriedPayload carried;
  const int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return carried;
  struct stat info {};
  char text[kPayloadTrailerSize];
  std::optional<Trailer> trailer;
  if (fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= kPayloadTrailerSize &&
      pread(fd, text, sizeof text, info.st_size - static_cast<off_t>(sizeof text)) == sizeof text) {
    trailer = ParseTrailer(std::string_view(text, sizeof text));
  }
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (!trailer || trailer->length > size - kPayloadTrailerSize) {
    close(fd);
    return carried;
  }
  if (trailer->length == 0) {
    close(fd);
    carried.state = SameDigest(GetMd5Hex("", 0), trailer->digest) ? PayloadState::kEmpty : PayloadState::kDamaged;
    return carried;
  }
  const char* map = MapWhole(fd, size);
  close(fd);
  if (!map) return carried;
  const std::string_view bytes(map + size - kPayloadTrailerSize - trailer->length, trailer->length);
  if (!SameDigest(GetMd5Hex(bytes.data(), bytes.size()), trailer->digest)) return carried;
  carried.state = PayloadState::kWhole;
  carried.bytes = bytes;
  return carried;
}

const CarriedPayload& OwnPayload() {
  static const CarriedPayload own = ReadCarriedPayload("/proc/self/exe");
  return own;
}

std::optional<std::string_view> FindPayload() {
  if (OwnPayload().state != PayloadState::kWhole) return std::nullopt;
  return OwnPayload().bytes;
}

std::optional<PayloadContents> ReadPayloadContents(std::string_view archive) {
  struct Closer {
    void operator()(ZipHandle* handle) const { ZipClose(handle); }
  };
  std::unique_ptr<ZipHandle, Closer> zip(ZipOpenMemory(archive.data(), archive.size()));
  if (!zip) return std::nullopt;
  ZipEntry entry;
  if (ZipGetEntry(zip.get(), -1, &entry) != kZipOk) return std::nullopt;
  PayloadContents contents;
  contents.entryCount = entry.nIndex;
  for (std::int32_t index = 0; index < contents.entryCount; ++index) {
    if (ZipGetEntry(zip.get(), index, &entry) != kZipOk) return std::nullopt;
    // Sizes are summed as the unsigned 32-bit values the directory stores.
    contents.compressedSize += static_cast<std::uint32_t>(entry.nCompSize);
    contents.uncompressedSize += static_cast<std::uint32_t>(entry.nUncompSize);
    contents.uncompressedTotal += static_cast<std::uint32_t>(entry.nUncompSize);
    // Folders are listed too, so uninstall can take an empty one ("Down")
    // away; it leaves any folder that still holds something.
    std::optional<std::string> path = SafeRelativePath(entry.strName);
    if (entry.bNameLossy || !path || path->empty()) return std::nullopt;
    contents.files.push_back(std::move(*path));
  }
  return contents;
}

}  // namespace install
