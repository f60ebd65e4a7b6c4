// The program `uninstall` copied into an install made by hand and run there
// on the X display (Xvfb in CI), its boxes answered by the UI script: it
// takes the install away itself included, "no" and a cancelled wait for
// the running program touch nothing, a failure ends with code 1. Pictures
// of the boxes under $BRELO_TEST_ARTIFACTS. Needs DISPLAY.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/named_mutex.h"
#include "platform/win/process.h"
#include "standins/uninstall/tests/fake_install.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/tests/scripted_run.h"

namespace uninstall_test {
namespace {

using toolkit::testing::ArtifactPath;

using Ended = uitest::ScriptedRun;

class UninstallProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    install_ = FakeInstall::Make(testenv::BuildPath(UNINSTALL_PROGRAM));
  }

  // Runs the copy in the install folder, as the menu entry starts it.
  Ended Run(const std::string& script) {
    return uitest::RunScripted({install_.folder + "/uninstall"}, script, 60'000);
  }

  FakeInstall install_;
};

TEST_F(UninstallProgram, YesTakesTheInstallAwayItselfIncluded) {
  const std::string picture = ArtifactPath("uninstall_question.png");
  const Ended ended = Run("shotdialog " + picture + "\nmsgbox yes 确定要卸载贝乐英语吗？\n");
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_FALSE(Exists(install_.folder));
  for (const std::string& path : install_.entries) EXPECT_FALSE(Exists(path)) << path;
  for (const std::string& path : install_.foreign) EXPECT_TRUE(Exists(path)) << path;
  EXPECT_EQ(RegText(std::string(uninstall::kUninstallKeyRoot) + "Brelo", "InstallPath"), "");
  EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

TEST_F(UninstallProgram, NoOrACancelledWaitTouchesNothing) {
  const std::string before = Snapshot(install_);
  Ended ended = Run("msgbox no 确定要卸载贝乐英语吗？\n");
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_EQ(Snapshot(install_), before);

  win::NamedMutex running = win::NamedMutex::Create("Brelo@Instance", true);
  ASSERT_TRUE(running.IsValid());
  const std::string picture = ArtifactPath("uninstall_running.png");
  ended = Run("msgbox yes\nshotdialog " + picture + "\nmsgbox retry 请关闭贝乐英语程序后再卸载!\n" +
              "msgbox cancel 请关闭贝乐英语程序后再卸载!\n");
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_EQ(Snapshot(install_), before);
  EXPECT_NE(ended.output.find("script-done"), std::string::npos) << "both boxes came: " << ended.output;
}

TEST_F(UninstallProgram, WhatStaysIsNamedAndFailsTheRun) {
  std::vector<std::string> lines = install_.lines;
  lines.push_back("../x");
  install_.WriteList(lines);
  const std::string picture = ArtifactPath("uninstall_failed.png");
  const Ended ended = Run("msgbox yes\nshotdialog " + picture + "\nmsgbox cancel ../x\n");
  EXPECT_EQ(ended.code, 1) << ended.output;
  EXPECT_NE(ended.output.find("uninstall: 卸载未完成"), std::string::npos) << ended.output;
  EXPECT_TRUE(Exists(install_.apps + "/x"));
  EXPECT_FALSE(Exists(install_.folder + "/brelo"));
}

}  // namespace
}  // namespace uninstall_test
