// ParseContentRange: the forms a 206 and a 416 carry, and what it refuses.
#include "setup/update/download_task.h"

#include <gtest/gtest.h>

namespace update {
namespace {

TEST(ParseContentRangeTest, ReadsTheRangeAndTheLength) {
  struct Case {
    const char* text;
    std::int64_t first, last, length;
  } cases[] = {
      {"bytes 0-499/1234", 0, 499, 1234},
      {"bytes 500-1233/1234", 500, 1233, 1234},
      {"bytes 7-7/8", 7, 7, 8},
      {"bytes 0-99/*", 0, 99, -1},
      {"Bytes 1-2/3", 1, 2, 3},
      {"bytes  10-20/30", 10, 20, 30},
      {"bytes */1234", -1, -1, 1234},
      {"bytes 0-9223372036854775806/9223372036854775807", 0, 9223372036854775806, 9223372036854775807},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<ContentRange> range = ParseContentRange(c.text);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, c.first);
    EXPECT_EQ(range->last, c.last);
    EXPECT_EQ(range->length, c.length);
  }
}

TEST(ParseContentRangeTest, RefusesEverythingElse) {
  for (const char* text : {"", "bytes", "bytes ", "bytes=0-1/2", "items 0-1/2", "bytes 0-1", "bytes 1-0/5",
                           "bytes 0-5/5", "bytes -1-2/3", "bytes 0--2/3", "bytes 0-1/-3", "bytes */*", "bytes 0 -1/2",
                           "bytes 0-1 /2", "bytes 0-1/2 ", " bytes 0-1/2", "bytes +0-1/2", "bytes 0-1/2/3",
                           "bytes 0-9223372036854775808/*", "bytes 0-1/99999999999999999999", "bytes a-b/c",
                           "bytes 0-1/2,3-4/5", "bytes\t0-1/2"}) {
    // Labels each failure with the text that caused it.
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseContentRange(text).has_value());
  }
}

}  // namespace
}  // namespace update
