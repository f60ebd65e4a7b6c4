// Gives the test process a private HOME/XDG tree before any test runs and
// removes it afterwards. Child processes started by tests inherit it, so a
// peer process shares the runtime folder (and so the windows) of its test.
// ctest runs one case a process; run whole or shuffled, each later case
// gets a tree of its own and the environment the first case started with,
// so no case sees what an earlier one wrote or set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <signal.h>
#include <unistd.h>

#include "testing/child_processes.h"
#include "testing/private_tree.h"
#include "testing/test_env.h"

namespace {

// Tests that take input on the display may each be given a display of their
// own by ctest (resource "x_displays", resource file written by .ci/lib.sh): the
// allocation arrives as CTEST_RESOURCE_GROUP_<i>_X_DISPLAYS="id:<n>,slots:1".
void UseAllocatedDisplay() {
  const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
  for (int group = 0; count && group < std::atoi(count); ++group) {
    std::string prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
    const char* type = std::getenv(prefix.c_str());
    const char* allocation = std::getenv((prefix + "_X_DISPLAYS").c_str());
    if (!type || std::string(type) != "x_displays" || !allocation) continue;
    std::string text = allocation;
    if (text.rfind("id:", 0) != 0) continue;
    std::string number = text.substr(3, text.find(',') - 3);
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
}

// The screens the programs' UI scripts kept when a step of theirs gave up
// (<script>.failed.png beside the script, ui/script/ui_script.h) outlive
// the private folder: a failed run keeps them among the artifacts.
void KeepFailedScriptScreens(const std::string& root) {
  namespace fs = std::filesystem;
  const std::string suffix = ".failed.png";
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string path = it->path().string();
    if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    std::string name = fs::relative(it->path(), root, ec).string();
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string kept = testenv::ArtifactPath("ui-failed-" + name);
    if (fs::copy_file(it->path(), kept, fs::copy_options::overwrite_existing, ec)) {
      std::fprintf(stderr, "the screen of a failed UI script step: %s\n", kept.c_str());
    }
  }
}

// WebKit's web and network processes outlive the contexts a test leaves
// to the process's end, and a network process still writes the pages'
// storage as it goes, into the private tree once it has been removed: they
// are ended first. Only this process's own children are ended, and left
// for GLib to reap, which watches them: once dead they write nothing.
void EndOwnWebKitProcesses() {
  for (int pid : testenv::OwnChildrenNamed("WebKit")) kill(pid, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!testenv::OwnChildrenNamed("WebKit").empty() && std::chrono::steady_clock::now() < deadline) {
    usleep(10 * 1000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A peer started by a test keeps the environment it was given.
  bool isChild = std::getenv("BRELO_TEST_CHILD") != nullptr;
  const char* tmp = std::getenv("TMPDIR");
  const std::string parent = tmp && *tmp ? tmp : "/tmp";
  if (!isChild) {
    testenv::SetUpPrivateTree(parent, "brelo-test-");
    UseAllocatedDisplay();
  }
  testing::InitGoogleTest(&argc, argv);
  if (!isChild) testenv::GiveEachLaterCaseAFreshTree(parent, "brelo-test-");
  int rc = RUN_ALL_TESTS();
  if (!isChild) {
    EndOwnWebKitProcesses();
    for (const std::string& tree : testenv::PrivateTrees()) {
      if (rc != 0) KeepFailedScriptScreens(tree);
      std::error_code ec;
      std::filesystem::remove_all(tree, ec);
    }
  }
  return rc;
}
