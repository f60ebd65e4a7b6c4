// The readers of the update description and the file list, and the version
// comparison that decides between no, an optional and a forced update.
#include "setup/update/update_check.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace update {
namespace {

// The cases below expect these three attribute values back exactly as written, so UpdateType stays
// the text "1" rather than a number.
constexpr char kHeader[] = R"(<Header Version="2.1.0.5" LowestVersion="2.0.0.0" UpdateType="1"/>)";
constexpr char kPack[] = R"(<SetupPackURL URL="http://h/p.bin" Size="1234"/>)";
// Only Describe children become lines: the Note between them is skipped, so DescribeList reads
// {"一", "two"} in document order, with the non-ASCII value returned byte for byte.
constexpr char kDescribe[] =
    R"(<UpdateDescribeList><Describe Value="一"/><Note Value="not a line"/><Describe Value="two"/>)"
    R"(</UpdateDescribeList>)";

// One input and every field ParseUpdateDescription is expected to leave in a fresh sUpdateInfo. On
// a failed read this includes the fields already filled before the read stopped.
struct DescriptionCase {
  const char* what;
  std::string text;
  int result;
  std::string version;
  std::string lowest;
  std::string type;
  std::string url;
  std::int32_t size;
  std::vector<std::string> lines;
  // The Cmd of each Operate under EndHandle, in document order; other EndHandle children such as
  // Skip add nothing.
  std::vector<std::string> operateCmds;
};

// The root's name is a parameter because the reader does not check it, as the "any root name" case
// shows.
std::string Doc(const std::string& children, const std::string& root = "UpdateInfo") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + root + ">" + children + "</" + root + ">";
}

// The reader takes only direct children of the root and, for each name, the first one. It looks up
// Header, then SetupPackURL, then UpdateDescribeList, whatever their document order. It stops with
// 0 at the first one missing, so fields read before that stay filled: a missing SetupPackURL keeps
// the Header values but leaves URL and size empty.
TEST(ParseUpdateDescription, ReadsTheChildrenByNameAndFailsWithoutARequiredOne) {
  const std::string all = std::string(kHeader) + kPack + kDescribe;
  const std::vector<std::string> lines = {"一", "two"};
  const DescriptionCase cases[] = {
      {"all three, no EndHandle", Doc(all), 1, "2.1.0.5", "2.0.0.0", "1", "http://h/p.bin", 1234, lines, {}},
      {"any root name, children in any order",
       Doc(std::string(kDescribe) +
               R"(<EndHandle><Operate Cmd="run" Param1="a"/><Skip/><Operate Cmd="del"/></EndHandle>)" + kPack +
               kHeader,
           "Whatever"),
       1, "2.1.0.5", "2.0.0.0", "1", "http://h/p.bin", 1234, lines, {"run", "del"}},
      {"only the first of a name counts",
       Doc(all + R"(<Header Version="9.9.9.9"/><UpdateDescribeList><Describe Value="late"/></UpdateDescribeList>)"),
       1, "2.1.0.5", "2.0.0.0", "1", "http://h/p.bin", 1234, lines, {}},
      {"attributes missing read as empty",
       Doc("<Header/><SetupPackURL/><UpdateDescribeList><Describe/></UpdateDescribeList>"), 1, "", "", "", "", 0, {""},
       {}},
      {"no Header", Doc(std::string(kPack) + kDescribe), 0, "", "", "", "", 0, {}, {}},
      {"Header below another element", Doc("<Wrap>" + std::string(kHeader) + "</Wrap>" + kPack + kDescribe), 0, "", "",
       "", "", 0, {}, {}},
      {"no SetupPackURL: the Header stays read", Doc(std::string(kHeader) + kDescribe), 0, "2.1.0.5", "2.0.0.0", "1",
       "", 0, {}, {}},
      {"no UpdateDescribeList", Doc(std::string(kHeader) + kPack), 0, "2.1.0.5", "2.0.0.0", "1", "http://h/p.bin", 1234,
       {}, {}},
      {"not well-formed", "<UpdateInfo>" + all, 0, "", "", "", "", 0, {}, {}},
      {"no element at all", "Version=2.1.0.5", 0, "", "", "", "", 0, {}, {}},
      {"empty", "", 0, "", "", "", "", 0, {}, {}},
  };
  // A fresh info per case keeps fields left by one partial read from showing up in the next case.
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    sUpdateInfo info;
    EXPECT_EQ(ParseUpdateDescription(c.text, info), c.result);
    EXPECT_EQ(info.Version, c.version);
    EXPECT_EQ(info.LowestVersion, c.lowest);
    EXPECT_EQ(info.UpdateType, c.type);
    EXPECT_EQ(info.SetupPackURL, c.url);
    EXPECT_EQ(info.SetupPackSize, c.size);
    EXPECT_EQ(info.DescribeList, c.lines);
    std::vector<std::string> cmds;
    // Only Cmd is compared here; the parameters are checked by the next test.
    for (const sUpdateOperate& op : info.OperateList) cmds.push_back(op.Cmd);
    EXPECT_EQ(cmds, c.operateCmds);
  }
}

