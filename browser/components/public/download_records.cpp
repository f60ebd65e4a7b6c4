/*
 * Turns the two download records into their byte form and back. The encoders write fixed
 * little-endian fields through PutU32 and PutU64 and append the texts as UTF-16LE. The decoders
 * check the lengths, the padding and the leading number before reading any field, and return
 * nullopt rather than a partial record. Texts pass through the win code-page helpers both ways, so
 * a text those helpers refuse fails the whole record.
 */
#include "browser/components/public/download_records.h"

#include <cstring>

#include "platform/win/codepage.h"

namespace navcore {
namespace {

// Flag byte plus three padding bytes, total, start, the 8-byte window and the two unit counts: 28
// bytes. Total sits at offset 4, start at 8, the window at 12 and the counts at 20 and 24.
constexpr std::size_t kHandOffHeader = 4 + 4 + 4 + 8 + 4 + 4;
constexpr std::size_t kProgressSize = 5 * 4;
// Paths and addresses longer than this are not downloads anyone made.
constexpr std::uint32_t kMaxTextUnits = 1u << 20;

// Lowest byte first whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint64_t GetU64(const unsigned char* p) {
  return std::uint64_t{GetU32(p)} | std::uint64_t{GetU32(p + 4)} << 32;
}

// The texts are counted, not terminated: a NUL inside one would cut the
// path or address short on decoding, so a record holding one is refused.
bool HasNulUnit(const unsigned char* p, std::size_t units) {
  for (std::size_t i = 0; i < units; ++i)
    if (p[2 * i] == 0 && p[2 * i + 1] == 0) return true;
  return false;
}

}  // namespace

std::optional<std::string> EncodeHandOff(const DownloadHandOff& record) {
  // The decoder refuses a NUL inside a text; such a path names no file.
  if (record.url.find('\0') != std::string::npos || record.savePath.find('\0') != std::string::npos)
    return std::nullopt;
  auto url = win::Utf8ToUtf16LeBytes(record.url);
  auto path = win::Utf8ToUtf16LeBytes(record.savePath);
  if (!url || !path) return std::nullopt;
  std::string out;
  out.reserve(kHandOffHeader + url->size() + path->size());
  out.push_back(record.flag ? 1 : 0);
  out.append(3, '\0');
  PutU32(out, static_cast<std::uint32_t>(record.totalBytes));
  PutU32(out, static_cast<std::uint32_t>(record.startTime));
  // The window always takes 8 bytes, so the layout is the same whatever the writer's pointer size.
  PutU64(out, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record.hostWindow)));
  // The counts are UTF-16 units of two bytes each, not UTF-8 bytes.
  PutU32(out, static_cast<std::uint32_t>(url->size() / 2));
  PutU32(out, static_cast<std::uint32_t>(path->size() / 2));
  out += *url;
  out += *path;
  return out;
}

std::string EncodeProgress(const DownloadProgress& record) {
  std::string out;
  out.reserve(kProgressSize);
  for (std::int32_t v : {record.message, record.speed, record.percent, record.receivedBytes, record.startTime})
    PutU32(out, static_cast<std::uint32_t>(v));
  return out;
}

std::optional<DownloadHandOff> DecodeHandOff(const void* data, std::size_t size) {
  if (!data || size < kHandOffHeader) return std::nullopt;
  const auto* p = static_cast<const unsigned char*>(data);
  if (p[0] > 1 || p[1] != 0 || p[2] != 0 || p[3] != 0) return std::nullopt;
  std::uint32_t urlUnits = GetU32(p + 20);
  std::uint32_t pathUnits = GetU32(p + 24);
  // Checked before the size sum, which then stays at most 28 bytes plus 4 MiB and cannot wrap.
  if (urlUnits > kMaxTextUnits || pathUnits > kMaxTextUnits) return std::nullopt;
  // Example: 2 url units and 4 path units need exactly 28 + 4 + 8 = 40 bytes. Extra trailing bytes
  // are refused as well as missing ones.
  if (size != kHandOffHeader + 2 * std::size_t{urlUnits} + 2 * std::size_t{pathUnits}) return std::nullopt;
  // The two texts lie back to back, so one pass covers both.
  if (HasNulUnit(p + kHandOffHeader, std::size_t{urlUnits} + pathUnits)) return std::nullopt;
  auto url = win::Utf16LeBytesToUtf8(p + kHandOffHeader, 2 * std::size_t{urlUnits});
  auto path = win::Utf16LeBytesToUtf8(p + kHandOffHeader + 2 * std::size_t{urlUnits}, 2 * std::size_t{pathUnits});
  if (!url || !path) return std::nullopt;
  DownloadHandOff record;
  record.flag = p[0] == 1;
  record.totalBytes = static_cast<std::int32_t>(GetU32(p + 4));
  record.startTime = static_cast<std::int32_t>(GetU32(p + 8));
  record.hostWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(GetU64(p + 12)));
  record.url = std::move(*url);
  record.savePath = std::move(*path);
  return record;
}

std::optional<DownloadProgress> DecodeProgress(const void* data, std::size_t size) {
  if (!data || size != kProgressSize) return std::nullopt;
  const auto* p = static_cast<const unsigned char*>(data);
  DownloadProgress record;
  record.message = static_cast<std::int32_t>(GetU32(p));
  // A record of the right size whose first word is not 2047 is refused.
  if (record.message != 2047) return std::nullopt;
  record.speed = static_cast<std::int32_t>(GetU32(p + 4));
  record.percent = static_cast<std::int32_t>(GetU32(p + 8));
  record.receivedBytes = static_cast<std::int32_t>(GetU32(p + 12));
  record.startTime = static_cast<std::int32_t>(GetU32(p + 16));
  return record;
}

}  // namespace navcore
