// Name decoding and the path rule for unpacking (see zip_names.h).
#include "shell/zip_names.h"

#include <cerrno>
#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsAscii(std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c >= 0x80) return false;
  }
  return true;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0.
std::size_t Utf8SequenceLength(std::string_view bytes) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = b(0);
  if (lead < 0x80) return 1;
  // Leads 0x80 to 0xC1 give 0: bare continuation bytes, and 0xC0 and 0xC1, which only begin
  // overlong two-byte forms. Example: 0xE4 0xB8 0xAD gives 3.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(b(i))) return 0;
  }
  // Overlong forms, encoded surrogates and values above U+10FFFF.
  if (lead == 0xE0 && b(1) < 0xA0) return 0;
  if (lead == 0xED && b(1) >= 0xA0) return 0;
  if (lead == 0xF0 && b(1) < 0x90) return 0;
  if (lead == 0xF4 && b(1) >= 0x90) return 0;
  return length;
}

// Example: "a\xFFb" becomes "a", U+FFFD, "b" and is marked lossy; an invalid byte skips only
// itself, so decoding picks up again at the next byte.
void AppendUtf8(std::string_view bytes, ZipNameDecoder::Name* out) {
  while (!bytes.empty()) {
    std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0) {
      out->text += kReplacement;
      out->lossy = true;
      length = 1;
    } else {
      out->text.append(bytes.substr(0, length));
    }
    bytes.remove_prefix(length);
  }
}

// Cuts valid UTF-8 after maxCodePoints characters.
bool CutToCodePoints(std::string* text, std::size_t maxCodePoints) {
  // Only lead bytes are counted, and the text is cut at the lead that would be code point
  // maxCodePoints + 1. Example: "abc" with 2 becomes "ab" and gives true; a text of exactly
  // maxCodePoints is left whole.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text->size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>((*text)[i]))) continue;
    if (count == maxCodePoints) {
      text->resize(i);
      return true;
    }
    ++count;
  }
  return false;
}

}  // namespace

ZipNameDecoder::~ZipNameDecoder() {
  if (gbk_ != reinterpret_cast<iconv_t>(-1)) iconv_close(gbk_);
}

ZipNameDecoder::Name ZipNameDecoder::Decode(std::string_view stored, bool utf8Flag,
                                            std::size_t maxCodePoints) {
  Name name;
  // ASCII-only bytes read the same in both encodings, so they skip iconv.
  if (utf8Flag || IsAscii(stored)) {
    AppendUtf8(stored, &name);
  } else {
    AppendGbk(stored, &name);
  }
  if (CutToCodePoints(&name.text, maxCodePoints)) name.lossy = true;
  return name;
}

void ZipNameDecoder::AppendGbk(std::string_view bytes, Name* out) {
  // The converter is opened on first use and kept; if the open fails, it is tried again on the
  // next call.
  if (gbk_ == reinterpret_cast<iconv_t>(-1)) gbk_ = iconv_open("UTF-8", "GBK");
  if (gbk_ == reinterpret_cast<iconv_t>(-1)) {  // no GBK module: keep ASCII only
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        out->text += static_cast<char>(c);
      } else {
        out->text += kReplacement;
        out->lossy = true;
      }
    }
    return;
  }
  // Resetting the state keeps a shift state left by an earlier name from carrying over.
  iconv(gbk_, nullptr, nullptr, nullptr, nullptr);
  // iconv takes char** for its input but only reads through it.
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char buffer[256];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t rc = iconv(gbk_, &in, &inLeft, &outPtr, &outLeft);
    out->text.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means the 256-byte buffer is full; it was just emptied, and iconv goes on where
    // it stopped.
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or a sequence cut off at the end: replace one byte, go on.
    out->text += kReplacement;
    out->lossy = true;
    ++in;
    --inLeft;
  }
}

std::optional<std::string> SafeRelativePath(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  std::string path;
  std::size_t start = 0;
  // Using <= handles the part after the last separator. Example: "a\\.\\b/" splits into "a", ".",
  // "b" and "" and gives "a/b".
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    // A NUL byte would cut the name short once it is passed to the system as a C string.
    if (part.find('\0') != std::string_view::npos) return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!path.empty()) path += '/';
      path.append(part);
    }
    start = end + 1;
  }
  return path;
}
