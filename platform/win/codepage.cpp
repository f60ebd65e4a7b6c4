// Strict UTF-8 / UTF-16 conversions of our own and iconv for the rest.
#include "platform/win/codepage.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace win {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one code point at bytes[pos] and advances pos; nullopt when the
// sequence is malformed or truncated.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t& pos) {
  // Requires pos < bytes.size(); both callers loop only while that holds.
  auto lead = static_cast<unsigned char>(bytes[pos]);
  int extra = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // The lead byte's bit pattern gives the number of continuation bytes and their starting bits.
    // minimum is the smallest value that needs that length, so the overlong C0 80 (value 0,
    // minimum 0x80) is refused.
    extra = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    // A lone continuation byte (10xxxxxx) or F8..FF can never start a sequence.
    return std::nullopt;
  }
  // The lead plus extra bytes must fit: with size 3, pos 1 and extra 2 only two bytes remain, so
  // the sequence counts as truncated.
  if (bytes.size() - pos <= static_cast<std::size_t>(extra)) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    auto next = static_cast<unsigned char>(bytes[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // Refuses encoded surrogates (ED A0 80 decodes to D800) and values past U+10FFFF (F4 90 80 80),
  // so every result is a scalar value that AppendUtf8 and AppendUtf16 can encode.
  if (c < minimum || c > kMaxCodePoint || IsSurrogate(c)) return std::nullopt;
  pos += extra + 1;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // Example: U+1F600 minus 0x10000 is 0xF600; its high ten bits 0x3D give D83D and its low ten
    // bits 0x200 give DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  }
}

// Decodes the code unit(s) at units[pos] and advances pos; nullopt for an
// unpaired surrogate.
template <typename UnitAt>
std::optional<char32_t> DecodeUtf16(UnitAt unitAt, std::size_t count, std::size_t& pos) {
  // unitAt lets one decoder read a u16string_view or raw little-endian bytes alike.
  char16_t first = unitAt(pos);
  if (!IsSurrogate(first)) {
    ++pos;
    return first;
  }
  // A low surrogate in first place, or a high surrogate on the last unit, has no partner.
  if (first >= 0xDC00 || pos + 1 >= count) return std::nullopt;
  char16_t second = unitAt(pos + 1);
  if (second < 0xDC00 || second > 0xDFFF) return std::nullopt;
  pos += 2;
  return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (second - 0xDC00);
}

// Maps code page numbers to iconv encoding names; nullptr lets ConvertCodePage refuse an unknown
// number before opening iconv.
const char* EncodingOfCodePage(unsigned codePage) {
  switch (codePage) {
    case 936: return "CP936";
    case 950: return "CP950";
    case 932: return "CP932";
    case 949: return "CP949";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 1252: return "CP1252";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

// Only these spellings trigger the strict UTF-8 pre-check in ConvertCodePage; other aliases go
// straight to iconv.
bool NamesUtf8(std::string_view encoding) {
  return encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8" || encoding == "utf8";
}

class IconvHandle {
 public:
  // iconv_open reports failure as (iconv_t)-1, which valid() tests and the destructor skips
  // closing.
  IconvHandle(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Runs iconv over all input, growing the output as needed. Any illegal or
// incomplete input sequence fails the whole conversion.
std::optional<std::string> RunIconv(iconv_t cd, std::string_view bytes) {
  // Starts at twice the input plus slack and doubles on E2BIG, so an empty input still has room
  // for the flush.
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());  // iconv never writes its input
  std::size_t inLeft = bytes.size();
  std::size_t written = 0;
  bool flushing = false;
  for (;;) {
    char* outPtr = out.data() + written;
    std::size_t outLeft = out.size() - written;
    // Once all input is read, a call with null input flushes any pending shift state; the loop
    // ends only after that flush succeeds.
    std::size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                              : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // iconv advances in, inLeft and outPtr itself, so after an E2BIG the next pass resumes where
    // it stopped and written keeps the output already produced.
    written = out.size() - outLeft;
    if (rc != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    // EILSEQ or EINVAL (illegal or incomplete input) drops the whole result.
    if (errno != E2BIG) return std::nullopt;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

}  // namespace

// Empty input counts as valid.
bool IsValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (!DecodeUtf8(bytes, pos)) return false;
  }
  return true;
}

std::string_view SkipUtf8Bom(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // substr clamps, so inputs shorter than three bytes are returned unchanged.
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  return bytes;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Each UTF-8 byte yields at most one UTF-16 unit, so this reserve never needs to grow.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto c = DecodeUtf8(utf8, pos);
    if (!c) return std::nullopt;
    AppendUtf16(out, *c);
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // A BMP unit needs at most three UTF-8 bytes and a surrogate pair's two units four, so three per
  // unit covers any input.
  out.reserve(utf16.size() * 3);
  auto unitAt = [&](std::size_t i) { return utf16[i]; };
  std::size_t pos = 0;
  while (pos < utf16.size()) {
    auto c = DecodeUtf16(unitAt, utf16.size(), pos);
    if (!c) return std::nullopt;
    AppendUtf8(out, *c);
  }
  return out;
}

std::optional<std::string> Utf8ToUtf16LeBytes(std::string_view utf8) {
  auto units = Utf8ToUtf16(utf8);
  if (!units) return std::nullopt;
  std::string out;
  out.reserve(units->size() * 2);
  for (char16_t unit : *units) {
    // Little-endian order: the low byte goes first.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

std::optional<std::string> Utf16LeBytesToUtf8(const void* data, std::size_t byteCount) {
  if (byteCount % 2 != 0) return std::nullopt;
  // A null pointer is accepted only with zero bytes, which gives an empty text.
  if (byteCount > 0 && data == nullptr) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  auto unitAt = [&](std::size_t i) {
    return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  };
  std::size_t count = byteCount / 2;
  std::string out;
  std::size_t pos = 0;
  // Example: the bytes 48 00 69 00 00 00 yield "Hi"; the zero unit and everything after it are
  // ignored.
  while (pos < count && unitAt(pos) != 0) {
    auto c = DecodeUtf16(unitAt, count, pos);
    if (!c) return std::nullopt;
    AppendUtf8(out, *c);
  }
  return out;
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  return ConvertCodePage(kCodePageGbk, kCodePageUtf8, gbk);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  return ConvertCodePage(kCodePageUtf8, kCodePageGbk, utf8);
}

std::optional<std::string> ConvertCodePage(std::string_view from, std::string_view to,
                                           std::string_view bytes) {
  // glibc's decoder is lenient about some forms our own checker refuses.
  if (NamesUtf8(from) && !IsValidUtf8(bytes)) return std::nullopt;
  // IconvHandle takes the target encoding first, as iconv_open does.
  IconvHandle converter{std::string(to), std::string(from)};
  if (!converter.valid()) return std::nullopt;
  return RunIconv(converter.get(), bytes);
}

std::optional<std::string> ConvertCodePage(unsigned from, unsigned to, std::string_view bytes) {
  const char* fromName = EncodingOfCodePage(from);
  const char* toName = EncodingOfCodePage(to);
  if (!fromName || !toName) return std::nullopt;
  return ConvertCodePage(fromName, toName, bytes);
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  for (wchar_t unit : wide) {
    auto c = static_cast<std::uint32_t>(unit);
    // Surrogates and values above U+10FFFF become U+FFFD (EF BF BD) instead of failing.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace win