// The same info is read twice. Two lines and one Operate afterwards, not four and two, show that
// each read replaces the lists rather than appending to them.
TEST(ParseUpdateDescription, KeepsEveryOperateParameterAndDoesNotRepeatLinesWhenReadAgain) {
  const std::string text = Doc(std::string(kHeader) + kPack + kDescribe +
                               R"(<EndHandle><Operate Cmd="c" Param1="1" Param2="二" Param3="3"/></EndHandle>)");
  sUpdateInfo info;
  ASSERT_EQ(ParseUpdateDescription(text, info), 1);
  ASSERT_EQ(ParseUpdateDescription(text, info), 1);
  EXPECT_EQ(info.DescribeList, (std::vector<std::string>{"一", "two"}));
  ASSERT_EQ(info.OperateList.size(), 1u);
  EXPECT_EQ(info.OperateList[0].Param1, "1");
  EXPECT_EQ(info.OperateList[0].Param2, "二");
  EXPECT_EQ(info.OperateList[0].Param3, "3");
}

// A size is a positive whole number or unknown (0): a list that leaves
// sizes out, or states them in a way that is no size, must not make every
// download too long for its bound. Beyond int's range it is clamped.
TEST(UpdateDocumentSizes, APositiveWholeNumberOrUnknown) {
  // Each text is tried both as the SetupPackURL Size and as a File Size, and both readers must
  // agree. For example, "2147483648" is one above INT32_MAX and clamps to it, while "-3" is
  // unknown (0). Surrounding whitespace is accepted, but "12 34" is refused as a whole.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"42", 42},
      {"  \t42", 42},
      {"42 ", 42},
      {"+7", 7},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"99999999999999999999999", INT32_MAX},
      {"18446744073709551617", INT32_MAX},  // 2^64 + 1: must not wrap to 1
      // Unknown: none, zero, negative or not a whole number.
      {nullptr, 0},
      {"", 0},
      {"0", 0},
      {"-3", 0},
      {"-2147483648", 0},
      {"-99999999999999999999999", 0},
      {"12abc", 0},
      {"12 34", 0},
      {"1.5e3", 0},
      {"1,024", 0},
      {"abc", 0},
      {"-", 0},
      {"+ 5", 0},
      {"0x1F", 0},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text ? text : "(no attribute)");
    // A null text leaves the Size attribute out entirely instead of giving it an empty value.
    const std::string attribute = text ? " Size=\"" + std::string(text) + "\"" : "";
    sUpdateInfo info;
    // The 99 set beforehand shows that an unknown size is written as 0 rather than left untouched.
    info.SetupPackSize = 99;
    const std::string pack = "<SetupPackURL URL=\"u\"" + attribute + "/>";
    ASSERT_EQ(ParseUpdateDescription(Doc(kHeader + pack + kDescribe), info), 1);
    EXPECT_EQ(info.SetupPackSize, expected);
    std::vector<sUpdateFileItem> items;
    std::int64_t total = 0;
    const std::string list = "<FileList><File MD5=\"m\"" + attribute + "/></FileList>";
    // The item is kept because it has an MD5. Since total starts at 0, it must equal that one
    // item's size afterwards.
    ASSERT_EQ(ParseFileList(list, items, total), 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Size, expected);
    EXPECT_EQ(total, expected);
  }
}

