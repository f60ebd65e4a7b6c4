// The display modes read from a real X server (Xvfb in CI, started with one
// 1920x1080 screen of depth 24): the screen's size and its one mode; and the
// answer without a display.
#include "platform/desktop/display_modes.h"
#include "platform/desktop/tests/dummy_x_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace {

using DisplayModesOnX = desktop::testing::OnTestDisplay;

TEST_F(DisplayModesOnX, TheScreenSizeIsAmongItsModesWithTheDepthsPixelSize) {
  desktop::DisplayModeList list;
  std::string error;
  ASSERT_TRUE(desktop::ListDisplayModes(list, &error)) << error;
  EXPECT_GT(list.screenWidth, 0);
  EXPECT_GT(list.screenHeight, 0);
  ASSERT_FALSE(list.modes.empty());
  const desktop::DisplayMode current{list.screenWidth, list.screenHeight, list.modes.front().bitsPerPixel};
  EXPECT_NE(std::find(list.modes.begin(), list.modes.end(), current), list.modes.end());
  for (const desktop::DisplayMode& mode : list.modes) {
    EXPECT_GT(mode.width, 0);
    EXPECT_GT(mode.height, 0);
    // Depth 24 is stored in 32-bit pixels; every mode shares the screen's depth.
    EXPECT_TRUE(mode.bitsPerPixel == 32 || mode.bitsPerPixel == 16 || mode.bitsPerPixel == 8) << mode.bitsPerPixel;
    EXPECT_EQ(mode.bitsPerPixel, list.modes.front().bitsPerPixel);
  }
}

TEST(DisplayModes, WithoutADisplayTheListIsEmptyWithAReason) {
  const std::string names[] = {"", ":4093"};  // unset, and a display no server answers
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    if (name.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", name.c_str(), 1);
    }
    desktop::DisplayModeList list;
    list.screenWidth = 5;
    std::string error;
    EXPECT_FALSE(desktop::ListDisplayModes(list, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(list.screenWidth, 0);
    EXPECT_TRUE(list.modes.empty());
  }
}

}  // namespace
