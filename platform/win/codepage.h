// Text encodings at the edges of the program. Text in memory is UTF-8; UTF-16LE
// appears only on wires that carry it (copy-data blocks between programs), and
// GBK in old files and names from the Chinese Windows code page (936).
//
// Every conversion is strict: malformed input (an invalid UTF-8 sequence, an
// odd UTF-16 byte count, an unpaired surrogate, a byte sequence that is not
// GBK, a character the target cannot hold) gives std::nullopt, never a
// replacement character and never a partial result.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// Windows code page numbers the program uses.
inline constexpr unsigned kCodePageGbk = 936;
inline constexpr unsigned kCodePageUtf16Le = 1200;
inline constexpr unsigned kCodePageUtf8 = 65001;

// True when the bytes are well-formed UTF-8 (no overlong forms, no encoded
// surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The text without a leading UTF-8 byte-order mark.
std::string_view SkipUtf8Bom(std::string_view bytes);

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

// UTF-16LE bytes (two per code unit, no terminator) of a UTF-8 text.
std::optional<std::string> Utf8ToUtf16LeBytes(std::string_view utf8);

// Reads exactly byteCount bytes of UTF-16LE and nothing past them. The text
// ends at the first zero code unit, as senders often count the terminator.
// An odd byte count or an unpaired surrogate gives nullopt.
std::optional<std::string> Utf16LeBytesToUtf8(const void* data, std::size_t byteCount);

// A wide text (UTF-32 on this platform) as UTF-8; what is no code point
// becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// Converts between any two encodings iconv knows ("UTF-8", "GBK",
// "UTF-16LE", ...). An unknown encoding name gives nullopt.
std::optional<std::string> ConvertCodePage(std::string_view from, std::string_view to,
                                           std::string_view bytes);

// The same with Windows code page numbers (936, 1200, 65001, 1252, ...);
// a number without a known encoding gives nullopt.
std::optional<std::string> ConvertCodePage(unsigned from, unsigned to, std::string_view bytes);

}  // namespace win