// The total is what the known sizes add up to: an unknown or negative one
// takes nothing off it.
TEST(UpdateDocumentSizes, TheTotalAddsTheKnownSizesOnly) {
  // The two INT32_MAX sizes add up to 4294967294, which only fits because the total is int64. The
  // negative, missing and zero sizes each read as 0 and add nothing.
  const std::string list = R"(<FileList><File MD5="a" Size="2147483647"/><File MD5="b" Size="-2147483648"/>)"
                           R"(<File MD5="c"/><File MD5="d" Size="0"/><File MD5="e" Size="2147483647"/></FileList>)";
  std::vector<sUpdateFileItem> items;
  std::int64_t total = 0;
  ASSERT_EQ(ParseFileList(list, items, total), 1);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(total, 2 * std::int64_t{INT32_MAX}) << "no overflow, nothing subtracted";
}

struct FileListCase {
  const char* what;
  std::string text;
  int result;
  std::vector<std::string> names;  // FullPathName of each item, in order
  std::int64_t total;              // after starting from 100
};

// In the first case the total traces as 100 + 20 + 5 = 125: both 1000-byte Files are dropped, one
// for having no MD5 and one for an empty MD5, and the Dir is skipped. The root must be named
// exactly FileList, case included, and a File counts only as a direct child of it.
TEST(ParseFileList, ReadsFileChildrenInOrderAndDropsThoseWithoutAnMd5) {
  const FileListCase cases[] = {
      {"order kept, others skipped, no MD5 dropped",
       R"(<FileList><File FullPathName="Brelo\b.dll" MD5="bb" DownUrl="u2" Size="20"/><Dir Name="x"/>)"
       R"(<File FullPathName="Brelo\nomd5" DownUrl="u" Size="1000"/>)"
       R"(<File FullPathName="Brelo\emptymd5" MD5="" Size="1000"/>)"
       R"(<File FullPathName="Brelo\a.exe" MD5="aa" Size="5"/></FileList>)",
       1,
       {"Brelo\\b.dll", "Brelo\\a.exe"},
       125},
      {"an empty list", "<FileList/>", 1, {}, 100},
      {"File deeper than a child", R"(<FileList><Dir><File MD5="aa" Size="5"/></Dir></FileList>)", 1, {}, 100},
      {"another root", R"(<Files><File FullPathName="a" MD5="aa" Size="5"/></Files>)", 0, {}, 100},
      {"the root's name in another case", R"(<filelist><File FullPathName="a" MD5="aa" Size="5"/></filelist>)", 0, {},
       100},
      {"not well-formed", R"(<FileList><File FullPathName="a" MD5="aa" Size="5"></FileList>)", 0, {}, 100},
      {"empty", "", 0, {}, 100},
  };
  for (const FileListCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<sUpdateFileItem> items;
    // Starting from 100 rather than 0 shows that the reader adds to the total instead of resetting
    // it, and that a failed read leaves it unchanged.
    std::int64_t total = 100;
    EXPECT_EQ(ParseFileList(c.text, items, total), c.result);
    std::vector<std::string> names;
    for (const sUpdateFileItem& item : items) names.push_back(item.FullPathName);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(total, c.total);
  }
}

// Items are appended after the existing one, an item without an address or name is kept, the &amp;
// in DownUrl comes back decoded as &, and a missing Size reads as 0.
TEST(ParseFileList, KeepsAnItemWithoutAddressOrNameAndAppendsToTheList) {
  std::vector<sUpdateFileItem> items(1);
  items[0].FullPathName = "earlier";
  std::int64_t total = 0;
  const std::string list = R"(<FileList><File MD5="0123456789abcdef0123456789ABCDEF" Size="7"/>)"
                           R"(<File FullPathName="Brelo\配置\address.db" MD5="m" DownUrl="http://h/f?a=1&amp;b=2"/>)"
                           R"(</FileList>)";
  ASSERT_EQ(ParseFileList(list, items, total), 1);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].FullPathName, "earlier");
  EXPECT_EQ(items[1].FullPathName, "");
  EXPECT_EQ(items[1].DownUrl, "");
  EXPECT_EQ(items[1].MD5, "0123456789abcdef0123456789ABCDEF");
  EXPECT_EQ(items[1].Size, 7);
  EXPECT_EQ(items[2].FullPathName, "Brelo\\配置\\address.db");
  EXPECT_EQ(items[2].DownUrl, "http://h/f?a=1&b=2");
  EXPECT_EQ(items[2].Size, 0);
  // 7 is the first new item's size alone: the earlier item is not counted, and the second new item
  // has no size.
  EXPECT_EQ(total, 7);
}

