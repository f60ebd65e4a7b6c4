// The browser host's command block: one fixed-size record that travels in
// WM_COPYDATA between the host and its page windows (and behind the lParam
// of the host's private messages inside its process). Wire form, 6,252
// bytes, little-endian, texts UTF-16LE of 1,040 code units each that must
// end with a zero unit inside their own field:
//   0 i32 command | 4 text1 | 2084 text2 | 4164 i32 number | 4168 u8 flag |
//   4169 pad | 4170 text3 | 6250 pad[2]
// Pure: no windows, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostcmd {

inline constexpr std::size_t kBlockSize = 6252;
inline constexpr std::size_t kTextUnits = 1040;
// A text may fill its field but for the closing zero unit.
inline constexpr std::size_t kMaxTextUnits = kTextUnits - 1;

inline constexpr std::int32_t kCommandOpenPage = 10001;
inline constexpr std::int32_t kCommandPassOn = 10011;
inline constexpr std::int32_t kCommandForwardAddress = 10014;
inline constexpr std::int32_t kCommandAddressForPage = 10015;

// Texts are UTF-8. A default block is the one the host initialises:
// command and number -1, everything else empty.
struct HostCommandBlock {
  std::int32_t command = -1;
  std::string text1;
  std::string text2;
  std::int32_t number = -1;
  std::uint8_t flag = 0;
  std::string text3;

  friend bool operator==(const HostCommandBlock&, const HostCommandBlock&) = default;
};

// The 6,252 bytes, with every unused unit and the padding zero; nullopt
// when a text is not valid UTF-8 or needs more than kMaxTextUnits units.
std::optional<std::string> Encode(const HostCommandBlock& block);

// Strict: exactly kBlockSize bytes, each text ends with a zero unit inside
// its field and is valid UTF-16 up to it. What follows a text's zero unit
// and the padding are not read. Never reads past size.
std::optional<HostCommandBlock> Decode(const void* data, std::size_t size);

// The longest prefix of a UTF-8 text that fits a field, cut between code
// points; for a sender that copies a longer text "as far as it fits".
// Invalid UTF-8 gives an empty text.
std::string FitText(std::string_view utf8);

}  // namespace hostcmd
