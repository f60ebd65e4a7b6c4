// Image attribute strings and the nine-slice geometry, as tables.
#include "platform/toolkit/image_string.h"
#include "platform/toolkit/testing/print.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using toolkit::ImageDrawInfo;
using toolkit::NineSlice;
using toolkit::ParseImageString;
using toolkit::SlicePair;

// A string with no key='value' pairs is taken whole as the file name: the surrounding spaces are
// trimmed and backslashes become forward slashes. The other fields keep their defaults: no source,
// a zero corner and a full fade of 255.
TEST(ToolkitImageString, PlainNameIsTheFile) {
  auto info = ParseImageString("  App\\SysButton\\sys_close.png ");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->file, "App/SysButton/sys_close.png");
  EXPECT_FALSE(info->source);
  EXPECT_EQ(info->corner, RECT{});
  EXPECT_EQ(info->fade, 255);
}

// Every key the windows use is set in one string, trailing space included. The mask is read as
// #AARRGGBB hex into an unsigned value. Source, corner and dest are each four comma-separated
// numbers.
TEST(ToolkitImageString, ReadsEveryKeyTheWindowsUse) {
  auto info = ParseImageString(
      "file='/skin/scrollnor.png' source='0,46,15,92' corner='5,10,5,10' mask='#FFFF00FF' fade='128' "
      "hole='true' xtiled='true' ytiled='false' dest='20,12,70,62' ");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->file, "/skin/scrollnor.png");
  EXPECT_EQ(info->source, (RECT{0, 46, 15, 92}));
  EXPECT_EQ(info->corner, (RECT{5, 10, 5, 10}));
  EXPECT_EQ(info->mask, 0xFFFF00FFu);
  EXPECT_EQ(info->fade, 128);
  EXPECT_TRUE(info->hole);
  EXPECT_TRUE(info->tiledX);
  EXPECT_FALSE(info->tiledY);
  EXPECT_EQ(info->dest, (RECT{20, 12, 70, 62}));
}

// Unknown keys are skipped instead of refused, so the rest of the string still yields a result.
TEST(ToolkitImageString, IgnoresKeysImagesDoNotUse) {
  auto info = ParseImageString("file='a.png' restype='png' scale9='x'");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->file, "a.png");
}

// Each string must both fail and fill the error out-parameter, so a caller always gets a reason
// with a refusal. Fade is bounded at 255, rect keys need exactly four integers, and a string with
// pairs but no file key is refused.
TEST(ToolkitImageString, RefusesMalformedStrings) {
  const std::vector<std::string> malformed = {
      "",
      "file='a.png",                      // unterminated
      "file=a.png source='0,0,1,1'",      // unquoted
      "source='0,0,15,46'",               // no file
      "file='a.png' source='0,0,15'",     // three numbers
      "file='a.png' source='0,0,15,4x'",  // not a number
      "file='a.png' corner='1,2,3,4,5'",  // five numbers
      "file='a.png' fade='300'",          // out of range
      "file='a.png' hole='yes'",          // not a flag
      "file='a.png' mask='#GG000000'",    // not hex
      "='a.png'",                         // no key
  };
  for (const std::string& text : malformed) {
    std::string error;
    EXPECT_FALSE(ParseImageString(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// One table row. Corner insets are given as left, top, right, bottom, as the "horizontal insets
// only" row shows with {10, 0, 10, 0}. The expected pieces are listed in the order NineSlice
// returns them.
struct SliceCase {
  const char* what;
  RECT source;
  RECT corner;
  RECT dest;
  bool hole;
  std::vector<SlicePair> expected;
};

class ToolkitNineSliceTable : public ::testing::TestWithParam<SliceCase> {};

// The count is asserted first so the indexed comparisons below stay in range. Pieces come row by
// row, top to bottom, and left to right within a row.
TEST_P(ToolkitNineSliceTable, GivesThePieces) {
  const SliceCase& c = GetParam();
  std::vector<SlicePair> pieces = NineSlice(c.source, c.corner, c.dest, c.hole);
  ASSERT_EQ(pieces.size(), c.expected.size()) << c.what;
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].source, c.expected[i].source) << c.what << " piece " << i;
    EXPECT_EQ(pieces[i].dest, c.expected[i].dest) << c.what << " piece " << i;
  }
}

// gtest prints a failing parameter through this overload, so only the case's description shows.
void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.what; }

