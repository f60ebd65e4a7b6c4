// Text helpers: time texts, the weekday, phone numbers, splitting, file-name
// cleaning, encodings and percent-encoding.
#include "shell/helpers_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// kBom is the UTF-8 byte order mark. kEmoji is a four-byte UTF-8 character that GBK cannot hold.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kZhongGbk = "\xD6\xD0";  // 中 in GBK
const std::string kEmoji = "\xF0\x9F\x98\x80";

// Setting TZ and calling tzset makes local-time conversion use that zone. The destructor clears TZ
// and calls tzset again, so later tests use the default zone.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    unsetenv("TZ");
    tzset();
  }
};

TEST(HelpersTime, DayOfWeekOfKnownDates) {
  struct Case {
    int year, month, day, weekday;
  };
  // The weekday runs from 0 for Sunday to 6 for Saturday. The cases include the leap day of 2000
  // and the non-leap century years 1900 and 2100.
  const Case cases[] = {
      {2000, 3, 5, 0}, {2024, 1, 1, 1}, {2000, 2, 29, 2}, {1900, 3, 1, 4}, {2100, 2, 28, 0}, {2016, 12, 31, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDayOfWeek(c.year, c.month, c.day), c.weekday) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(HelpersTime, DayOfWeekAgreesWithTheCalendarForTwoCenturies) {
  using namespace std::chrono;
  // Checks every day from 1901-01-01 up to, but not including, 2100-12-31 against std::chrono,
  // whose c_encoding also gives 0 for Sunday. ASSERT stops at the first mismatch.
  for (sys_days day = sys_days(year(1901) / January / 1); day < sys_days(year(2100) / December / 31);
       day += days(1)) {
    year_month_day date(day);
    int expected = static_cast<int>(weekday(day).c_encoding());
    ASSERT_EQ(GetDayOfWeek(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))), expected)
        << int(date.year()) << "-" << unsigned(date.month()) << "-" << unsigned(date.day());
  }
}

TEST(HelpersTime, FormatTime64InLocalTime) {
  // In POSIX TZ syntax "CST-8" means 8 hours east of UTC, so time 0 shows as 08:00.
  ScopedTimeZone zone("CST-8");
  EXPECT_EQ(FormatTime64(0), "1970-01-01 08:00:00");
  EXPECT_EQ(FormatTime64(1457187669), "2016-03-05 22:21:09");
  EXPECT_EQ(FormatTime64(-1), "   0-00-00 -1:-1:-1");
}

