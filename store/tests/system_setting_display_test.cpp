// The settings record's display modes over real X servers: the test
// display (Xvfb in CI, one 1920x1080 screen of depth 24) grouped as the
// listing's modes merge, and a dummy Xorg whose screen also offers sizes
// outside the record's bounds (root; see dummy_x_server.h).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/display_modes.h"
#include "platform/desktop/tests/dummy_x_server.h"
#include "store/system_setting.h"

namespace {

using DisplayModesOnX = desktop::testing::OnTestDisplay;

TEST_F(DisplayModesOnX, TheSettingsRecordGroupsTheUsableModesAndListingTwiceAddsNothing) {
  desktop::DisplayModeList list;
  ASSERT_TRUE(desktop::ListDisplayModes(list));
  SystemSettingInfo info;
  info.EnumDisplayModes();
  EXPECT_EQ(info.screenWidth, list.screenWidth);
  EXPECT_EQ(info.screenHeight, list.screenHeight);

  std::vector<DisplayModeGroup> expected;
  std::vector<DisplayModeCandidate> modes;
  for (const desktop::DisplayMode& mode : list.modes) modes.push_back({mode.width, mode.height, mode.bitsPerPixel});
  MergeDisplayModes(expected, modes);
  EXPECT_EQ(info.displayModes, expected);
  if (list.screenWidth == 1920 && list.screenHeight == 1080 && list.modes.size() == 1) {
    // The test server's one mode.
    EXPECT_EQ(info.displayModes, (std::vector<DisplayModeGroup>{{1920, {{1080, 1920, 1080, 32, 0}}}}));
  }

  info.EnumDisplayModes();
  EXPECT_EQ(info.displayModes, expected);
}

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << "x" << size.height; }

using SystemSettingOnXorg = desktop::testing::OnDummyXServer;

TEST_F(SystemSettingOnXorg, TheRecordKeepsTheSizesWithinItsBoundsLargestFirst) {
  desktop::DisplayModeList list;
  std::string error;
  ASSERT_TRUE(desktop::ListDisplayModes(list, &error)) << error;
  std::vector<Size> offered;  // the server's sizes inside 1024..1920 x 768..1080
  for (const desktop::DisplayMode& mode : list.modes) {
    const Size size{mode.width, mode.height};
    const bool inside = size.width >= 1024 && size.width <= 1920 && size.height >= 768 && size.height <= 1080;
    if (inside && std::find(offered.begin(), offered.end(), size) == offered.end()) offered.push_back(size);
  }

  SystemSettingInfo info;
  info.EnumDisplayModes();
  EXPECT_EQ((Size{info.screenWidth, info.screenHeight}), (Size{1366, 768}));
  std::vector<Size> recorded;
  for (const DisplayModeGroup& group : info.displayModes)
    for (const DisplayModeEntry& entry : group.entries) recorded.push_back({entry.width, entry.height});
  // Widest first, and within a width the tallest first.
  EXPECT_TRUE(std::is_sorted(recorded.begin(), recorded.end(), [](const Size& a, const Size& b) {
    return a.width != b.width ? a.width > b.width : a.height > b.height;
  }));
  EXPECT_TRUE(std::is_permutation(recorded.begin(), recorded.end(), offered.begin(), offered.end()));
  for (Size outside : {Size{2560, 1440}, Size{1280, 720}, Size{800, 600}})
    EXPECT_EQ(std::find(recorded.begin(), recorded.end(), outside), recorded.end()) << outside;
  for (Size configured : {Size{1920, 1080}, Size{1680, 1050}, Size{1366, 768}, Size{1280, 1024}, Size{1024, 768}})
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), configured), recorded.end()) << configured;
}

}  // namespace
