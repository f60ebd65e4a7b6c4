// UTF-8 decoding with replacement, sheet-name cleaning and the case folding
// used to compare sheet names.
#include "platform/xls/xls_text.h"

#include <algorithm>
#include <cstdint>

namespace xls {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Appends one code point unless that would pass max_units; false when full.
bool AppendCodePoint(std::u16string& out, char32_t cp, std::size_t max_units) {
  // Above the BMP a code point becomes a surrogate pair, both units or none. For U+1F600, minus
  // 0x10000 is 0xF600; its top ten bits 0x3D give D83D and its low ten bits 0x200 give DE00.
  if (cp >= 0x10000) {
    if (out.size() + 2 > max_units) return false;
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    return true;
  }
  if (out.size() + 1 > max_units) return false;
  out.push_back(static_cast<char16_t>(cp));
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8, std::size_t max_units) {
  std::u16string out;
  // Each input byte yields at most one unit, so the smaller of the byte count and max_units bounds
  // the size.
  out.reserve(std::min(utf8.size(), max_units));
  const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t lead = p[i];
    if (lead < 0x80) {
      // A false from AppendCodePoint ends the whole decode, so nothing after the first character
      // that does not fit is kept, even a shorter one.
      if (!AppendCodePoint(out, lead, max_units)) break;
      ++i;
      continue;
    }
    // Length and the allowed range of the first continuation byte, which
    // rules out overlong forms, surrogates and values past U+10FFFF.
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    char32_t cp = 0;
    // C0, C1 and F5..FF never lead a valid sequence, and 80..BF cannot start one, so they keep
    // length 0 and become one U+FFFD each.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      // ED followed by 80..9F stops at U+D7FF, so ED A0 80 (a surrogate) fails on its second byte.
      // F4 followed by at most 8F keeps the result at or below U+10FFFF.
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      if (!AppendCodePoint(out, kReplacement, max_units)) break;
      ++i;
      continue;
    }
    // used counts the lead and the continuation bytes accepted so far. The byte that failed is not
    // consumed and is read again as the next lead, so "\xE4\xB8z" gives U+FFFD then z.
    std::size_t used = 1;
    bool complete = true;
    for (int k = 1; k < length; ++k) {
      if (i + used >= n) {
        complete = false;
        break;
      }
      const std::uint8_t next = p[i + used];
      const std::uint8_t lo = k == 1 ? low : 0x80;
      const std::uint8_t hi = k == 1 ? high : 0xBF;
      if (next < lo || next > hi) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3F);
      ++used;
    }
    if (!AppendCodePoint(out, complete ? cp : kReplacement, max_units)) break;
    i += used;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    // A high surrogate joins only with a following low surrogate; an unpaired one becomes U+FFFD,
    // written as EF BF BD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string CleanSheetName(std::string_view utf8) {
  // No limit is passed here, so the whole name is converted and the cut below sees every unit.
  std::u16string name = Utf8ToUtf16(utf8);
  for (char16_t& unit : name) {
    switch (unit) {
      case u':': case u'\\': case u'/': case u'?': case u'*': case u'[': case u']':
        unit = u'_';
        break;
      default:
        break;
    }
  }
  // Dropping the apostrophes first and again after the cut: the cut may
  // bring one to the end.
  auto trim = [&name] {
    std::size_t first = name.find_first_not_of(u'\'');
    if (first == std::u16string::npos) {
      name.clear();
      return;
    }
    name.erase(0, first);
    // This is not reached on an all-apostrophe name, so find_last_not_of finds a unit and the + 1
    // keeps it.
    name.erase(name.find_last_not_of(u'\'') + 1);
  };
  trim();
  if (name.size() > kMaxSheetNameUnits) {
    std::size_t cut = kMaxSheetNameUnits;
    // A high surrogate at unit 31 would lose its partner, so the cut steps back to 30 units.
    if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
    name.resize(cut);
    trim();
  }
  return name;
}

std::u16string FoldCase(std::u16string_view units) {
  std::u16string out(units);
  for (char16_t& u : out) {
    // U+00D7 × lies within À..Þ but has no case partner, so it is skipped; ß at U+00DF is outside
    // the range.
    if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) {
      u = static_cast<char16_t>(u + 0x20);
    } else if (u >= 0x100 && u <= 0x17F) {
      // Latin Extended-A pairs upper and lower case as even/odd neighbours,
      // shifted by one between U+0138 and U+0148 and after U+0178.
      if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) {
        // In these two runs upper case is odd: Ł U+0141 becomes ł U+0142. Elsewhere in the block
        // upper case is even: Ā U+0100 becomes ā U+0101. U+0138, U+0149, U+0178 and U+017F are
        // left as they are.
        if (u & 1) u = static_cast<char16_t>(u + 1);
      } else if (u != 0x138 && u != 0x149 && u != 0x178 && u != 0x17F && !(u & 1)) {
        u = static_cast<char16_t>(u + 1);
      }
    } else if ((u >= 0x391 && u <= 0x3A9 && u != 0x3A2) || (u >= 0x410 && u <= 0x42F)) {
      u = static_cast<char16_t>(u + 0x20);
    } else if (u >= 0x400 && u <= 0x40F) {
      // Cyrillic U+0400..U+040F lower-case 0x50 higher: Ё U+0401 becomes ё U+0451.
      u = static_cast<char16_t>(u + 0x50);
    } else if (u >= 0xFF21 && u <= 0xFF3A) {
      u = static_cast<char16_t>(u + 0x20);
    }
  }
  return out;
}

}  // namespace xls
