// The program's start-up and shutdown pieces that need no display: the
// restarted instance waits a bounded time for the old instance's lock, the
// restart request is read once, the updater's path, and the shutdown joins
// the user object's worker while that worker waits for the main frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "app/main_frame.h"
#include "shell/restart.h"
#include "app/ui_script.h"
#include "app/vestra_app.h"
#include "shell/helpers_path.h"
#include "shell/launchers.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"
#include "userdata/user_obj.h"

namespace {

using namespace std::chrono_literals;

TEST(RestartLock, IsTakenOnceTheOldInstanceLetsGo) {
  const std::string name = "BreloRestartTest@Instance";
  win::NamedMutex old;
  ASSERT_TRUE(CreateSingleMutex(name, old));
  win::NamedMutex fresh;
  EXPECT_FALSE(CreateSingleMutexWaiting(name, fresh, 150)) << "held all the time: the wait gives up";

  std::thread release([&] {
    std::this_thread::sleep_for(300ms);
    CloseMutexHandle(old);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(CreateSingleMutexWaiting(name, fresh, 10'000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  release.join();
  EXPECT_TRUE(fresh.IsValid());
}

TEST(RestartRequest, IsReadOnceFromTheEnvironment) {
  EXPECT_FALSE(TakeRestartRequest());
  setenv(kRestartWaitVariable, "1", 1);
  EXPECT_TRUE(TakeRestartRequest());
  EXPECT_EQ(std::getenv(kRestartWaitVariable), nullptr);
  EXPECT_FALSE(TakeRestartRequest());
  setenv(kRestartWaitVariable, "yes", 1);
  EXPECT_FALSE(TakeRestartRequest());
}

TEST(Updater, IsTheFileUpdateBesideTheProgram) {
  EXPECT_EQ(CVestraUIApp::UpdaterPath(), GetModuleDirectory() + "/update");
}

TEST(Updater, MissingMeansNoForcedUpdate) {
  // No updater is built beside the test: the check goes on as "no".
  EXPECT_FALSE(CVestraUIApp::IsForceUpdateNeeded());
  EXPECT_FALSE(CVestraUIApp::StartForceUpdate());
}

TEST(SecondStart, WithoutAMarkedWindowBringsNothingForward) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  EXPECT_FALSE(CVestraUIApp::ActivateRunningInstance());
}

TEST(UiScript, ReadsStepsAndRefusesMalformedLines) {
  std::vector<UiScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseUiScript("# comment\n\nwait ZLoginDlg\ntype ZLoginDlg CEditUI_用户账号 王 老师\n"
                            "post ZMainFrameBrelo 2824 0 6\nmemory\nshot ZLoginDlg /tmp/a b.png\n"
                            "filechooser /tmp/三年级 学生名单.xls\ncollect 52011 7001 240000\nreview 52011 7001\n"
                            "clicktext ZMainFrameBrelo moduleinfoopt Unit 1 单词跟读\nwaitother pelioVestraBrowser 60000\n"
                            "waitgone pelioVestraBrowser\ninked ZMainFrameBrelo box reference-shown 5000\n"
                            "clickrow ZMainFrameBrelo 收作业 Unit 1 Hello!\nwaitrow ZMainFrameBrelo 查看 60000 成功收取 24 份\n",
                            steps, error))
      << error;
  ASSERT_EQ(steps.size(), 14u);
  EXPECT_EQ(steps[0].verb, "wait");
  EXPECT_EQ(steps[0].words, std::vector<std::string>{"ZLoginDlg"});
  EXPECT_EQ(steps[1].words, (std::vector<std::string>{"ZLoginDlg", "CEditUI_用户账号", "王 老师"}));
  EXPECT_EQ(steps[2].words, (std::vector<std::string>{"ZMainFrameBrelo", "2824", "0", "6"}));
  EXPECT_TRUE(steps[3].words.empty());
  EXPECT_EQ(steps[4].words, (std::vector<std::string>{"ZLoginDlg", "/tmp/a b.png"}));
  EXPECT_EQ(steps[5].words, std::vector<std::string>{"/tmp/三年级 学生名单.xls"});
  EXPECT_EQ(steps[6].words, (std::vector<std::string>{"52011", "7001", "240000"}));
  EXPECT_EQ(steps[7].words, (std::vector<std::string>{"52011", "7001"}));
  EXPECT_EQ(steps[8].words, (std::vector<std::string>{"ZMainFrameBrelo", "moduleinfoopt", "Unit 1 单词跟读"}));
  EXPECT_EQ(steps[9].words, (std::vector<std::string>{"pelioVestraBrowser", "60000"}));
  EXPECT_EQ(steps[10].verb, "waitgone");
  EXPECT_EQ(steps[10].words, std::vector<std::string>{"pelioVestraBrowser"});
  EXPECT_EQ(steps[11].words, (std::vector<std::string>{"ZMainFrameBrelo", "box", "reference-shown", "5000"}));
  EXPECT_EQ(steps[12].words, (std::vector<std::string>{"ZMainFrameBrelo", "收作业", "Unit 1 Hello!"}));
  EXPECT_EQ(steps[13].words, (std::vector<std::string>{"ZMainFrameBrelo", "查看", "60000", "成功收取 24 份"}));

  for (const char* bad : {"jump ZLoginDlg", "click ZLoginDlg", "post A 1 2", "sleep", "wait", "painted ZLoginDlg", "filechooser",
                          "collect 52011", "review 52011 7001 1", "clicktext ZMainFrameBrelo moduleinfoopt",
                          "waitgone", "waitother pelioVestraBrowser 1 2", "inked ZMainFrameBrelo box",
                          "inked ZMainFrameBrelo box shown 1 2", "clickrow ZMainFrameBrelo 收作业",
                          "waitrow ZMainFrameBrelo 查看 60000"}) {
    std::vector<UiScriptStep> none;
    error.clear();
    EXPECT_FALSE(ParseUiScript(bad, none, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

class NoticeCountingFrame : public ZMainFrame {
 public:
  std::atomic<int> notices{0};

 protected:
  UINT RunOfflineNotice() override {
    ++notices;
    return 1;
  }
};

TEST(Shutdown, JoinsTheWorkerWhileItWaitsForTheMainFrame) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  SetSkinImageFolder(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  auto* frame = new NoticeCountingFrame;
  ASSERT_NE(frame->Create(nullptr, "", 0x10CF0000, 0x100), nullptr);
  const HWND hwnd = frame->GetHWND();

  std::atomic<bool> entered{false};
  std::atomic<bool> answered{false};
  ZUserObj& user = GetUserObj();
  // The job refuses the token, as a web call would, and waits for the
  // frame's answer to its send.
  user.SetUnreadMsgCountQuery([&](const std::string&, long& count) {
    entered = true;
    std::this_thread::sleep_for(100ms);  // the UI thread is in the shutdown by now
    user.NotifyTokenInvalid();
    answered = true;
    count = 0;
    return true;
  });
  ASSERT_TRUE(user.PostJob(CReqPack(ZUserObj::kJobQueryUnreadMsgCount, 0, 0)));
  while (!entered) std::this_thread::yield();

  ShutdownSharedObjects();
  EXPECT_TRUE(answered);
  EXPECT_EQ(frame->notices.load(), 1);
  EXPECT_EQ(user.GetExitFlag(), 1);
  win::DestroyWindow(hwnd);
}

}  // namespace
