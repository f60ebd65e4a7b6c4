// The default inspection display against a real X server (a private Xvfb):
// windows are offered when the display can be reached, and never when the
// switch is off.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "vezezevora/common/inspection_display.h"

extern char** environ;

namespace {

// An Xvfb of our own, on the first free display; ended by its pid.
class PrivateXServer {
 public:
  PrivateXServer() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    // -noreset: by default the server resets when its last client leaves, and
    // refuses connections meanwhile.
    const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(), "-nolisten", "tcp",
                          "-noreset", "-screen",   "0",        "64x64x24",  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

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
