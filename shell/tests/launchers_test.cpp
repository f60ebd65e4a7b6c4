// Launching the correcting program and scoring into its window, with the
// gradewell stand-in as the real second process.
#include "shell/launchers.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

class Gradewell : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
    ASSERT_EQ(CProjectModuleController::GetInstance()->projectname, "Brelo");
    logPath_ = testenv::Root() + "/gradewell.log";
    setenv("BRELO_GRADEWELL_LOG", logPath_.c_str(), 1);
  }
  void TearDown() override {
    if (GradewellProcess().IsValid()) GradewellProcess().Terminate(4);
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(testenv::ReadFile(logPath_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  HWND WaitForWindow() {
    HWND window = nullptr;
    win::PumpMessagesUntil([&] { return (window = win::FindWindow("pelioVestraBrowserBrelo", "批改作业")) != nullptr; },
                           10000);
    return window;
  }
  std::string logPath_;
};

TEST_F(Gradewell, ASecondStartEndsTheFirstAndKeepsBlanksInThePath) {
  StartGradewell("/tmp/参数 文件/first.json", 1);
  ASSERT_NE(WaitForWindow(), nullptr);
  pid_t first = GradewellProcess().Pid();

  StartGradewell("/tmp/second.json", 3);
  pid_t second = GradewellProcess().Pid();
  ASSERT_NE(second, first);
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return kill(first, 0) != 0; }, 10000));
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return LogLines().size() == 2; }, 10000));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "start paramfile=/tmp/参数 文件/first.json projname=Brelo correcttype=1",
                            "start paramfile=/tmp/second.json projname=Brelo correcttype=3"}));
  EXPECT_TRUE(GradewellProcess().Terminate(4));
  EXPECT_EQ(GradewellProcess().Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(GradewellProcess().ExitCode(), 4);
}

TEST_F(Gradewell, ScoresReachItsWindowTimesAThousandRounded) {
  StartGradewell("/tmp/p.json", 2);
  ASSERT_NE(WaitForWindow(), nullptr);
  struct Case {
    std::uint32_t id;
    float score;
    long sent;
  } cases[] = {{1, 87.5f, 87500}, {2, 0.0004f, 0}, {3, 0.0006f, 1}, {4, -2.25f, -2250}, {5, 99.9999f, 100000}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScoreToMessageValue(c.score), c.sent) << c.score;
    SendScoreToGradewell(c.id, c.score);  // waits for the window's answer
  }
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1 + std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(lines[1 + i], "score " + std::to_string(cases[i].id) + " " + std::to_string(cases[i].sent));
}

TEST(Launchers, ScoringWithoutTheWindowDoesNothing) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
  SendScoreToGradewell(1, 50.0f);
  EXPECT_EQ(win::FindWindow("pelioVestraBrowserBrelo", nullptr), nullptr);
}

TEST(Launchers, RunProcessTakesACommandText) {
  win::Process process;
  ASSERT_TRUE(RunProcess("\"/bin/sh\" -c \"exit 7\"", process));
  EXPECT_EQ(process.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(process.ExitCode(), 7);
  win::Process untouched;
  EXPECT_FALSE(RunProcess("/no/such/program", untouched));
  EXPECT_FALSE(untouched.IsValid());
}

TEST(Launchers, SingleMutexIsRefusedWhileHeldAndFreeAfterClosing) {
  win::NamedMutex first, second;
  EXPECT_TRUE(CreateSingleMutex("Brelo@Instance", first));
  EXPECT_FALSE(CreateSingleMutex("Brelo@Instance", second));
  EXPECT_FALSE(second.IsValid());
  EXPECT_TRUE(CloseMutexHandle(first));
  EXPECT_FALSE(CloseMutexHandle(first));
  EXPECT_TRUE(CreateSingleMutex("Brelo@Instance", second));
  EXPECT_FALSE(CreateSingleMutex("Brelo@../escape", first));
}

}  // namespace
