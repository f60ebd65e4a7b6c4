// What the worker's tests share: payloads built in the test, a fresh home
// for each test (registry, menu, desktop and autostart folders included)
// and one installation run to its end with the messages it posted.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/types.h"
#include "setup/install/install_obj.h"
#include "shell/tests/zip_test_archives.h"

namespace install::testing {

ziptest::Entry File(std::string name, std::string data, int mode = S_IFREG | 0644);
ziptest::Entry Folder(std::string name);

// The archive's bytes.
std::string Payload(const ziptest::Recipe& recipe);

// HOME and the XDG folders in a new folder of their own for each test; the
// brand record of the installer loaded.
class FreshHome : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string home_;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

struct Outcome {
  bool started = false;
  bool done = false;
  WPARAM result = 99;
  std::vector<std::pair<WPARAM, LPARAM>> progress;
  std::string failure;
};

// Installs payload into folder with a worker of its own, waiting for 2035.
Outcome Install(const std::string& payload, const std::string& folder, int desktop = 1, int autoRun = 1);

// The uninstall entry's key for the loaded brand.
std::string UninstallKey();

// The file's permission bits, setuid, setgid and sticky included; -1 when missing.
int ModeOf(const std::string& path);

// Files and folders directly in folder; empty when it does not exist.
std::vector<std::string> Names(const std::string& folder);

}  // namespace install::testing
