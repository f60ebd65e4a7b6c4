// The payload archive the installer carries: where its bytes come from and
// what it holds, read without unpacking anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// The payload appended to a program file (setup/install/payload/
// append_payload.py), then a trailer: its MD5 in 32 hexadecimal digits, its
// length in 16, and kPayloadMark.
inline constexpr std::string_view kPayloadMark = "BRELO-PAYLOAD-1\n";
inline constexpr std::size_t kPayloadTrailerSize = 64;

enum class PayloadState {
  kWhole,    // trailer, length and digest agree
  kEmpty,    // a whole trailer naming no payload (the sanitizer builds)
  kDamaged,  // no trailer, a length past the file, or another digest
};

struct CarriedPayload {
  PayloadState state = PayloadState::kDamaged;
  std::string_view bytes;  // mapped for the process's life; empty unless whole
};

// Checks program's payload before handing it out: the trailer and the
// length against the file's size first, so no byte past a cut end is read,
// then one pass of MD5 over the mapped bytes.
CarriedPayload ReadCarriedPayload(const std::string& program);

// This program's own, read once.
const CarriedPayload& OwnPayload();
// Its bytes when whole; nullopt otherwise.
std::optional<std::string_view> FindPayload();

struct PayloadContents {
  // Sums over every entry, kept in 32 bits as the uninstall entry's
  // EstimatedSize has always been: a payload past 4 GiB wraps.
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::int32_t entryCount = 0;  // folders included
  std::uint64_t uncompressedTotal = 0;  // the same, not wrapped: room needed on disk
  // The entries' safe relative paths, folders too, in archive order.
  std::vector<std::string> files;
  // Why the installer must not unpack it, for the teacher; empty when it
  // may: two entries of one path ("a/b", "a//b", "./a/b"), two files whose
  // paths differ in letter case only (one file on FAT and exFAT), or a name
  // no line of the installed-files list can hold.
  std::string refusal;
};

// nullopt when the bytes are no readable archive or an entry's name would
// leave the folder (the unpacking's own check names it).
std::optional<PayloadContents> ReadPayloadContents(std::string_view archive);

}  // namespace install
