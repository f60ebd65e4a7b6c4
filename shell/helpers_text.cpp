// Text routines; the encodings go through platform/win/codepage.h.
#include "shell/helpers_text.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/win/codepage.h"

namespace {


// A failed conversion, an empty optional, becomes an empty text.
std::string OrEmpty(std::optional<std::string> text) { return text ? std::move(*text) : std::string(); }

// The length of the valid UTF-8 sequence at pos, 0 when the bytes there are
// not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  // The length comes from the lead byte alone and the slice is then checked with win::IsValidUtf8;
  // a sequence that would run past the end gives 0.
  auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (pos + length > text.size()) return 0;
  return win::IsValidUtf8(text.substr(pos, length)) ? length : 0;
}

bool IsFileNameSeparatorOrWildcard(char c) {
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case '\0':
      return true;
    default:
      return false;
  }
}

bool IsAsciiLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void AppendPercentByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

std::string FormatDateTime(const char* format, int year, int month, int day, int hour, int minute, int second) {
  char buffer[80];
  // snprintf cuts the text at 79 bytes and always terminates the buffer.
  std::snprintf(buffer, sizeof buffer, format, year, month, day, hour, minute, second);
  return buffer;
}

}  // namespace

std::string FormatTime64(std::int64_t seconds) {
  constexpr const char* kFormat = "%4d-%02d-%02d %02d:%02d:%02d";
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local {};
  // A negative time or a failed conversion prints "   0-00-00 -1:-1:-1"; %4d pads the year with
  // blanks, unlike the %04d of GetCurrentTimeString.
  if (seconds < 0 || !localtime_r(&time, &local)) return FormatDateTime(kFormat, 0, 0, 0, -1, -1, -1);
  return FormatDateTime(kFormat, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

std::string GetCurrentTimeString() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return FormatDateTime("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// Indexed by GetDayOfWeek's result, 0 to 6.
const char* const g_weekDayOneCharNames[7] = {"日", "一", "二", "三", "四", "五", "六"};
const char* const g_weekDayNames[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
const char* const g_weekDayNames2[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

int GetDayOfWeek(int year, int month, int day) {
  if (month < 3) {
    month += 12;
    year -= 1;
  }
  int century = year / 100;
  int yearOfCentury = year % 100;
  // A form of Zeller's congruence with January and February as months 13 and 14 of the year
  // before; the -1 makes 0 stand for Sunday instead of Saturday. The -2 * century term can make w
  // negative, and (w % 7 + 7) % 7 brings it back into 0..6.
  int w = day + 26 * (month + 1) / 10 + yearOfCentury + yearOfCentury / 4 + century / 4 - 2 * century - 1;
  return (w % 7 + 7) % 7;
}

bool IsMobilePhoneNumber(const std::string& text) {
  std::size_t characters = 0;
  char first = 0;
  for (char c : text) {
    if (c == ' ') continue;
    // Continuation bytes (10xxxxxx) are not counted, so a multi-byte character counts once; the
    // text must have 11 characters once spaces are dropped, the first being '1'.
    bool continuationByte = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (continuationByte) continue;
    if (characters == 0) first = c;
    ++characters;
  }
  return characters == 11 && first == '1';
}

std::vector<std::string> SplitString(const std::string& text, const std::string& separator) {
  if (separator.empty()) return {text};
  // The appended separator closes the last piece: "a,,b" with "," gives "a", "", "b", and an empty
  // text gives one empty piece.
  std::string rest = text + separator;
  std::vector<std::string> pieces;
  for (std::size_t start = 0, found; (found = rest.find(separator, start)) != std::string::npos;
       start = found + separator.size()) {
    pieces.push_back(rest.substr(start, found - start));
  }
  return pieces;
}

void RemoveInvalidFileNameChars(std::string& name) {
  std::string kept;
  for (std::size_t pos = 0; pos < name.size();) {
    std::size_t length = Utf8SequenceLength(name, pos);
    // A byte that starts no valid sequence is dropped alone and the scan goes on at the next byte.
    if (length == 0) {
      ++pos;
      continue;
    }
    std::string_view character(name.data() + pos, length);
    pos += length;
    if (length == 1) {
      if (!IsFileNameSeparatorOrWildcard(character[0])) kept += character;
    } else if (win::Utf8ToGbk(character)) {
      kept += character;
    }
  }
  name = std::move(kept);
}

std::string Utf8ToWString(const char* utf8) {
  if (!utf8) return {};
  std::string_view text = win::SkipUtf8Bom(utf8);
  return win::IsValidUtf8(text) ? std::string(text) : std::string();
}

std::string Utf8BytesToWString(const char* bytes, std::size_t length) {
  if (!bytes || length == 0) return {};
  std::string_view text(bytes, length);
  return win::IsValidUtf8(text) ? std::string(text) : std::string();
}

std::string WStringToUtf8(const std::string& text) { return win::IsValidUtf8(text) ? text : std::string(); }

std::string Utf8ToAnsi(const char* utf8) { return utf8 ? OrEmpty(win::Utf8ToGbk(utf8)) : std::string(); }

// After the BOM is skipped, the rest is converted to GBK; empty when that fails.
std::string StripUtf8Bom(const std::string& utf8) { return OrEmpty(win::Utf8ToGbk(win::SkipUtf8Bom(utf8))); }

std::string AnsiToWString(const std::string& ansi) { return OrEmpty(win::GbkToUtf8(ansi)); }

std::string WStringToAnsi(const std::string& text) { return OrEmpty(win::Utf8ToGbk(text)); }

std::string UrlEncodeAnsi(const std::string& ansi) {
  std::optional<std::string> utf8 = win::GbkToUtf8(ansi);
  // The GBK bytes become UTF-8 first, so the escapes are of UTF-8 bytes.
  return utf8 ? UrlEncodeString(*utf8) : std::string();
}

std::string UrlEncodeString(const std::string& text) {
  std::string encoded;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (IsAsciiLetterOrDigit(byte)) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      AppendPercentByte(encoded, byte);
    }
  }
  return encoded;
}

std::string UrlEncodeQueryValue(std::string_view text) {
  std::string encoded;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // The unreserved set of RFC 3986 passes; a space becomes "%20", never '+'.
    bool unreserved = IsAsciiLetterOrDigit(byte) || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += c;
    } else {
      AppendPercentByte(encoded, byte);
    }
  }
  return encoded;
}

std::int32_t DecimalPrefix(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    value = value * 10 + (text[at] - '0');
    // The cap at 2147483648 lets "-2147483648" give INT32_MIN, while a larger positive value is
    // clamped to 2147483647. The first non-digit ends the number: "12ab" gives 12, "" gives 0.
    if (value > kLimit + 1) value = kLimit + 1;  // saturates instead of wrapping
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value > kLimit ? kLimit : value);
}

std::int32_t AccountAsUserId(std::string_view account) {
  // Only blanks are skipped here, not other whitespace.
  std::size_t at = 0;
  while (at < account.size() && account[at] == ' ') ++at;
  bool negative = false;
  if (at < account.size() && (account[at] == '-' || account[at] == '+')) negative = account[at++] == '-';
  std::int64_t value = 0;
  for (; at < account.size() && std::isdigit(static_cast<unsigned char>(account[at])); ++at) {
    value = value * 10 + (account[at] - '0');
    // Any magnitude above 2147483647 gives 0, so "-2147483648" also gives 0.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}
