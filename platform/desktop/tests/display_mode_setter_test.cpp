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
#include "userdata/system_setting.h"

extern char** environ;

namespace {

constexpr char kXorg[] = "/usr/lib/xorg/Xorg";
constexpr char kXorgWrapper[] = "/usr/bin/Xorg";
constexpr char kDummyDriver[] = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

// Monitor limits wide enough for every mode below; the sizes outside
// 1024..1920 x 768..1080 must never reach the settings record.
constexpr char kConfig[] = R"(Section "Monitor"
  Identifier "Monitor0"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "2560x1440" 241.50 2560 2608 2640 2720 1440 1443 1448 1481 +hsync -vsync
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1680x1050" 146.25 1680 1784 1960 2240 1050 1053 1059 1089 -hsync +vsync
  Modeline "1366x768" 85.50 1366 1436 1579 1792 768 771 774 798 +hsync +vsync
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Device"
  Identifier "Card0"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Screen"
  Identifier "Screen0"
  Device "Card0"
  Monitor "Monitor0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1366x768" "2560x1440" "1920x1080" "1680x1050" "1280x1024" "1280x720" "1024x768" "800x600"
    Virtual 2560 1440
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
)";

bool MustRun() {
  const char* ci = std::getenv("CI");
  if (ci && *ci) return true;
  return geteuid() == 0 && access(kXorgWrapper, X_OK) == 0;
}

// An Xorg of this test, ended by its pid.
class DummyXServer {
 public:
  ~DummyXServer() { Stop(); }

  // "" when the server answers on display_, else why not.
  std::string Start() {
    if (geteuid() != 0) return "Xorg with the dummy driver needs root";
    const char* program = access(kXorg, X_OK) == 0 ? kXorg : kXorgWrapper;
    if (access(program, X_OK) != 0) return "Xorg is not installed (xserver-xorg-core)";
    if (access(kDummyDriver, R_OK) != 0) return "the dummy video driver is not installed (xserver-xorg-video-dummy)";
    folder_ = testenv::MakeTempDir("xorg");
    const std::string config = folder_ + "/xorg.conf";
    testenv::WriteFile(config, kConfig);
    // An empty folder in place of the system's configuration snippets.
    const std::string snippets = folder_ + "/xorg.conf.d";
    std::filesystem::create_directory(snippets);
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    // The server picks a free display number and writes it to the pipe.
    const std::string fd = std::to_string(fds[1]);
    const std::string log = folder_ + "/Xorg.log";
    std::vector<std::string> args = {program, "-displayfd", fd, "-config", config, "-configdir", snippets,
                                     "-noreset", "-logfile", log, "-nolisten", "tcp", "-novtswitch", "-sharevts"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string out = folder_ + "/Xorg.out";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      pid_ = -1;
      return "Xorg could not be started";
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd wait{fds[0], POLLIN, 0};
      if (poll(&wait, 1, 200) <= 0) continue;
      char buffer[32];
      const ssize_t got = read(fds[0], buffer, sizeof buffer);
      if (got <= 0) break;  // the server ended
      number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      Stop();
      return "Xorg did not start: " + testenv::ReadFile(out).substr(0, 2000) + testenv::ReadFile(log).substr(0, 4000);
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    return {};
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::string display_;
};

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

class DisplayModeSetterOnXorg : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = server_.Start();
    if (!why.empty()) {
      if (MustRun()) FAIL() << "the dummy X server must run here (CI, or root with Xorg): " << why;
      GTEST_SKIP() << why;
    }
    setenv("DISPLAY", server_.Display().c_str(), 1);
    if (system("command -v xrandr >/dev/null 2>&1") != 0) {
      if (MustRun()) FAIL() << "xrandr is not installed (x11-xserver-utils)";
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

  DummyXServer server_;
};

TEST_F(DisplayModeSetterOnXorg, TheListingMatchesXrandrAndTheRecordKeepsOnlyTheBounds) {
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

  // The settings record over the same server: the five sizes, none of the
  // sizes outside the bounds the server also offers.
  SystemSettingInfo info;
  info.EnumDisplayModes();
  std::vector<Size> recorded;
  for (const DisplayModeGroup& group : info.displayModes)
    for (const DisplayModeEntry& entry : group.entries) recorded.push_back({entry.width, entry.height});
  EXPECT_EQ(recorded.size(), theirs.size());
  for (Size outside : {Size{2560, 1440}, Size{1280, 720}, Size{800, 600}})
    EXPECT_EQ(std::find(recorded.begin(), recorded.end(), outside), recorded.end()) << outside;
  for (Size inside : theirs) EXPECT_NE(std::find(recorded.begin(), recorded.end(), inside), recorded.end()) << inside;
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
