// The dummy Xorg of the display-mode tests; see dummy_x_server.h.
#include "platform/desktop/tests/dummy_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "testing/test_env.h"

// The spawned server gets this process's own environment through this.
extern char** environ;

namespace desktop::testing {
namespace {

// Tried first, with the wrapper below as the fallback when this path is not executable.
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

}  // namespace

// Any non-empty CI value forces a failure over a skip; outside CI only root with an executable
// wrapper does.
bool DummyXServerMustRun() {
  const char* ci = std::getenv("CI");
  if (ci && *ci) return true;
  return geteuid() == 0 && access(kXorgWrapper, X_OK) == 0;
}

std::string DummyXServer::Start() {
  if (geteuid() != 0) return "Xorg with the dummy driver needs root";
  // If neither path is executable, the next check reports Xorg as missing.
  const char* program = access(kXorg, X_OK) == 0 ? kXorg : kXorgWrapper;
  if (access(program, X_OK) != 0) return "Xorg is not installed (xserver-xorg-core)";
  if (access(kDummyDriver, R_OK) != 0) return "the dummy video driver is not installed (xserver-xorg-video-dummy)";
  folder_ = testenv::MakeTempDir("xorg");
  const std::string config = folder_ + "/xorg.conf";
  testenv::WriteFile(config, kConfig);
  // An empty folder in place of the system's configuration snippets.
  const std::string snippets = folder_ + "/xorg.conf.d";
  // Passing this empty folder as -configdir keeps the system's snippets from being merged with
  // kConfig.
  std::filesystem::create_directory(snippets);
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  // The server picks a free display number and writes it to the pipe.
  const std::string fd = std::to_string(fds[1]);
  const std::string log = folder_ + "/Xorg.log";
  std::vector<std::string> args = {program, "-displayfd", fd, "-config", config, "-configdir", snippets,
                                   "-noreset", "-logfile", log, "-nolisten", "tcp", "-novtswitch", "-sharevts"};
  std::vector<char*> argv;
  // The pointers point into args, which must outlive the posix_spawn call.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string out = folder_ + "/Xorg.out";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Stderr shares Xorg.out with stdout, so startup messages of both land in one file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, read() returns 0 once the server exits, since then no
  // writer is left.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    pid_ = -1;
    return "Xorg could not be started";
  }
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The display number is complete only at its newline; polling in 200 ms slices bounds the whole
  // wait to about 30 seconds.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fds[0], POLLIN, 0};
    // Both a timeout (0) and an error such as an interrupted poll (-1) just try again.
    if (poll(&wait, 1, 200) <= 0) continue;
    char buffer[32];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;  // the server ended
    number.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  // With no newline, the server is ended and the first 2000 characters of its output and 4000 of
  // its log explain why.
  if (number.find('\n') == std::string::npos) {
    Stop();
    return "Xorg did not start: " + testenv::ReadFile(out).substr(0, 2000) + testenv::ReadFile(log).substr(0, 4000);
  }
  // For example, "7\n" read from the pipe gives ":7".
  display_ = ":" + number.substr(0, number.find('\n'));
  return {};
}

void DummyXServer::Stop() {
  // A pid of -1 marks no running server, so a second Stop, or the destructor's, does nothing.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting reaps the child, so the next test cannot meet a server still shutting down.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void OnDummyXServer::SetUp() {
  const std::string why = server_.Start();
  if (!why.empty()) {
    // FAIL() returns from SetUp, so the skip is reached only when the server need not run.
    if (DummyXServerMustRun()) FAIL() << "the dummy X server must run here (CI, or root with Xorg): " << why;
    GTEST_SKIP() << why;
  }
  setenv("DISPLAY", server_.Display().c_str(), 1);
}

void OnTestDisplay::SetUp() {
  const char* display = std::getenv("DISPLAY");
  // Only a set, non-empty DISPLAY passes; whether a server answers on it is left to the tests.
  ASSERT_TRUE(display && *display) << "no X display: these tests need one (start Xvfb, as .ci/lib.sh "
                                      "brelo_start_xvfb does, and export DISPLAY)";
}

}  // namespace desktop::testing
