// Feeds arbitrary bytes to the archive reader as an archive in memory: every
// entry is described, its name put through the unpacking path rule, and its
// data read to the end in pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/zip_names.h"
#include "shell/zip_reader.h"

namespace {

constexpr std::int32_t kMaxEntries = 64;
constexpr std::size_t kMaxBytesPerEntry = 8 << 20;

void ReadToEnd(ZipHandle* archive, std::int32_t index, std::uint32_t pieceSize) {
  std::vector<std::uint8_t> buffer(pieceSize);
  std::size_t total = 0;
  std::uint32_t got = 0;
  while (ZipReadEntry(archive, index, buffer.data(), pieceSize, &got) == kZipMore && total < kMaxBytesPerEntry) {
    total += got;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZipHandle* archive = ZipOpenMemory(data, size);
  if (!archive) return 0;
  ZipEntry entry;
  ZipGetEntry(archive, -1, &entry);
  std::int32_t count = std::min(entry.nIndex, kMaxEntries);
  std::uint32_t pieceSize = 1 + static_cast<std::uint32_t>(size % 9000);
  for (std::int32_t index = 0; index < count; ++index) {
    if (ZipGetEntry(archive, index, &entry) != kZipOk) continue;
    SafeRelativePath(entry.strName);
    ReadToEnd(archive, index, pieceSize);
  }
  if (count > 1) ReadToEnd(archive, 0, 4096);  // walks the directory again from the start
  ZipClose(archive);
  return 0;
}
