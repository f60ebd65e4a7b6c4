// An Xorg with the dummy video driver (no hardware; root) that a test starts
// and ends itself, on a display number the server picks. Its screen offers
// 2560x1440, 1920x1080, 1680x1050, 1366x768 (the size it starts with),
// 1280x1024, 1280x720, 1024x768 and 800x600 at depth 24, sizes inside and
// outside the bounds the settings record keeps. Also the fixtures of tests
// on it and on the test run's own display.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

namespace desktop::testing {

// Where CI is set, or as root with Xorg installed, a test that cannot start
// the server fails instead of skipping, so the CI machine cannot silently
// skip it.
bool DummyXServerMustRun();

// An Xorg of this test, ended by its pid.
class DummyXServer {
 public:
  ~DummyXServer() { Stop(); }

  // "" when the server answers on Display(), else why not.
  std::string Start();
  void Stop();

  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string folder_;
  std::string display_;
};

// A test on the dummy Xorg: DISPLAY points at it for the test's length.
class OnDummyXServer : public ::testing::Test {
 protected:
  void SetUp() override;
  DummyXServer server_;
};

// A test on the display the test run was given (Xvfb in CI).
class OnTestDisplay : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace desktop::testing
