// The grouping of display modes that the settings record keeps and the
// screen-resolution window lists.
#include "records/display_mode_groups.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Groups = std::vector<DisplayModeGroup>;

TEST(DisplayModeGroups, MergeAsTheResolutionWindowExpects) {
  // before is the list as it stood, modes is the listing as width, height and depth, and expected
  // is the list after merging.
  struct Case {
    const char* label;
    Groups before;
    std::vector<DisplayModeCandidate> modes;
    Groups expected;
  };
  // Each entry is written as {height again, width, height, depth, index}; indexes count the
  // accepted modes in the order they were listed, so in the third case 1280x800 is 0 and 1024x768
  // is 4.
  const std::vector<Case> cases = {
      {"depths of one size meet in one entry with the largest",
       {},
       {{1280, 1024, 16}, {1280, 1024, 32}, {1280, 1024, 24}},
       {{1280, {{1024, 1280, 1024, 32, 0}}}}},
      {"sizes outside 1024x768 to 1920x1080 and 15-bit depths are left out",
       {},
       {{2560, 1440, 32}, {800, 600, 32}, {1920, 1200, 32}, {1000, 768, 32}, {1024, 767, 32}, {1366, 768, 15},
        {1024, 768, 16}, {1920, 1080, 32}},
       {{1920, {{1080, 1920, 1080, 32, 1}}}, {1024, {{768, 1024, 768, 16, 0}}}}},
      {"groups by width and entries by height, largest first",
       {},
       {{1280, 800, 32}, {1600, 900, 32}, {1280, 1024, 32}, {1280, 960, 32}, {1024, 768, 32}},
       {{1600, {{900, 1600, 900, 32, 1}}},
        {1280, {{1024, 1280, 1024, 32, 2}, {960, 1280, 960, 32, 3}, {800, 1280, 800, 32, 0}}},
        {1024, {{768, 1024, 768, 32, 4}}}}},
      {"a second listing only raises depths and adds new modes after the old indexes",
       {{1280, {{1024, 1280, 1024, 16, 0}}}},
       {{1280, 1024, 32}, {1280, 1024, 24}, {1440, 900, 32}},
       {{1440, {{900, 1440, 900, 32, 1}}}, {1280, {{1024, 1280, 1024, 32, 0}}}}},
      {"nothing usable leaves the list as it was", {{1280, {{1024, 1280, 1024, 32, 0}}}}, {{640, 480, 32}},
       {{1280, {{1024, 1280, 1024, 32, 0}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The merge changes the list in place, so each case starts from its own copy of before.
    Groups groups = c.before;
    MergeDisplayModes(groups, c.modes);
    // Compares whole lists, so both the order of groups and the order of entries are checked.
    EXPECT_EQ(groups, c.expected);
  }
}

}  // namespace
