// Attribute values: colours, rectangles, sizes, numbers and flags.
#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/testing/print.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace toolkit;

// Each row pairs a text with ParseColor's expected result. nullopt marks text that must be
// rejected: empty, a bare '#', too many digits, a colour name, or a non-hex digit. Spaces around
// the value are allowed.
TEST(ToolkitAttributeValues, Colors) {
  struct Case {
    const char* text;
    std::optional<DWORD> expected;
  } cases[] = {
      {"#FF19B200", 0xFF19B200}, {"0xffd0e7f4", 0xFFD0E7F4}, {" #00000000 ", 0x00000000},
      {"#19B200", 0x0019B200},  // no alpha given: alpha 0, as the toolkit has always read it
      {"", std::nullopt},       {"#", std::nullopt},         {"#1FF19B2000", std::nullopt},
      {"red", std::nullopt},    {"#FF19B20G", std::nullopt},
  };
  // Streaming the text names the failing row.
  for (const Case& c : cases) EXPECT_EQ(ParseColor(c.text), c.expected) << c.text;
}

// Spaces around fields are allowed and negative values are kept as given. A missing, extra or
// empty field is rejected, including the empty one left by a trailing comma.
TEST(ToolkitAttributeValues, RectanglesAndSizes) {
  EXPECT_EQ(ParseRect("0, 2,-3 ,4"), (RECT{0, 2, -3, 4}));
  EXPECT_EQ(ParseRect("1,2,3"), std::nullopt);
  EXPECT_EQ(ParseRect("1,2,3,4,5"), std::nullopt);
  EXPECT_EQ(ParseRect("1,,3,4"), std::nullopt);
  EXPECT_EQ(ParseRect("1,2,3,4,"), std::nullopt);
  EXPECT_EQ(ParseSize("6,7"), (SIZE{6, 7}));
  EXPECT_EQ(ParseSize("6"), std::nullopt);
}

// ParseInt takes a sign and surrounding spaces but refuses units and values beyond int. ParseBool
// takes only the two words.
TEST(ToolkitAttributeValues, NumbersAndFlags) {
  EXPECT_EQ(ParseInt(" -12 "), -12);
  EXPECT_EQ(ParseInt("+3"), 3);
  EXPECT_EQ(ParseInt("3px"), std::nullopt);
  EXPECT_EQ(ParseInt("99999999999"), std::nullopt);
  EXPECT_EQ(ParseBool("true"), true);
  EXPECT_EQ(ParseBool("false"), false);
  EXPECT_EQ(ParseBool("1"), std::nullopt);
}

}  // namespace
