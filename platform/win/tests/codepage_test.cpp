// Conversions between UTF-8, UTF-16 and GBK, including the malformed inputs
// that arrive from other programs and old files.
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::string;
using std::nullopt;
using std::optional;

// One text in three encodings. The test checks each conversion against the others.
struct Case {
  const char* what;
  Bytes utf8;
  Bytes utf16le;
  optional<Bytes> gbk;  // nullopt: GBK has no such character
};

const std::vector<Case>& ValidCases() {
  static const std::vector<Case> cases = {
      {"empty", "", "", Bytes()},
      {"ascii", "abc", Bytes("a\0b\0c\0", 6), Bytes("abc")},
      {"chinese", "中文", "\x2D\x4E\x87\x65", Bytes("\xD6\xD0\xCE\xC4")},
      {"mixed", "a中", Bytes("a\0\x2D\x4E", 4), Bytes("a\xD6\xD0")},
      {"emoji as a surrogate pair", "\xF0\x9F\x98\x80", Bytes("\x3D\xD8\x00\xDE", 4), nullopt},
      {"two-byte utf-8", "\xC3\xA9", Bytes("\xE9\x00", 2), Bytes("\xA8\xA6")},
  };
  return cases;
}

TEST(CodePage, ValidTextsConvertBothWays) {
  for (const Case& c : ValidCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(win::Utf8ToUtf16LeBytes(c.utf8), c.utf16le);
    EXPECT_EQ(win::Utf16LeBytesToUtf8(c.utf16le.data(), c.utf16le.size()), c.utf8);
    auto units = win::Utf8ToUtf16(c.utf8);
    ASSERT_TRUE(units);
    // Each UTF-16 unit is two bytes: the emoji is two units and so four bytes.
    EXPECT_EQ(units->size() * 2, c.utf16le.size());
    EXPECT_EQ(win::Utf16ToUtf8(*units), c.utf8);
    // Compared as optionals, so the emoji case expects nullopt from a GBK conversion.
    EXPECT_EQ(win::Utf8ToGbk(c.utf8), c.gbk);
    if (c.gbk) {
      EXPECT_EQ(win::GbkToUtf8(*c.gbk), c.utf8);
    }
    EXPECT_TRUE(win::IsValidUtf8(c.utf8));
  }
}

TEST(CodePage, MalformedUtf16GivesNothing) {
  struct Bad {
    const char* what;
    Bytes utf16le;
  };
  const Bad cases[] = {
      {"odd byte count", Bytes("a\0b", 3)},
      {"one byte", Bytes("a", 1)},
      {"high surrogate then a letter", Bytes("\x3D\xD8\x61\x00", 4)},
      {"high surrogate at the end", Bytes("a\0\x3D\xD8", 4)},
      {"low surrogate alone", Bytes("\x00\xDE", 2)},
      {"two high surrogates", Bytes("\x3D\xD8\x3D\xD8", 4)},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    // An exactly sized heap copy lets the sanitizer build catch a read past it.
    std::vector<char> exact(c.utf16le.begin(), c.utf16le.end());
    EXPECT_EQ(win::Utf16LeBytesToUtf8(exact.data(), exact.size()), nullopt);
    // An odd byte count cannot be split into whole units, so only the byte-buffer form is checked
    // then.
    if (c.utf16le.size() % 2 == 0) {
      std::u16string units;
      for (std::size_t i = 0; i < c.utf16le.size(); i += 2) {
        // Units are built little-endian: "\x3D\xD8" becomes 0xD83D.
        units += static_cast<char16_t>(static_cast<unsigned char>(c.utf16le[i]) |
                                       static_cast<unsigned char>(c.utf16le[i + 1]) << 8);
      }
      EXPECT_EQ(win::Utf16ToUtf8(units), nullopt);
    }
  }
}

TEST(CodePage, Utf16BufferEndsAtItsFirstZeroUnit) {
  const Bytes withTerminator("h\0i\0\0\0x\0", 8);
  // Conversion stops at the first zero unit. A size of 2 reads only "h", a null buffer of size 0
  // gives an empty text, and of size 2 gives nullopt.
  EXPECT_EQ(win::Utf16LeBytesToUtf8(withTerminator.data(), withTerminator.size()), "hi");
  EXPECT_EQ(win::Utf16LeBytesToUtf8(withTerminator.data(), 2), "h");
  EXPECT_EQ(win::Utf16LeBytesToUtf8(nullptr, 0), "");
  EXPECT_EQ(win::Utf16LeBytesToUtf8(nullptr, 2), nullopt);
}