TEST(HelpersTime, CurrentTimeStringIsTheLocalTimeNow) {
  std::string before = FormatTime64(std::time(nullptr));
  std::string now = GetCurrentTimeString();
  std::string after = FormatTime64(std::time(nullptr));
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << now;
  // Plain string comparison works for bracketing because the fixed-width format sorts like the
  // time it shows.
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(HelpersText, MobilePhoneNumbers) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Spaces are ignored, exactly 11 characters must remain, and the first must be '1'. 中 counts as
  // one character, so "1380013800中" has 11. A text of spaces alone leaves none.
  const Case cases[] = {
      {"13800138000", true},   {"138 0013 8000", true}, {" 1 3 8 0 0 1 3 8 0 0 0 ", true},
      {"1380013800中", true},  // only the count and the first character are checked
      {"138001380001", false}, {"1380013800", false},   {"23800138000", false},
      {"", false},             {"           ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMobilePhoneNumber(c.text), c.valid) << c.text;
}

TEST(HelpersText, SplitString) {
  struct Case {
    std::string text, separator;
    Strings pieces;
  };
  // An empty separator returns the whole text, and empty text gives one empty piece. A separator
  // at either end gives an empty piece there, and a separator may be several characters long.
  const Case cases[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {"", ",", {""}},
      {"a,b", "", {"a,b"}},
      {"a,b", ",", {"a", "b"}},
      {"a,", ",", {"a", ""}},
      {",", ",", {"", ""}},
      {"a::b::c", "::", {"a", "b", "c"}},
      {"作业,练习", ",", {"作业", "练习"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitString(c.text, c.separator), c.pieces) << c.text;
}

TEST(HelpersText, RemoveInvalidFileNameChars) {
  struct Case {
    std::string name, cleaned;
  };
  // Reserved file-name characters, characters GBK cannot hold, bytes that are not valid UTF-8, and
  // NUL are all dropped. ".." is left as it is, so this cleans names and does not check paths.
  const Case cases[] = {
      {"a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
      {"作业" + kEmoji + ".zip", "作业.zip"},
      {"caf\xC3\xA9 1.txt", "caf\xC3\xA9 1.txt"},  // é is in GBK
      {std::string("a\xFF" "b\0c", 5), "abc"},
      {"..", ".."},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    RemoveInvalidFileNameChars(name);
    EXPECT_EQ(name, c.cleaned);
  }
}

TEST(HelpersEncoding, ConversionsBetweenUtf8AndGbk) {
  // Null and malformed input give "", and a leading BOM is dropped. 中 takes 3 bytes in UTF-8, so a
  // length of 4 stops partway into 文 and gives "".
  EXPECT_EQ(Utf8ToWString(nullptr), "");
  EXPECT_EQ(Utf8ToWString((kBom + "中").c_str()), "中");
  EXPECT_EQ(Utf8ToWString("\xFF"), "");
  EXPECT_EQ(Utf8BytesToWString("中文", 3), "中");
  EXPECT_EQ(Utf8BytesToWString("中文", 4), "");  // cuts a character
  EXPECT_EQ(WStringToUtf8("中"), "中");
  EXPECT_EQ(WStringToUtf8("\xC0\x80"), "");

  EXPECT_EQ(Utf8ToAnsi(nullptr), "");
  EXPECT_EQ(Utf8ToAnsi("a中"), "a" + kZhongGbk);
  EXPECT_EQ(Utf8ToAnsi(kEmoji.c_str()), "");  // GBK cannot hold it
  // StripUtf8Bom also converts the rest of the text to GBK.
  EXPECT_EQ(StripUtf8Bom(kBom + "中"), kZhongGbk);
  EXPECT_EQ(WStringToAnsi("中"), kZhongGbk);
  EXPECT_EQ(AnsiToWString(kZhongGbk), "中");
  EXPECT_EQ(AnsiToWString("\xFF\xFF"), "");
}

TEST(HelpersUrl, OldPercentEncodingKeepsItsRules) {
  // UrlEncodeAnsi takes GBK text and gives the same escapes as UrlEncodeString on the matching
  // UTF-8 text, with space as '+'.
  EXPECT_EQ(UrlEncodeAnsi("a &" + kZhongGbk), "a+%26%E4%B8%AD");
  EXPECT_EQ(UrlEncodeString("a &中"), "a+%26%E4%B8%AD");
  // Only letters and digits stay as they are; even "-._~/" are escaped.
  EXPECT_EQ(UrlEncodeString("Az09-._~/"), "Az09%2D%2E%5F%7E%2F");
  EXPECT_EQ(UrlEncodeString(kEmoji), "%F0%9F%98%80");  // no detour through GBK
  // Unreadable GBK input and empty input both give "".
  EXPECT_EQ(UrlEncodeAnsi("\xFF\xFF"), "");
  EXPECT_EQ(UrlEncodeAnsi(""), "");
}

TEST(HelpersUrl, QueryValuesKeepTheUnreservedCharacters) {
  struct Case {
    std::string value, encoded;
  };
  // Letters, digits and "-._~" stay as they are; space becomes %20, not '+'. Every other byte,
  // including each UTF-8 byte, is escaped in uppercase hex.
  const Case cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b"},
      {"a&b=c+d/e?f#g%", "a%26b%3Dc%2Bd%2Fe%3Ff%23g%25"},
      {"中", "%E4%B8%AD"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncodeQueryValue(c.value), c.encoded) << c.value;
}

TEST(DecimalPrefix, ReadsAsCsAtoiDoesAndStopsAtTheLimits) {
  // Leading whitespace and one sign are skipped, and digits are read up to the first non-digit.
  // The result is clamped to the int32 limits, so "2147483648" gives 2147483647. A full-width
  // digit is not a digit and gives 0.
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"0", 0},           {"7", 7},         {"  12", 12},        {"\t\n-3", -3},  {"+5", 5},
      {"12abc", 12},      {"abc", 0},       {"", 0},             {"-", 0},        {"2147483647", 2147483647},
      {"2147483648", 2147483647},           {"-2147483648", -2147483647 - 1},   {"-99999999999999999999", -2147483647 - 1},
      {"1 2", 1},         {"０", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(DecimalPrefix(text), expected) << "'" << text << "'";
}

TEST(AccountAsUserId, ReadsTheLeadingNumberAndGivesZeroForNamesAndNumbersBeyond32Bits) {
  // A magnitude above 2147483647 gives 0 rather than clamping, so "-2147483648" also gives 0. Text
  // without leading digits gives 0.
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"2000901", 2000901},   {"  1000086", 1000086}, {"+7", 7},          {"-5", -5},
      {"12ab", 12},           {"demo", 0},            {"请输入学生的账号", 0}, {"", 0},
      {"2147483647", 2147483647}, {"2147483648", 0},  {"99999999999", 0}, {"-2147483648", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(AccountAsUserId(text), expected) << "'" << text << "'";
}

}  // namespace
