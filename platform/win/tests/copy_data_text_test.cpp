// The copy-data reader stays inside the block whatever the sender put in it:
// texts with and without their terminator, cut short, of an odd size, with
// broken surrogates, and blocks that end at the edge of readable memory.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win/copy_data_text.h"

namespace {

using namespace std::string_literals;

std::string Le(std::u16string_view units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

TEST(CopyDataText, ReadsAtMostHalfTheSizeInUnitsUpToTheFirstZero) {
  struct Case {
    const char* what;
    std::string bytes;
    DWORD cbData;
    std::string text;
  } cases[] = {
      {"terminated", Le(u"w1,w2") + Le(u"\0"s), 12, "w1,w2"},
      {"terminator not counted", Le(u"w1,w2") + Le(u"\0"s), 10, "w1,w2"},
      {"cut short by the size", Le(u"w1,w2") + Le(u"\0"s), 4, "w1"},
      {"odd size drops the half unit", Le(u"abc"), 5, "ab"},
      {"one byte", Le(u"a"), 1, ""},
      {"empty block", Le(u"a"), 0, ""},
      {"zero inside", Le(u"a\0b"s), 6, "a"},
      {"Chinese", Le(u"单词,课文"), 10, "单词,课文"},
      {"surrogate pair", Le(u"x\U0001F600y"), 8, "x\U0001F600y"},
      {"pair cut by the size", Le(u"x\U0001F600"), 4, "x\uFFFD"},
      {"lone low surrogate", Le(u"a\xDC00"s) + Le(u"b"), 6, "a\uFFFDb"},
      {"high surrogate before a plain unit", Le(u"\xD800"s) + Le(u"b"), 4, "\uFFFDb"},
  };
  for (const Case& c : cases) {
    COPYDATASTRUCT block;
    block.cbData = c.cbData;
    block.lpData = c.bytes.data();
    EXPECT_EQ(win::CopyDataText(&block), c.text) << c.what;
    EXPECT_EQ(win::CopyDataText(reinterpret_cast<LPARAM>(&block)), c.text) << c.what;
  }
}

TEST(CopyDataText, NullBlockOrNullDataGivesTheEmptyText) {
  COPYDATASTRUCT noData;
  noData.cbData = 64;
  EXPECT_EQ(win::CopyDataText(&noData), "");
  EXPECT_EQ(win::CopyDataText(static_cast<const COPYDATASTRUCT*>(nullptr)), "");
  EXPECT_EQ(win::CopyDataText(LPARAM{0}), "");
}

// Each block ends where readable memory ends: a reader that looked one byte
// past cbData for a terminator would fault here, sanitizer or not.
TEST(CopyDataText, BlocksAtTheEdgeOfReadableMemoryAreReadWithoutFault) {
  const long page = sysconf(_SC_PAGESIZE);
  void* area = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  auto* base = static_cast<char*>(area);
  ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"unterminated", Le(u"w1,w2,w3"), "w1,w2,w3"},
      {"unterminated, odd size", Le(u"w1,w2") + "x", "w1,w2"},
      {"high surrogate last", Le(u"w\xD83D"s), "w\uFFFD"},
  };
  for (const Case& c : cases) {
    char* start = base + page - c.bytes.size();
    std::memcpy(start, c.bytes.data(), c.bytes.size());
    COPYDATASTRUCT block;
    block.cbData = static_cast<DWORD>(c.bytes.size());
    block.lpData = start;
    EXPECT_EQ(win::CopyDataText(&block), c.text) << c.what;
  }
  munmap(area, 2 * page);
}

}  // namespace
