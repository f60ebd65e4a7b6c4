// The program's start-up and shutdown pieces that need no display: the
// restarted instance waits a bounded time for the old instance's lock, the
// restart request is read once, the updater's path, and the shutdown joins
// the user object's worker while that worker waits for the main frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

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

// The question runs while the toolkit starts; only its exit code 44 means
// a forced update, and a question that never started means none.
TEST(Updater, TheAnswerIsReadFromTheQuestionsExitCode) {
  const struct {
    const char* command;  // empty: no question started
    bool forced;
  } cases[] = {{"exit 44", true}, {"exit 33", false}, {"exit 0", false}, {"kill -9 $$", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    win::Process question = *c.command ? win::Process::Start({"/bin/sh", "-c", c.command}) : win::Process();
    EXPECT_EQ(CVestraUIApp::ForceUpdateAnswered(std::move(question)), c.forced);
  }
}

TEST(SecondStart, WithoutAMarkedWindowBringsNothingForward) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  EXPECT_FALSE(CVestraUIApp::ActivateRunningInstance());
}

TEST(UiScript, ReadsBrelosOwnStepsBesideTheCommonOnes) {
  std::vector<uiscript::Step> steps;
  std::string error;
  const uiscript::Verbs verbs = BreloScriptVerbs();
  ASSERT_TRUE(verbs.Parse("wait ZMainFrameBrelo\ncollect 52011 7001 240000\ncollect 52011 7001\nreview 52011 7001\n"
                          "msgbox yes 确定\n",
                          steps, error))
      << error;
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[1].words, (std::vector<std::string>{"52011", "7001", "240000"}));
  EXPECT_EQ(steps[2].words, (std::vector<std::string>{"52011", "7001"}));
  EXPECT_EQ(steps[3].verb, "review");
  EXPECT_EQ(steps[3].words, (std::vector<std::string>{"52011", "7001"}));

  for (const char* bad : {"collect 52011", "collect 52011 7001 1 2", "review 52011", "review 52011 7001 1"}) {
    std::vector<uiscript::Step> none;
    error.clear();
    EXPECT_FALSE(verbs.Parse(bad, none, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // Only brelo has them.
  std::vector<uiscript::Step> none;
  EXPECT_FALSE(uiscript::Verbs().Parse("review 52011 7001", none, error));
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
