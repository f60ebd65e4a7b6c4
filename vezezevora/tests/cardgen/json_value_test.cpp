// The sidecars' JSON reader and writer.
#include "vezezevora/tests/cardgen/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cardgen {
namespace {

// Gives ParseJson a local error string when the caller passes none, so every call has somewhere to
// write its message and tests that only check the result can leave the argument off.
std::optional<JsonValue> Parse(const std::string& text, std::string* error = nullptr) {
  std::string ignored;
  return ParseJson(text, error ? error : &ignored);
}

TEST(CardgenJson, ReadsEveryKindOfValue) {
  const std::optional<JsonValue> v =
      Parse(" {\"a\": [1, -2.5e3, true, false, null], \"s\": \"x\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\", \"o\": {}} ");
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->IsObject());
  const JsonValue* a = v->Find("a");
  ASSERT_TRUE(a && a->IsArray());
  ASSERT_EQ(a->Items().size(), 5u);
  EXPECT_EQ(a->Items()[0].AsInt64(), 1);
  EXPECT_EQ(a->Items()[1].AsDouble(), -2500.0);
  // The value is whole, but the text has a fraction and an exponent, so the integer accessor gives
  // nothing.
  EXPECT_FALSE(a->Items()[1].AsInt64());
  EXPECT_TRUE(a->Items()[2].AsBool());
  EXPECT_FALSE(a->Items()[3].AsBool());
  EXPECT_TRUE(a->Items()[4].IsNull());
  EXPECT_EQ(v->Find("s")->AsString(), "x\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_TRUE(v->Find("o")->IsObject());
  EXPECT_EQ(v->Find("missing"), nullptr);
}

TEST(CardgenJson, NumbersRoundTripExactly) {
  // Values such as 0.1 and 1/3 have no exact decimal form, so they only come back equal if the
  // writer emits the shortest text that reads back to the same double.
  const double doubles[] = {0.1, 1.0 / 3, -123456.789012, 1e-300, 6.02214076e23, 1234.5678};
  for (double d : doubles) {
    const std::optional<JsonValue> back = Parse(WriteJson(JsonValue::Number(d)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AsDouble(), d);
  }
  const uint64_t big = std::numeric_limits<uint64_t>::max();
  // Both extremes lie beyond the 53 bits a double holds exactly, so they survive only because
  // numbers keep their text.
  EXPECT_EQ(Parse(WriteJson(JsonValue::Unsigned(big)))->AsUint64(), big);
  const int64_t low = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(Parse(WriteJson(JsonValue::Integer(low)))->AsInt64(), low);
  // One past the uint64 maximum, and a double overflow: both parse as numbers, but the accessor
  // refuses them.
  EXPECT_FALSE(Parse("18446744073709551616")->AsUint64());
  EXPECT_FALSE(Parse("1e999")->AsDouble());
  EXPECT_TRUE(JsonValue::Number(std::nan("")).IsNull());
}

TEST(CardgenJson, WrittenTextParsesToTheSameValue) {
  JsonValue root = JsonValue::Object();
  root.Set("text", JsonValue::String("tab\there \"quoted\" \x01 end"));
  JsonValue list = JsonValue::Array();
  list.Push(JsonValue::Integer(3));
  JsonValue inner = JsonValue::Object();
  inner.Set("k", JsonValue::Bool(true));
  list.Push(std::move(inner));
  root.Set("list", std::move(list));
  root.Set("empty", JsonValue::Array());
  const std::string text = WriteJson(root);
  std::string error;
  const std::optional<JsonValue> back = Parse(text, &error);
  ASSERT_TRUE(back) << error;
  // Writing the parsed value again must give byte-identical text. The raw \x01 must therefore be
  // escaped on output, since the parser refuses raw control characters, as the line-break case
  // below shows.
  EXPECT_EQ(WriteJson(*back), text);
  EXPECT_EQ(back->Find("text")->AsString(), "tab\there \"quoted\" \x01 end");
}

TEST(CardgenJson, MalformedTextIsRefusedWithItsOffset) {
  const char* cases[] = {
      "", "   ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "01", "1.", "-", "1e", ".5", "+1", "tru",
      "\"open", "\"bad \\x escape\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\u12\"", "\"line\nbreak\"",
      "{\"a\":1,\"a\":2}", "[1] 2", "nul",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(Parse(text, &error)) << text;
    // Every refusal, including empty input and trailing text, must report where it stopped.
    EXPECT_NE(error.find("JSON at offset"), std::string::npos) << text << ": " << error;
  }
}

TEST(CardgenJson, DeepNestingIsRefusedNotRecursedInto) {
  // Sixty levels sit inside the 64-level limit. The 100000 unclosed brackets must fail on the
  // depth check, not on the missing closers.
  EXPECT_TRUE(Parse(std::string(60, '[') + std::string(60, ']')));
  std::string error;
  EXPECT_FALSE(Parse(std::string(100000, '['), &error));
  EXPECT_NE(error.find("deep"), std::string::npos) << error;
}

}  // namespace
}  // namespace cardgen
