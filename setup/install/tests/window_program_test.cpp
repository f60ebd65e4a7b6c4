// The real `vestrainstall` on the X display (Xvfb in CI), worked by its UI
// script as a teacher would: the settings, the custom options, the licence,
// the folder picked with "浏览", the install and its end; and the prompt
// that keeps it from starting while brelo runs. Pictures of every page
// under $BRELO_TEST_ARTIFACTS. Needs DISPLAY.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/named_mutex.h"
#include "platform/win/process.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/tests/scripted_run.h"

namespace {

using toolkit::testing::ArtifactPath;

using Ended = uitest::ScriptedRun;

class InstallProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
  }

  static Ended Run(const std::string& script) {
    return uitest::RunScripted({testenv::BuildPath(VESTRAINSTALL)}, script, 240'000);
  }

  static bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
};

TEST_F(InstallProgramTest, ATeacherInstallsIntoAPickedFolder) {
  const std::string root = testenv::MakeTempDir("root");
  const std::string shots = ArtifactPath("vestrainstall");
  std::string script =
      "wait ZMainFrame2\n"
      "shot ZMainFrame2 " + shots + "_settings.png\n"
      "click ZMainFrame2 CButtonUI_自定义选项\n"
      "waitcontrol ZMainFrame2 CButtonUI_浏览\n"
      "click ZMainFrame2 CButtonUI_浏览\n"
      "shotdialog " + shots + "_folder_picker.png\n"
      "folderchooser " + root + "\n"
      "sleep 300\n"
      "shot ZMainFrame2 " + shots + "_custom_options.png\n"
      "click ZMainFrame2 CButtonUI_软件许可使用协议\n"
      "wait LicenseAgreementWnd\n"
      "painted LicenseAgreementWnd licence\n"
      "shot LicenseAgreementWnd " + shots + "_licence.png\n"
      "click LicenseAgreementWnd ui_ctrl_btn_btnClose\n"
      "waitgone LicenseAgreementWnd\n"
      "click ZMainFrame2 CButtonUI_立即安装\n";
#ifdef VESTRAINSTALL_HAS_PAYLOAD
  script +=
      "waitcontrol ZMainFrame2 CButtonUI_完成安装 180000\n"
      "sleep 300\n"
      "shot ZMainFrame2 " + shots + "_finish.png\n"
      "click ZMainFrame2 CButtonUI_完成安装\n";
#else
  // Without the product in it the install fails and says so.
  script +=
      "wait ZInstallNoticeBox 60000\n"
      "painted ZInstallNoticeBox failure-box\n"
      "sleep 200\n"
      "shot ZInstallNoticeBox " + shots + "_failed.png\n"
      "click ZInstallNoticeBox CButtonUI_确定\n";
#endif
  const Ended ended = Run(script);
#ifdef VESTRAINSTALL_HAS_PAYLOAD
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_TRUE(IsFile(root + "/Brelo/brelo")) << ended.output;
  EXPECT_TRUE(IsFile(root + "/Brelo/installed-files.txt"));
#else
  EXPECT_EQ(ended.code, 1) << ended.output;
  struct stat info {};
  EXPECT_NE(stat((root + "/Brelo/installed-files.txt").c_str(), &info), 0) << "nothing registered";
#endif
  EXPECT_NE(ended.output.find("script-done"), std::string::npos) << ended.output;
}

TEST_F(InstallProgramTest, WhileBreloRunsThePromptKeepsTheWindowAwayUntilCancel) {
  const std::string name = "Brelo@Instance";
  testenv::PeerProcess brelo({testenv::BuildPath(MUTEX_HOLDER), name, "60000"});
  for (int i = 0; i < 500 && !win::NamedMutex::Exists(name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(win::NamedMutex::Exists(name));
  const Ended ended = Run("shotdialog " + ArtifactPath("vestrainstall_prompt.png") +
                          "\nmsgbox retry 请关闭贝乐英语程序后再安装!\n"
                          "msgbox cancel 请关闭贝乐英语程序后再安装!\n");
  EXPECT_EQ(ended.code, 0) << ended.output;
  EXPECT_NE(ended.output.find("script-done"), std::string::npos) << "both boxes came: " << ended.output;
  brelo.KillNow();
}

#ifdef VESTRAINSTALL_HAS_PAYLOAD
// A download cut short or changed on the way: the program names it in a box
// and ends with 1 before it waits for anything or opens the wizard.
TEST_F(InstallProgramTest, ACutOrChangedFileIsNamedAndEndsWithOne) {
  const std::string whole = testenv::ReadFile(testenv::BuildPath(VESTRAINSTALL));
  ASSERT_GT(whole.size(), 2u << 20);
  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // Into the trailer, just before it, and 64 KiB boundaries of the last MiB.
  for (std::size_t cut : {std::size_t{1}, std::size_t{40}, std::size_t{64}, std::size_t{65}, std::size_t{64} << 10,
                          std::size_t{512} << 10, std::size_t{1} << 20})
    cases.push_back({"cut by " + std::to_string(cut) + " bytes", whole.substr(0, whole.size() - cut)});
  std::string changed = whole;
  changed[changed.size() - 100000] ^= 0x20;
  cases.push_back({"one payload byte changed", changed});

  const std::string folder = testenv::MakeTempDir("download");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program = folder + "/vestrainstall";
    testenv::WriteFile(program, c.bytes);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const Ended ended = uitest::RunScripted({program},
                                            "wait ZInstallNoticeBox 60000\n"
                                            "click ZInstallNoticeBox CButtonUI_确定\n",
                                            60'000);
    EXPECT_EQ(ended.code, 1) << ended.output;
    EXPECT_NE(ended.output.find("the payload is cut or damaged"), std::string::npos) << ended.output;
    EXPECT_NE(ended.output.find("script-done"), std::string::npos) << "the box came: " << ended.output;
  }
}
#endif

}  // namespace
