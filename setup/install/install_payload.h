// The payload archive the installer carries: where its bytes come from and
// what it holds, read without unpacking anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

inline constexpr char kPayloadResourceType[] = "ZIP";
inline constexpr unsigned kPayloadResourceId = 176;

// The program's own payload, in place; nullopt when none is linked in.
std::optional<std::string_view> FindPayload();

struct PayloadContents {
  // Sums over every entry, kept in 32 bits as the uninstall entry's
  // EstimatedSize has always been: a payload past 4 GiB wraps.
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::int32_t entryCount = 0;  // folders included
  std::uint64_t uncompressedTotal = 0;  // the same, not wrapped: room needed on disk
  // The files' safe relative paths, in archive order (folders left out).
  std::vector<std::string> files;
};

// nullopt when the bytes are no readable archive.
std::optional<PayloadContents> ReadPayloadContents(std::string_view archive);

}  // namespace install
