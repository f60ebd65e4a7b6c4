// Display modes on a real X server with XRandR modes: each test starts its
// own Xorg with the dummy video driver (no hardware; root) on a display
// number the server picks, from a config that offers sizes inside and
// outside the bounds the settings record keeps. Checked: the listing
// against the xrandr program's, switching to 1920x1080 and back (the
// screen's size read back through XRandR and xrandr), and the refusals.
//
// Without root, Xorg or the dummy driver the tests are skipped with the
// reason; where CI is set, or as root with Xorg installed, they fail
// instead, so the CI machine cannot silently skip them.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/display_mode_setter.h"
#include "platform/desktop/display_modes.h"
#include "testing/test_env.h"
#include "platform/desktop/tests/dummy_x_server.h"

namespace {

using desktop::testing::DummyXServerMustRun;

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << "x" << size.height; }

// xrandr's answer about the primary output (else the first connected):
// its distinct mode sizes in order, and the screen's current size.
struct XrandrView {
  std::vector<Size> modes;
  Size screen;
};

std::optional<XrandrView> RunXrandr() {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("xrandr --query 2>&1", "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, got);
  XrandrView view;
  std::istringstream lines(text);
  std::string line;
  enum { kBefore, kPrimary, kFirst, kAfter } state = kBefore;
  std::vector<Size> first;
  while (std::getline(lines, line)) {
    if (line.rfind("Screen ", 0) == 0) {
      const size_t at = line.find("current ");
      if (at != std::string::npos) sscanf(line.c_str() + at, "current %d x %d", &view.screen.width, &view.screen.height);
      continue;
    }
    if (!line.empty() && line[0] != ' ') {
      const bool connected = line.find(" connected") != std::string::npos;
      const bool primary = line.find(" connected primary") != std::string::npos;
      if (primary) {
        state = kPrimary;
      } else if (connected && state == kBefore && first.empty()) {
        state = kFirst;
      } else if (state != kBefore) {
        state = kAfter;
      }
      continue;
    }
    if (state != kPrimary && state != kFirst) continue;
    Size size;
    if (sscanf(line.c_str(), " %dx%d", &size.width, &size.height) != 2) continue;
    std::vector<Size>& into = state == kPrimary ? view.modes : first;
    if (std::find(into.begin(), into.end(), size) == into.end()) into.push_back(size);
  }
  if (view.modes.empty()) view.modes = first;
  if (view.screen.width == 0) return std::nullopt;
  return view;
}

bool InBounds(const Size& size) {
  return size.width >= 1024 && size.width <= 1920 && size.height >= 768 && size.height <= 1080;
}

class DisplayModeSetterOnXorg : public desktop::testing::OnDummyXServer {
 protected:
  void SetUp() override {
    OnDummyXServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (system("command -v xrandr >/dev/null 2>&1") != 0) {
      if (DummyXServerMustRun()) FAIL() << "xrandr is not installed (x11-xserver-utils)";
      GTEST_SKIP() << "xrandr is not installed (x11-xserver-utils)";
    }
  }

  // The screen as XRandR reports it on a connection of its own: the
  // primary output's CRTC size, then the root window's.
  static std::pair<Size, Size> QueryScreen() {
    desktop::DisplayModeList list;
    EXPECT_TRUE(desktop::ListDisplayModes(list));
    Size root;
    if (::Display* display = XOpenDisplay(nullptr)) {
      root = {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
      XCloseDisplay(display);
    }
    return {{list.screenWidth, list.screenHeight}, root};
  }
};

TEST_F(DisplayModeSetterOnXorg, TheListingMatchesXrandr) {
  desktop::DisplayModeList list;
  std::string error;
  ASSERT_TRUE(desktop::ListDisplayModes(list, &error)) << error;
  std::optional<XrandrView> xrandr = RunXrandr();
  ASSERT_TRUE(xrandr.has_value());
  EXPECT_EQ((Size{list.screenWidth, list.screenHeight}), (Size{1366, 768}));
  EXPECT_EQ(xrandr->screen, (Size{1366, 768}));

  std::vector<Size> ours;
  for (const desktop::DisplayMode& mode : list.modes) {
    const Size size{mode.width, mode.height};
    if (std::find(ours.begin(), ours.end(), size) == ours.end()) ours.push_back(size);
    EXPECT_EQ(mode.bitsPerPixel, 32);  // depth 24
  }
  std::vector<Size> theirs = xrandr->modes;
  std::erase_if(ours, [](const Size& s) { return !InBounds(s); });
  std::erase_if(theirs, [](const Size& s) { return !InBounds(s); });
  EXPECT_EQ(ours, theirs);
  for (Size wanted : {Size{1920, 1080}, Size{1680, 1050}, Size{1366, 768}, Size{1280, 1024}, Size{1024, 768}})
    EXPECT_NE(std::find(ours.begin(), ours.end(), wanted), ours.end()) << wanted;

}

TEST_F(DisplayModeSetterOnXorg, SwitchingTo1920x1080GrowsTheScreenAndSwitchingBackRestoresIt) {
  desktop::DisplayModeSetter& setter = desktop::SystemDisplayModeSetter();
  std::string error;
  ASSERT_TRUE(setter.SetMode(1920, 1080, 32, &error)) << error;
  auto [crtc, root] = QueryScreen();
  EXPECT_EQ(crtc, (Size{1920, 1080}));
  EXPECT_EQ(root, (Size{1920, 1080}));
  std::optional<XrandrView> xrandr = RunXrandr();
  ASSERT_TRUE(xrandr.has_value());
  EXPECT_EQ(xrandr->screen, (Size{1920, 1080}));

  // The size in force again: nothing to do, and a success.
  EXPECT_TRUE(setter.SetMode(1920, 1080, 32, &error)) << error;

  // Down again, and to a size the screen had not had yet.
  for (Size size : {Size{1366, 768}, Size{1024, 768}, Size{1280, 1024}}) {
    ASSERT_TRUE(setter.SetMode(size.width, size.height, 16, &error)) << size << ": " << error;
    auto [nowCrtc, nowRoot] = QueryScreen();
    EXPECT_EQ(nowCrtc, size);
    EXPECT_EQ(nowRoot, size);
  }
  // The depth stays the screen's whatever was asked.
  desktop::DisplayModeList list;
  ASSERT_TRUE(desktop::ListDisplayModes(list));
  EXPECT_EQ(list.modes.front().bitsPerPixel, 32);
}

TEST_F(DisplayModeSetterOnXorg, ASizeTheOutputLacksIsRefusedAndTheScreenStays) {
  desktop::DisplayModeSetter& setter = desktop::SystemDisplayModeSetter();
  for (Size size : {Size{1440, 990}, Size{0, 768}, Size{-1366, -768}}) {
    std::string error;
    EXPECT_FALSE(setter.SetMode(size.width, size.height, 32, &error)) << size;
    EXPECT_FALSE(error.empty()) << size;
    auto [crtc, root] = QueryScreen();
    EXPECT_EQ(crtc, (Size{1366, 768})) << size;
    EXPECT_EQ(root, (Size{1366, 768})) << size;
  }
}

TEST(DisplayModeSetter, WithoutADisplayItFailsWithAReason) {
  const std::string names[] = {"", ":4093"};  // unset, and a display no server answers
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    if (name.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", name.c_str(), 1);
    }
    std::string error;
    EXPECT_FALSE(desktop::SystemDisplayModeSetter().SetMode(1920, 1080, 32, &error));
    EXPECT_NE(error.find("display"), std::string::npos) << error;
  }
}

}  // namespace
