// Entry names: decoding by the UTF-8 flag or as GBK, and the rule that keeps
// unpacked paths inside their folder.
#include "shell/zip_names.h"

#include <gtest/gtest.h>

namespace {

// Empty and "." components are dropped, backslashes become '/', and a trailing '/' is removed. Any
// ".." component is refused, even "a/.." which stays inside. ".." inside a longer name is kept.
// Leading separators are refused. "./" yields an empty path but "" is refused.
TEST(SafeRelativePath, KeepsNamesInsideTheTarget) {
  struct {
    const char* name;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"a.txt", "a.txt"},
      {"a/b/c.txt", "a/b/c.txt"},
      {"a/", "a"},
      {"./a//b/./c", "a/b/c"},
      {"dir\\file.txt", "dir/file.txt"},
      {"..a/b..", "..a/b.."},
      {"作业/第一课.txt", "作业/第一课.txt"},
      {"./", ""},
      {"", nullptr},
      {"..", nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"a/..", nullptr},
      {"a\\..\\..\\x", nullptr},
      {"/abs", nullptr},
      {"\\abs", nullptr},
      {"//server/share", nullptr},
  };
  for (const auto& c : cases) {
    auto got = SafeRelativePath(c.name);
    if (c.path) {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(*got, c.path) << c.name;
    } else {
      EXPECT_FALSE(got.has_value()) << c.name << " gave " << got.value_or("");
    }
  }
  // Built with length 3 so the NUL byte reaches the function; a name with an embedded NUL is
  // refused.
  EXPECT_FALSE(SafeRelativePath(std::string_view("a\0b", 3)).has_value());
}

// The flag chooses UTF-8, otherwise GBK. Each bad byte becomes U+FFFD (EF BF BD) and marks the
// name lossy. For example, the overlong pair C0 AF yields two replacements, and the encoded
// surrogate yields three.
TEST(ZipNameDecoder, DecodesByTheUtf8Flag) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct {
    const char* label;
    std::string stored;
    bool utf8Flag;
    std::string text;
    bool lossy;
  } cases[] = {
      {"ASCII", "unit1/a.txt", false, "unit1/a.txt", false},
      {"UTF-8 with the flag", "作业/答案.txt", true, "作业/答案.txt", false},
      {"GBK without the flag", "\xD7\xF7\xD2\xB5/\xB4\xF0\xB0\xB8.txt", false, "作业/答案.txt", false},
      {"invalid UTF-8", "a\xFF" "b", true, "a" + replacement + "b", true},
      {"overlong UTF-8", "\xC0\xAF", true, replacement + replacement, true},
      {"encoded surrogate", "\xED\xA0\x80", true, replacement + replacement + replacement, true},
      {"invalid GBK", "a\xFF\xFF" "b", false, "a" + replacement + replacement + "b", true},
      {"GBK cut in the middle", "\xD7\xF7\xD2", false, "作" + replacement, true},
  };
  // One decoder serves all cases, so nothing from an earlier case may change a later result.
  ZipNameDecoder decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ZipNameDecoder::Name name = decoder.Decode(c.stored, c.utf8Flag, 259);
    EXPECT_EQ(name.text, c.text);
    EXPECT_EQ(name.lossy, c.lossy);
  }
}

// The limit counts characters, not bytes. Each "字" is 3 UTF-8 bytes, so 259 of them (777 bytes)
// still fit. Two more are cut back to exactly 259 and mark the name lossy.
TEST(ZipNameDecoder, CutsLongNamesAtWholeCharacters) {
  ZipNameDecoder decoder;
  std::string exact;
  for (int i = 0; i < 259; ++i) exact += "字";
  ZipNameDecoder::Name fits = decoder.Decode(exact, true, 259);
  EXPECT_EQ(fits.text, exact);
  EXPECT_FALSE(fits.lossy);

  ZipNameDecoder::Name cut = decoder.Decode(exact + "字字", true, 259);
  EXPECT_EQ(cut.text, exact);
  EXPECT_TRUE(cut.lossy);
}

}  // namespace
