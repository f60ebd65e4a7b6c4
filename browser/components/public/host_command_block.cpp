/*
 * Converts a HostCommandBlock to and from its fixed-size little-endian byte form, with each text
 * stored as UTF-16LE in its own fixed field. Encode starts from an all-zero buffer and fills the
 * numbers, flag and texts in place. Decode accepts only an exact-size buffer, and it checks all
 * three texts before it reads any number. FitText trims UTF-8 input so that a later Encode will
 * not reject it for length.
 */
#include "browser/components/public/host_command_block.h"

#include <cstring>

#include "platform/win/codepage.h"

namespace hostcmd {
namespace {

// Each text field is 2 * 1040 = 2080 bytes. That puts text2 at 2084, number at 4164 and flag at
// 4168. text3 starts at 4170, leaving one pad byte after the flag, and 4170 + 2080 + 2 = 6252.
constexpr std::size_t kText1At = 4;
constexpr std::size_t kText2At = kText1At + 2 * kTextUnits;
constexpr std::size_t kNumberAt = kText2At + 2 * kTextUnits;
constexpr std::size_t kFlagAt = kNumberAt + 4;
constexpr std::size_t kText3At = kFlagAt + 2;
static_assert(kText3At + 2 * kTextUnits + 2 == kBlockSize);

// Lowest byte first: 10001 (0x2711) becomes 11 27 00 00, and -1 becomes FF FF FF FF.
void PutI32(char* at, std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetI32(const unsigned char* at) {
  return static_cast<std::int32_t>(std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                                   std::uint32_t{at[3]} << 24);
}

bool PutText(char* field, std::string_view utf8) {
  auto bytes = win::Utf8ToUtf16LeBytes(utf8);
  // The limit is 2 * 1039 = 2078 bytes. The last unit of the field is never written, so with the
  // zeroed buffer it is the closing zero unit.
  if (!bytes || bytes->size() > 2 * kMaxTextUnits) return false;
  // A zero unit inside the text would end it early on the other side.
  for (std::size_t i = 0; i < bytes->size(); i += 2)
    if ((*bytes)[i] == 0 && (*bytes)[i + 1] == 0) return false;
  std::memcpy(field, bytes->data(), bytes->size());
  return true;
}

// Reads up to the first zero unit. A field with no zero unit is refused rather than read past.
std::optional<std::string> GetText(const unsigned char* field) {
  std::size_t units = 0;
  while (units < kTextUnits && (field[2 * units] != 0 || field[2 * units + 1] != 0)) ++units;
  if (units == kTextUnits) return std::nullopt;  // no zero unit inside the field
  return win::Utf16LeBytesToUtf8(field, 2 * units);
}

}  // namespace

std::optional<std::string> Encode(const HostCommandBlock& block) {
  // Starting from zeros leaves every unused unit and both pads zero, with no separate writes.
  std::string out(kBlockSize, '\0');
  PutI32(out.data(), block.command);
  if (!PutText(out.data() + kText1At, block.text1) || !PutText(out.data() + kText2At, block.text2) ||
      !PutText(out.data() + kText3At, block.text3))
    return std::nullopt;
  PutI32(out.data() + kNumberAt, block.number);
  out[kFlagAt] = static_cast<char>(block.flag);
  return out;
}

std::optional<HostCommandBlock> Decode(const void* data, std::size_t size) {
  // Any size other than kBlockSize fails, so no offset below can read past the data.
  if (!data || size != kBlockSize) return std::nullopt;
  const auto* p = static_cast<const unsigned char*>(data);
  auto text1 = GetText(p + kText1At);
  auto text2 = GetText(p + kText2At);
  auto text3 = GetText(p + kText3At);
  // All three texts are checked first, so a failure returns nothing partly filled.
  if (!text1 || !text2 || !text3) return std::nullopt;
  HostCommandBlock block;
  block.command = GetI32(p);
  block.text1 = std::move(*text1);
  block.text2 = std::move(*text2);
  block.number = GetI32(p + kNumberAt);
  block.flag = p[kFlagAt];
  block.text3 = std::move(*text3);
  return block;
}

std::string FitText(std::string_view utf8) {
  if (!win::IsValidUtf8(utf8)) return {};
  std::size_t units = 0;
  std::size_t end = 0;
  while (end < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[end]);
    // The byte count comes from the lead byte alone, which is sound only because the text was
    // validated above.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t needs = length == 4 ? 2 : 1;  // a code point above U+FFFF takes a surrogate pair
    // A NUL ends the prefix because PutText refuses an embedded zero unit. Example: with 1038
    // units used, a 4-byte character needs 2 more, 1040 > 1039, so the text is cut before it.
    if (lead == 0 || units + needs > kMaxTextUnits) break;
    units += needs;
    end += length;
  }
  return std::string(utf8.substr(0, end));
}

}  // namespace hostcmd