// Reading stops at the first part that does not match, and the parts after it stay 0. For example,
// "2.1.x.5" gives {2,1,0,0}. "2 .1" gives {2,0,0,0} because whitespace is skipped only before a
// number, not before a dot. Trailing text after the fourth part is ignored, and out-of-range parts
// clamp to INT_MAX or INT_MIN.
TEST(ParseVersion, ReadsAsPercentDFourTimesWithUnreadPartsZeroAndHugePartsClamped) {
  const std::pair<const char*, std::array<int, 4>> cases[] = {
      {"2.1.0.5", {2, 1, 0, 5}},
      {"1.10.0.0", {1, 10, 0, 0}},
      {"2.1", {2, 1, 0, 0}},
      {"7", {7, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"v2.1.0.5", {0, 0, 0, 0}},
      {".2.1", {0, 0, 0, 0}},
      {"2.1.x.5", {2, 1, 0, 0}},
      {"2,1,0,5", {2, 0, 0, 0}},
      {" 2. 1.+0.-5", {2, 1, 0, -5}},
      {"2 .1", {2, 0, 0, 0}},
      {"2.1.0.5 ", {2, 1, 0, 5}},
      {"2.1.0.5.9", {2, 1, 0, 5}},
      {"2.1.0.5abc", {2, 1, 0, 5}},
      {"99999999999999999999.1", {INT_MAX, 1, 0, 0}},
      {"18446744073709551617.2", {INT_MAX, 2, 0, 0}},
      {"1.-99999999999999999999", {1, INT_MIN, 0, 0}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseVersion(text), expected) << '"' << text << '"';
  }
}

TEST(CompareVersions, ForcedBelowLowestOptionalBelowVersionElseNone) {
  struct Case {
    const char* installed;
    const char* version;
    const char* lowest;
    int expected;
  };
  const Case cases[] = {
      {"2.0.0.9", "2.0.1.0", "2.0.0.0", kOptionalUpdate},
      {"2.0.0.9", "2.0.1.0", "2.0.1.0", kForcedUpdate},
      {"2.0.1.0", "2.0.1.0", "2.0.1.0", kNoUpdate},
      {"2.0.1.1", "2.0.1.0", "9.0.0.0", kNoUpdate},
      {"3.0.0.0", "2.9.9.9", "3.0.0.1", kNoUpdate},
      {"1.9.0.0", "1.10.0.0", "0.0.0.0", kOptionalUpdate},
      {"1.10.0.0", "1.9.0.0", "1.9.0.0", kNoUpdate},
      {"2.1", "2.1.0.0", "2.1.0.0", kNoUpdate},
      {"2.1", "2.1.0.1", "2.0", kOptionalUpdate},
      {"2.1.0.5 ", "2.1.0.5", "2.1.0.5", kNoUpdate},
      {"2.1.0.5 ", "2.1.0.6", "2.0.0.0", kOptionalUpdate},
      {"junk", "2.0.0.0", "1.0.0.0", kForcedUpdate},
      {"2.0.0.0", "junk", "junk", kNoUpdate},
      {"", "2.0.1.0", "2.0.1.0", kNoUpdate},
      {"99999999999.0.0.0", "2.0.0.0", "2.0.0.0", kNoUpdate},
      {"2147483647.0.0.0", "99999999999", "99999999999", kNoUpdate},
      {"2.0.0.0", "99999999999", "3", kForcedUpdate},
      {"-99999999999", "0.0.0.0", "-1", kForcedUpdate},
  };
  for (const Case& c : cases) {
    // A fresh info per case, with only the two versions the comparison reads filled in.
    sUpdateInfo info;
    info.Version = c.version;
    info.LowestVersion = c.lowest;
    EXPECT_EQ(CompareVersions(info, c.installed), c.expected)
        << "installed " << c.installed << ", Version " << c.version << ", LowestVersion " << c.lowest;
  }
}

}  // namespace
}  // namespace update
