// Reading the payload archive's directory (see install_payload.h).
#include "setup/install/install_payload.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <map>
#include <memory>

#include "shell/helpers_digest.h"
#include "shell/install_manifest.h"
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

// A name as a message shows it: line breaks spelled out.
std::string ShownName(std::string_view name) {
  std::string shown;
  for (char c : name) {
    if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else shown += c;
  }
  return shown;
}

// The path as a file system that folds ASCII case (FAT, exFAT) finds it.
std::string FoldedCase(std::string path) {
  for (char& c : path) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return path;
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
  std::map<std::string, std::string> paths;      // path -> the first entry's name
  std::map<std::string, std::string> foldedFiles;  // a file's path in lower case -> its entry's name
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
    if (contents.refusal.empty() && !ListablePath(entry.strName)) {
      contents.refusal = "安装包中的文件名含有换行符或回车符:" + ShownName(entry.strName);
    }
    // Folders whose names differ in case only are one folder on FAT and
    // hold each other's files, which is harmless; two files are not.
    const bool folder = (entry.nAttr & kZipAttrDirectory) || entry.strName.ends_with('/');
    auto landing = paths.emplace(*path, entry.strName);
    if (landing.second && !folder) landing = foldedFiles.emplace(FoldedCase(*path), entry.strName);
    if (contents.refusal.empty() && !landing.second) {
      contents.refusal =
          "安装包中有两项是同一个文件:" + ShownName(landing.first->second) + " 与 " + ShownName(entry.strName);
    }
    contents.files.push_back(std::move(*path));
  }
  return contents;
}

}  // namespace install
