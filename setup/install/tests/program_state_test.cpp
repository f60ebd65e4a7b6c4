// The real `vestrainstall` and the `uninstall` it installs, worked by their
// UI scripts on the X display in a home of the test's own: a folder holding
// "=" or a newline is refused before anything is written; an install over
// an install, and an install killed mid-unpack then run again, leave the
// folder, the entries and the registry exactly as a clean install does, and
// the removal after them as a clean removal does; a failure that comes
// after the wizard was closed is shown before the exit. Needs DISPLAY.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "setup/install/tests/worker_test_support.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/tests/scripted_run.h"

namespace install::testing {
namespace {

namespace fs = std::filesystem;

using Ended = uitest::ScriptedRun;

constexpr char kInstallScript[] =
    "wait ZMainFrame2 60000\n"
    "click ZMainFrame2 CButtonUI_立即安装\n"
    "waitcontrol ZMainFrame2 CButtonUI_完成安装 180000\n"
    "click ZMainFrame2 CButtonUI_完成安装\n";

class InstallProgramState : public FreshHome {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    FreshHome::SetUp();
  }

  static std::string Folder() { return win::DataHome() + "/Brelo"; }

  static Ended Install(const std::string& script = kInstallScript,
                       const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    return uitest::RunScripted({testenv::BuildPath(VESTRAINSTALL)}, script, 240'000, environment);
  }

  // The installed copy, as its menu entry starts it.
  static Ended Uninstall() {
    return uitest::RunScripted({Folder() + "/uninstall"}, "msgbox yes 确定要卸载贝乐英语吗？\n", 120'000);
  }

  // What an install leaves and a removal takes: the folder, the menu,
  // desktop and log-in entries and the registry, but the install date,
  // which is the clock's.
  static std::string State() {
    std::string state;
    for (const std::string& root : {Folder(), win::DesktopFolder(), win::DataHome() + "/applications",
                                    win::ConfigHome() + "/autostart"})
      state += testenv::TreeListing(root);
    std::istringstream registry(testenv::ReadFile(win::RegistryFilePath()));
    for (std::string line; std::getline(registry, line);)
      if (!line.starts_with("\"InstallDate\"=")) state += line + "\n";
    return state;
  }

  static std::string InstallPathKey() {
    std::string value;
    win::RegGetText(UninstallKey(), "InstallPath", value);
    return value;
  }

  // Starts the installer and kills it once the unpacking has begun: the
  // list is written before the first file, the uninstall entry after the
  // last, so the folder holding more than the list and no entry yet is an
  // install cut midway.
  static void KillMidUnpack() {
    const std::string script = testenv::MakeTempDir("killed") + "/script.txt";
    testenv::WriteFile(script, kInstallScript);
    win::StartOptions options;
    options.environment = testenv::ChildSanitizerEnvironment();
    options.environment.emplace_back("BRELO_UI_SCRIPT", script);
    win::Process installer = win::Process::Start({testenv::BuildPath(VESTRAINSTALL)}, options);
    ASSERT_TRUE(installer.IsValid());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (testenv::FolderEntries(Folder()).size() < 2 && std::chrono::steady_clock::now() < deadline &&
           installer.Wait(0) != WAIT_OBJECT_0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(installer.Pid(), SIGKILL);
    installer.Wait();
    ASSERT_GE(testenv::FolderEntries(Folder()).size(), 2u) << "the unpacking never began";
    ASSERT_EQ(InstallPathKey(), "") << "the install ended before it was killed";
  }
};

TEST_F(InstallProgramState, AFolderWithAnEqualsSignOrANewlineIsRefusedBeforeAnythingIsWritten) {
  for (const char* mark : {"=", "\n"}) {
    SCOPED_TRACE(mark);
    // The wizard's default root; a script line cannot pick a folder whose
    // name holds a newline.
    const std::string root = home_ + "/data" + mark + "home";
    const std::string before = testenv::TreeListing(home_);
    const Ended ended = Install(
        "wait ZMainFrame2 60000\n"
        "click ZMainFrame2 CButtonUI_立即安装\n"
        "wait ZInstallNoticeBox\n"
        "clicktext ZInstallNoticeBox * 安装路径不能包含“=”或换行\n"
        "click ZInstallNoticeBox CButtonUI_确定\n"
        "waitgone ZInstallNoticeBox\n"
        "click ZMainFrame2 btnClose\n",
        {{"XDG_DATA_HOME", root}});
    EXPECT_EQ(ended.code, 0) << ended.output;
    EXPECT_NE(ended.output.find("script-done"), std::string::npos) << "the box named it: " << ended.output;
    EXPECT_EQ(testenv::TreeListing(home_), before);
    EXPECT_EQ(InstallPathKey(), "");
  }
}

TEST_F(InstallProgramState, AnInstallOverAnInstallOrAfterAKilledOneEndsAsACleanOne) {
  Ended ended = Install();
  ASSERT_EQ(ended.code, 0) << ended.output;
  ASSERT_EQ(InstallPathKey(), Folder());
  const std::string clean = State();

  ended = Install();
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_EQ(State(), clean) << "over an install";

  ended = Uninstall();
  ASSERT_EQ(ended.code, 0) << ended.output;
  EXPECT_FALSE(fs::exists(Folder()));
  const std::string removed = State();

  KillMidUnpack();
  if (HasFatalFailure()) return;
  ended = Install();
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_EQ(State(), clean) << "after a killed install";

  ended = Uninstall();
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_EQ(State(), removed);
}

TEST_F(InstallProgramState, AFailureAfterTheWizardClosedIsShownAndEndsWithOne) {
  // A file where the registry's folder belongs: the uninstall entry, which
  // comes after the unpacking, cannot be written.
  fs::create_directories(win::ConfigHome());
  testenv::WriteFile(win::ConfigHome() + "/brelo", "in the way");
  const Ended ended = Install(
      "wait ZMainFrame2 60000\n"
      "click ZMainFrame2 CButtonUI_立即安装\n"
      "click ZMainFrame2 btnClose\n"
      "waitgone ZMainFrame2\n"
      "wait ZInstallNoticeBox 120000\n"
      "clicktext ZInstallNoticeBox * 安装失败：写入卸载信息失败\n"
      "click ZInstallNoticeBox CButtonUI_确定\n");
  EXPECT_EQ(ended.code, 1) << ended.output;
  EXPECT_NE(ended.output.find("script-done"), std::string::npos) << "the box came: " << ended.output;
  EXPECT_FALSE(fs::exists(Folder())) << "what it wrote was taken back";
}

}  // namespace
}  // namespace install::testing
