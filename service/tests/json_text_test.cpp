// The client's JSON reader: the lenient rules answers are read with, the
// texts it refuses, and numbers read alike whatever the global C++ locale.
#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <string>

#include "service/json_text.h"

namespace {

// A locale that writes one and a half as "1,5" and groups thousands by ".".
struct CommaDecimal : std::numpunct<char> {
  // The decimal point and the thousands separator are swapped against the classic locale, with
  // groups of three. A reader that consulted the global locale would then split 7.46 or group
  // 1234567 differently.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class GlobalLocale {
 public:
  // std::locale::global returns the locale it replaces. That locale is kept and put back in the
  // destructor, so later tests run under the locale they started with.
  explicit GlobalLocale(const std::locale& locale) : previous_(std::locale::global(locale)) {}
  ~GlobalLocale() { std::locale::global(previous_); }

 private:
  std::locale previous_;
};

// The locale takes ownership of the new facet and frees it when the last locale copy using it is
// gone.
std::locale CommaLocale() { return std::locale(std::locale::classic(), new CommaDecimal); }

// A refused text fails the test here but still yields a null value, so the checks that follow fail
// instead of crashing.
Json::Value Parsed(const std::string& text) {
  std::optional<Json::Value> value = webapi::ParseJsonText(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(Json::Value());
}

TEST(JsonText, NumbersReadTheSameUnderACommaDecimalLocale) {
  const std::string answer =
      R"({"ret":0,"score":7.46,"rate":-2.5e-1,"big":1e3,"count":1234567,"neg":-42,)"
      R"("huge":18446744073709551615,"beyond":18446744073709551616,"min":-9223372036854775808})";
  // Every check runs twice, under the classic locale and under the comma locale, so any result
  // that differs between the two runs shows locale-dependent number handling.
  for (const bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "comma locale" : "classic locale");
    GlobalLocale scoped(comma ? CommaLocale() : std::locale::classic());
    const Json::Value value = Parsed(answer);
    EXPECT_DOUBLE_EQ(value["score"].asDouble(), 7.46);
    EXPECT_DOUBLE_EQ(value["rate"].asDouble(), -0.25);
    EXPECT_DOUBLE_EQ(value["big"].asDouble(), 1000.0);
    // 1e3 has an exponent, so it is read as a double although its value is whole.
    EXPECT_TRUE(value["big"].isDouble());
    EXPECT_TRUE(value["count"].isInt());
    EXPECT_EQ(value["count"].asInt(), 1234567);
    EXPECT_EQ(value["neg"].asInt(), -42);
    // 18446744073709551615 is the largest uint64. One more, in beyond, no longer fits any integer
    // kind and is read as a double.
    EXPECT_EQ(value["huge"].asUInt64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(value["beyond"].isDouble());
    EXPECT_EQ(value["min"].asInt64(), std::numeric_limits<std::int64_t>::min());
    // Writing also runs under the comma locale, and 1.5 must still come out with a point.
    EXPECT_EQ(webapi::CompactJson(Json::Value(1.5)), "1.5");
  }
}

TEST(JsonText, TheLenientRulesAnswersAreReadWith) {
  struct Case {
    const char* text;
    const char* compact;  // the value written back
  };
  // Each lenient input is paired with its compact rewrite. A leading byte-order mark, comments,
  // trailing commas and words after the value are dropped, and a repeated key keeps its last
  // value. Escapes, a surrogate pair included, become raw UTF-8, except \n, which is written back
  // escaped.
  const Case cases[] = {
      {"401", "401"},
      {"\"text\"", "\"text\""},
      {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
      {"// note\n{\"a\":/* inside */1}", "{\"a\":1}"},
      {"{\"a\":1,}", "{\"a\":1}"},
      {"[1,2,]", "[1,2]"},
      {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
      {"{\"a\":true} trailing words", "{\"a\":true}"},
      {"[null,false,\"\\u00e9\\ud83d\\ude00\\n\\/\"]", "[null,false,\"é😀\\n/\"]"},
      {" [ ] ", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(webapi::CompactJson(Parsed(c.text)), c.compact) << c.text;
}

TEST(JsonText, MalformedTextsAreRefused) {
  // 256 nested arrays is the deepest text accepted; one level more is refused.
  const std::string deepOk = std::string(256, '[') + std::string(256, ']');
  const std::string tooDeep = std::string(257, '[') + std::string(257, ']');
  EXPECT_TRUE(webapi::ParseJsonText(deepOk).has_value());
  // Among the refused texts are surrogate escapes that do not pair: a lone high one, a high one
  // followed by a non-surrogate, and a lone low one. Numbers with a leading plus, a bare minus, a
  // missing exponent or a leading dot are refused too, as are single-quoted keys and an unclosed
  // comment.
  const std::string refused[] = {"",        "   ",      "{",          "{\"a\"}",    "{\"a\":}",  "{,}",
                                 "[,]",     "[1,,2]",   "[1 2]",      "{1:2}",      "{'a':1}",   "\"open",
                                 "\"\\x\"", "\"\\u12\"", "\"\\ud83d\"", "\"\\ud83d\\u0041\"", "\"\\udc00\"", "tru", "nul",
                                 "-",       "+1",       "1e",         ".5",         "/* open",   "<html>",
                                 tooDeep};
  for (const std::string& text : refused) EXPECT_FALSE(webapi::ParseJsonText(text).has_value()) << text;
}

}  // namespace
