// The default inspection display against a real X server (a private Xvfb):
// windows are offered when the display can be reached, and never when the
// switch is off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "vezezevora/common/inspection_display.h"
#include "vezezevora/tests/private_x_server.h"

namespace {

using marksight_test::PrivateXServer;

TEST(InspectionWindowsAvailable, FollowsTheDisplayAndTheSwitch) {
  PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no X server could be started";
  setenv("DISPLAY", server.display().c_str(), 1);
  unsetenv("MARKSIGHT_INSPECTION");
  EXPECT_TRUE(InspectionWindowsAvailable()) << "display " << server.display();
  setenv("MARKSIGHT_INSPECTION", "off", 1);
  EXPECT_FALSE(InspectionWindowsAvailable());
  setenv("MARKSIGHT_INSPECTION", "on", 1);
  EXPECT_TRUE(InspectionWindowsAvailable());
}

TEST(InspectionWindowsAvailable, NoneWithoutAReachableDisplay) {
  unsetenv("MARKSIGHT_INSPECTION");
  unsetenv("DISPLAY");
  EXPECT_FALSE(InspectionWindowsAvailable());
  setenv("DISPLAY", ":9999", 1);
  EXPECT_FALSE(InspectionWindowsAvailable());
}

}  // namespace
