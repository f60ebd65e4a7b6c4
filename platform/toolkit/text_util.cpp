/*
 * Wraps GLib's UTF-8 routines for case-insensitive comparison and for converting between UTF-8 and
 * code points.
 */
#include "platform/toolkit/text_util.h"

#include <glib.h>

namespace toolkit {

std::string FoldCase(std::string_view text) {
  // Invalid UTF-8 is returned unchanged, so such strings compare equal only byte for byte.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
  std::string result(folded);
  g_free(folded);
  return result;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  return FoldCase(a) == FoldCase(b);
}

std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> result;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    // GLib answers -1 for a malformed sequence and -2 for one cut off by the end; either way one
    // byte becomes U+FFFD and is skipped.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      result.push_back(0xFFFD);
      ++p;
      continue;
    }
    result.push_back(c);
    p = g_utf8_next_char(p);
  }
  return result;
}

std::string ToUtf8(char32_t codePoint) {
  char buffer[6];
  int length = g_unichar_to_utf8(codePoint, buffer);
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace toolkit