TEST(CodePage, MalformedUtf8GivesNothing) {
  const Bytes cases[] = {
      "\xC3",              // truncated
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // an encoded surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              // never a lead byte
      "a\x80",             // a continuation byte alone
      "\xE4\xB8",          // a Chinese character cut short
  };
  for (const Bytes& bad : cases) {
    SCOPED_TRACE(testing::PrintToString(bad));
    EXPECT_FALSE(win::IsValidUtf8(bad));
    EXPECT_EQ(win::Utf8ToUtf16(bad), nullopt);
    EXPECT_EQ(win::Utf8ToUtf16LeBytes(bad), nullopt);
    EXPECT_EQ(win::Utf8ToGbk(bad), nullopt);
    // Conversion by encoding name rejects the same input.
    EXPECT_EQ(win::ConvertCodePage("UTF-8", "UTF-16LE", bad), nullopt);
  }
}

TEST(CodePage, InvalidGbkGivesNothing) {
  // Each is a cut-short or impossible byte sequence.
  const Bytes cases[] = {"\xD6", "a\xD6", "\xFF\xFF", "\x81\x20"};
  for (const Bytes& bad : cases) {
    SCOPED_TRACE(testing::PrintToString(bad));
    EXPECT_EQ(win::GbkToUtf8(bad), nullopt);
  }
}

TEST(CodePage, ConvertsByNameAndByWindowsNumber) {
  EXPECT_EQ(win::ConvertCodePage("GBK", "UTF-8", "\xD6\xD0"), "中");
  EXPECT_EQ(win::ConvertCodePage(win::kCodePageUtf8, win::kCodePageUtf16Le, "中"), "\x2D\x4E");
  EXPECT_EQ(win::ConvertCodePage(win::kCodePageUtf16Le, win::kCodePageGbk, "\x2D\x4E"), "\xD6\xD0");
  // Byte 0x80 becomes the euro sign both in code page 1252 and in GBK.
  EXPECT_EQ(win::ConvertCodePage(1252u, win::kCodePageUtf8, "\x80"), "€");
  EXPECT_EQ(win::ConvertCodePage(win::kCodePageGbk, win::kCodePageUtf8, "\x80"), "€");
  // An unknown code page number or encoding name gives nullopt, not an empty text.
  EXPECT_EQ(win::ConvertCodePage(12345u, win::kCodePageUtf8, "a"), nullopt);
  EXPECT_EQ(win::ConvertCodePage("NO-SUCH-ENCODING", "UTF-8", "a"), nullopt);
}

TEST(CodePage, LongTextsGrowTheOutput) {
  std::string chinese;
  for (int i = 0; i < 5000; ++i) chinese += "汉字";
  auto gbk = win::Utf8ToGbk(chinese);
  ASSERT_TRUE(gbk);
  // 10000 characters of two GBK bytes each: 20000 bytes, far more than a small first output buffer
  // holds.
  EXPECT_EQ(gbk->size(), 20000u);
  EXPECT_EQ(win::GbkToUtf8(*gbk), chinese);
}

TEST(CodePage, SkipsOnlyALeadingByteOrderMark) {
  EXPECT_EQ(win::SkipUtf8Bom("\xEF\xBB\xBFtext"), "text");
  // The mark is removed only at the start of the text and only when all three bytes are there.
  EXPECT_EQ(win::SkipUtf8Bom("text\xEF\xBB\xBF"), "text\xEF\xBB\xBF");
  EXPECT_EQ(win::SkipUtf8Bom("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace

TEST(CodePage, WideTextsBecomeUtf8WithWhatIsNoCodePointReplaced) {
  EXPECT_EQ(win::WideToUtf8(L""), "");
  EXPECT_EQ(win::WideToUtf8(L"a 选择 \U0001F600"), "a 选择 \xF0\x9F\x98\x80");
  // 0xD800 is a lone surrogate and 0x110000 is above U+10FFFF. Each becomes U+FFFD (EF BF BD), and
  // the letters around them stay.
  const wchar_t broken[] = {L'x', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'y', 0};
  EXPECT_EQ(win::WideToUtf8(broken), "x\xEF\xBF\xBD\xEF\xBF\xBDy");
}
