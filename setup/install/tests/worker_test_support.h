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

// Everything under folder, one a line, sorted, relative to it: files with
// their bytes (ziptest::Content) and, when modes, their permission bits;
// folders and links marked. "-" when folder does not exist.
std::string FolderListing(const std::string& folder, bool modes);

// One install's life in folder, each step checked as it goes, with the
// folder's listing after it: installed; an install over it that fails late
// (a desktop entry that cannot be made) and is taken back; the install over
// it; an update's swap that fails midway and is put back; the swap; the
// removal by `uninstall`. Two such walks end alike step by step wherever
// the folder lies.
std::vector<std::pair<std::string, std::string>> WalkInstallLife(const std::string& folder, bool modes);

}  // namespace install::testing
