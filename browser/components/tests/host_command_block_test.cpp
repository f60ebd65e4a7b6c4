// The host command block's wire form: field offsets, strict decoding of
// what another process may send, and fitting long texts.
#include "browser/components/public/host_command_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using hostcmd::HostCommandBlock;
using hostcmd::kBlockSize;

// Declared ahead so the template below calls this overload, not itself.
std::string U16(std::u16string_view units);

// A literal's units, zero units inside it included.
template <std::size_t N>
std::string U16(const char16_t (&literal)[N]) {
  // N - 1 drops only the literal's own terminator and keeps any \0 written inside. u"x\0" thus
  // gives 'x', 0, 0, 0.
  return U16(std::u16string_view(literal, N - 1));
}

std::string U16(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) {
    // Low byte first: u'a' gives 0x61 then 0x00.
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::string Blank() { return std::string(kBlockSize, '\0'); }

TEST(HostCommandBlock, DefaultBlockIsTheOneTheHostInitialises) {
  auto bytes = hostcmd::Encode(HostCommandBlock{});
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), kBlockSize);
  std::string expected = Blank();
  std::memset(expected.data(), 0xFF, 4);
  // The default block is all zeros except the 32-bit command at 0 and number at 4164, both all
  // 0xFF bytes, which is -1 as a signed field.
  std::memset(expected.data() + 4164, 0xFF, 4);
  EXPECT_EQ(*bytes, expected);
}

TEST(HostCommandBlock, FieldsSitAtTheirOffsets) {
  HostCommandBlock block;
  block.command = 10015;
  block.text1 = "http://a.example/页";
  block.text2 = "x";
  block.number = -7;
  block.flag = 0xA5;
  block.text3 = "𝄞";
  auto bytes = hostcmd::Encode(block);
  ASSERT_TRUE(bytes);
  const std::string& b = *bytes;
  // 10015 is 0x271F, written low byte first.
  EXPECT_EQ(b.substr(0, 4), std::string("\x1F\x27\x00\x00", 4));
  // text1 starts at 4. Its 18 characters plus the zero make 19 units, or 38 bytes.
  EXPECT_EQ(b.substr(4, 2 * 19), U16(u"http://a.example/页\0"));
  EXPECT_EQ(b.substr(2084, 4), U16(u"x\0"));
  // -7 as 32 bits is 0xFFFFFFF9, low byte first at 4164, just after text2's 1040 units (2080
  // bytes) from 2084.
  EXPECT_EQ(b.substr(4164, 4), std::string("\xF9\xFF\xFF\xFF", 4));
  EXPECT_EQ(static_cast<unsigned char>(b[4168]), 0xA5);
  EXPECT_EQ(b[4169], '\0');
  // The flag is at 4168 and padding at 4169, so text3 starts at 4170. The clef is outside the BMP
  // and becomes the surrogate pair D834 DD1E plus the zero: 6 bytes.
  EXPECT_EQ(b.substr(4170, 6), U16(u"\xD834\xDD1E\0"));
  // text3's 2080 bytes end at 6250, and the last two bytes of the block are padding.
  EXPECT_EQ(b.substr(6250), std::string(2, '\0'));

  auto back = hostcmd::Decode(b.data(), b.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, block);
}

TEST(HostCommandBlock, EncodeRefusesTextsThatDoNotFit) {
  struct Case {
    const char* what;
    std::string text;
    bool fits;
  } cases[] = {
      {"1039 units", std::string(1039, 'a'), true},
      {"1040 units leave no room for the zero", std::string(1040, 'a'), false},
      {"1038 units and a pair", std::string(1038, 'a') + "😀", false},
      {"1037 units and a pair", std::string(1037, 'a') + "😀", true},
      {"invalid UTF-8", std::string("a\xC3"), false},
      {"a zero inside", std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    // Every case is tried in each of the three text fields.
    for (int field = 1; field <= 3; ++field) {
      HostCommandBlock block;
      (field == 1 ? block.text1 : field == 2 ? block.text2 : block.text3) = c.text;
      auto bytes = hostcmd::Encode(block);
      EXPECT_EQ(bytes.has_value(), c.fits) << c.what << " in text" << field;
      if (bytes) {
        auto back = hostcmd::Decode(bytes->data(), bytes->size());
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(*back, block) << c.what;
      }
    }
  }
}

TEST(HostCommandBlock, DecodeIsStrict) {
  // Fields in declared order: command, text1, text2, number, flag, text3.
  auto good = *hostcmd::Encode(HostCommandBlock{10015, "http://x.example/", "", 3, 1, ""});
  struct Case {
    const char* what;
    std::string bytes;
    bool decodes;
  };
  auto with = [&](std::size_t at, std::string_view patch) {
    std::string b = good;
    b.replace(at, patch.size(), patch);
    return b;
  };
  // Fills a field's 1040 units with no zero anywhere in it.
  std::string full1 = with(4, U16(std::u16string(1040, u'a')));
  std::string full2 = with(2084, U16(std::u16string(1040, u'b')));
  std::string full3 = with(4170, U16(std::u16string(1040, u'c')));
  Case cases[] = {
      {"the block as encoded", good, true},
      {"one byte short", good.substr(0, kBlockSize - 1), false},
      {"one byte more", good + '\0', false},
      {"empty", std::string(), false},
      {"text1 without a zero unit in its field", full1, false},
      {"text2 without a zero unit in its field", full2, false},
      {"text3 without a zero unit in its field", full3, false},
      {"a lone high surrogate in text1", with(4, U16(u"\xD800\0")), false},
      {"a lone low surrogate in text2", with(2084, U16(u"a\xDC00\0")), false},
      {"units after the zero are not read", with(4 + 2 * 18, U16(u"\xD800garbage")), true},
      {"padding is not read", with(4169, "\x7F"), true},
      {"trailing padding is not read", with(6250, "\x01\x02"), true},
  };
  for (const auto& c : cases) {
    auto block = hostcmd::Decode(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(block.has_value(), c.decodes) << c.what;
    // Decoded cases only need to keep the command and text1 that good carries.
    if (block && c.decodes) {
      EXPECT_EQ(block->command, 10015) << c.what;
      EXPECT_EQ(block->text1, "http://x.example/") << c.what;
    }
  }
  EXPECT_FALSE(hostcmd::Decode(nullptr, kBlockSize));
}

TEST(HostCommandBlock, FitTextCutsBetweenCodePoints) {
  struct Case {
    const char* what;
    std::string in;
    std::size_t keptBytes;
  } cases[] = {
      {"short text stays", "abc", 3},
      {"exactly full stays", std::string(1039, 'a'), 1039},
      {"one over loses the last", std::string(1040, 'a'), 1039},
      {"a pair that would end on 1040 goes whole", std::string(1038, 'a') + "😀", 1038},
      {"three-byte characters count one unit", std::string(1037, 'a') + "页页页", 1037 + 6},
      {"invalid UTF-8 gives nothing", "a\xFF", 0},
  };
  for (const auto& c : cases) {
    std::string fitted = hostcmd::FitText(c.in);
    EXPECT_EQ(fitted, c.in.substr(0, c.keptBytes)) << c.what;
    HostCommandBlock block;
    block.text1 = fitted;
    // Whatever FitText returns must be accepted by Encode.
    EXPECT_TRUE(hostcmd::Encode(block)) << c.what;
  }
}

}  // namespace
