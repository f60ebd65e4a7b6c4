// Reading the payload archive's directory (see install_payload.h).
#include "setup/install/install_payload.h"

#include <memory>

#include "platform/win/resource.h"
#include "shell/zip_names.h"
#include "shell/zip_reader.h"

namespace install {

std::optional<std::string_view> FindPayload() {
  return win::FindResource(kPayloadResourceType, kPayloadResourceId);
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
    bool isFolder = (entry.nAttr & kZipAttrDirectory) || entry.strName.ends_with('/');
    if (isFolder) continue;
    std::optional<std::string> path = SafeRelativePath(entry.strName);
    if (entry.bNameLossy || !path || path->empty()) return std::nullopt;
    contents.files.push_back(std::move(*path));
  }
  return contents;
}

}  // namespace install