// Test names from the cases' descriptions ("a_tab_layout_shows_...").
std::string CaseName(const ::testing::TestParamInfo<SliceCase>& info) {
  // Letters and digits are kept, and each run of other characters becomes one underscore. Leading
  // separators are dropped because the name is still empty, and trailing ones are popped below.
  // For example, "no corners: one stretched piece" becomes "no_corners_one_stretched_piece", a
  // name gtest accepts.
  std::string name;
  for (const char* c = info.param.what; *c; ++c) {
    bool word = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (word)
      name.push_back(*c);
    else if (!name.empty() && name.back() != '_')
      name.push_back('_');
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolkitNineSliceTable,
    ::testing::Values(
        SliceCase{"no corners: one stretched piece", {0, 0, 10, 10}, {}, {5, 5, 45, 25}, false,
                  {{{0, 0, 10, 10}, {5, 5, 45, 25}}}},
        SliceCase{"a button sprite stretched sideways",
                  {0, 25, 50, 50},
                  {10, 10, 10, 10},
                  {0, 0, 100, 25},
                  false,
                  {{{0, 25, 10, 35}, {0, 0, 10, 10}},
                   {{10, 25, 40, 35}, {10, 0, 90, 10}},
                   {{40, 25, 50, 35}, {90, 0, 100, 10}},
                   {{0, 35, 10, 40}, {0, 10, 10, 15}},
                   {{10, 35, 40, 40}, {10, 10, 90, 15}},
                   {{40, 35, 50, 40}, {90, 10, 100, 15}},
                   {{0, 40, 10, 50}, {0, 15, 10, 25}},
                   {{10, 40, 40, 50}, {10, 15, 90, 25}},
                   {{40, 40, 50, 50}, {90, 15, 100, 25}}}},
        SliceCase{"a hole leaves the middle out",
                  {0, 0, 9, 9},
                  {3, 3, 3, 3},
                  {0, 0, 30, 30},
                  true,
                  {{{0, 0, 3, 3}, {0, 0, 3, 3}},
                   {{3, 0, 6, 3}, {3, 0, 27, 3}},
                   {{6, 0, 9, 3}, {27, 0, 30, 3}},
                   {{0, 3, 3, 6}, {0, 3, 3, 27}},
                   {{6, 3, 9, 6}, {27, 3, 30, 27}},
                   {{0, 6, 3, 9}, {0, 27, 3, 30}},
                   {{3, 6, 6, 9}, {3, 27, 27, 30}},
                   {{6, 6, 9, 9}, {27, 27, 30, 30}}}},
        SliceCase{"horizontal insets only: three pieces",
                  {0, 0, 46, 15},
                  {10, 0, 10, 0},
                  {0, 0, 60, 30},
                  false,
                  {{{0, 0, 10, 15}, {0, 0, 10, 30}},
                   {{10, 0, 36, 15}, {10, 0, 50, 30}},
                   {{36, 0, 46, 15}, {50, 0, 60, 30}}}},
        SliceCase{"corners that exactly fill the destination leave no middle",
                  {0, 0, 20, 20},
                  {5, 5, 5, 5},
                  {0, 0, 10, 10},
                  false,
                  {{{0, 0, 5, 5}, {0, 0, 5, 5}},
                   {{15, 0, 20, 5}, {5, 0, 10, 5}},
                   {{0, 15, 5, 20}, {0, 5, 5, 10}},
                   {{15, 15, 20, 20}, {5, 5, 10, 10}}}},
        SliceCase{"insets wider than the source: nothing", {0, 0, 15, 46}, {10, 0, 10, 0}, {0, 0, 100, 100}, false, {}},
        SliceCase{"insets taller than the destination: nothing", {0, 0, 15, 46}, {5, 10, 5, 10}, {0, 0, 15, 19},
                  false, {}},
        SliceCase{"negative inset: nothing", {0, 0, 10, 10}, {-1, 0, 0, 0}, {0, 0, 10, 10}, false, {}},
        SliceCase{"empty destination: nothing", {0, 0, 10, 10}, {}, {5, 5, 5, 9}, false, {}}),
    CaseName);

}  // namespace
