// Launching the correcting program and scoring into its window, with the
// gradewell stand-in as the real second process.
#include "shell/launchers.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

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
    // Exit code 4 is the same one the first test expects from its own Terminate call.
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
    // This thread's messages keep being pumped while the window is looked up by class and title,
    // and null comes back if it never shows within the limit.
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
  // Signal 0 sends nothing; kill only reports whether the first pid can still be reached, and the
  // wait ends once it no longer can.
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return kill(first, 0) != 0; }, 10000));
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return LogLines().size() == 2; }, 10000));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "start paramfile=/tmp/参数 文件/first.json projname=Brelo correcttype=1",
                            "start paramfile=/tmp/second.json projname=Brelo correcttype=3"}));
  // Terminate's argument becomes the exit code, so Wait reporting WAIT_OBJECT_0 and ExitCode
  // giving 4 show that the termination took effect.
  EXPECT_TRUE(GradewellProcess().Terminate(4));
  EXPECT_EQ(GradewellProcess().Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(GradewellProcess().ExitCode(), 4);
}

TEST_F(Gradewell, ScoresReachItsWindowTimesAThousandRoundedAndScoresWithoutANumberNever) {
  StartGradewell("/tmp/p.json", 2);
  ASSERT_NE(WaitForWindow(), nullptr);
  const float huge = std::ldexp(1.0f, 54);  // × 1000 is past what LPARAM holds
  // The sent field is what ScoreToMessageValue must return: the score times 1000, rounded to
  // nearest. For example, 0.4567 gives 456.7 and so 457, 0.0004 gives 0.4 and so 0, and 99.9999
  // gives 100000. It is nullopt where there is no number or the product does not fit, as for 2 to
  // the 54th. 2 to the 53rd times 1000, which is 9007199254740992000, still fits a 64-bit LPARAM.
  struct Case {
    std::uint32_t id;
    float score;
    std::optional<LPARAM> sent;
  } cases[] = {{1, 87.5f, 87500},
               {2, 0.0004f, 0},
               {3, 0.0006f, 1},
               {4, -2.25f, -2250},
               {5, 99.9999f, 100000},
               {6, 0.4567f, 457},
               {7, std::ldexp(1.0f, 53), 9007199254740992000},
               {8, std::numeric_limits<float>::quiet_NaN(), std::nullopt},
               {9, std::numeric_limits<float>::infinity(), std::nullopt},
               {10, -std::numeric_limits<float>::infinity(), std::nullopt},
               {11, huge, std::nullopt},
               {12, -huge, std::nullopt},
               {13, std::numeric_limits<float>::max(), std::nullopt},
               {14, 1.0f, 1000}};
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(ScoreToMessageValue(c.score), c.sent) << c.score;
    SendScoreToGradewell(c.id, c.score);  // waits for the window's answer
    // Only cases with a value are expected in the log, each as score, id and the integer sent; the
    // others must not reach the window at all.
    if (c.sent) expected.push_back("score " + std::to_string(c.id) + " " + std::to_string(*c.sent));
  }
  // Each send waited for its answer, so the log holds every one that went.
  std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  // The log's first line is the start record, so the comparison begins after it.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
}

TEST_F(Gradewell, BreloStartingItHandsItTheScriptOfTheEnvironment) {
  const std::string script = testenv::Root() + "/script.txt";
  testenv::WriteFile(script, "state\nquit\n");
  setenv("BRELO_GRADEWELL_SCRIPT", script.c_str(), 1);
  // StartGradewell hands the child this process's environment: under the
  // sanitizer, with the settings whose leak reports the suppressions match.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The test's own ASAN_OPTIONS is saved so that it can be restored once the child has started
  // with the child settings.
  const std::string ownAsan = asan ? asan : "";
  for (const auto& [name, value] : testenv::ChildSanitizerEnvironment()) setenv(name.c_str(), value.c_str(), 1);
  StartGradewell("/tmp/none.json", 0);
  if (asan) setenv("ASAN_OPTIONS", ownAsan.c_str(), 1);
  // The script variable is cleared so that later starts in this process do not run the script.
  unsetenv("BRELO_GRADEWELL_SCRIPT");
  ASSERT_TRUE(GradewellProcess().IsValid());
  // Wait(0) only polls, so messages keep being pumped between checks while the script's quit ends
  // the child.
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return GradewellProcess().Wait(0) == WAIT_OBJECT_0; }, 30000));
  EXPECT_EQ(GradewellProcess().ExitCode(), 0) << "quit ends it";
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "start paramfile=/tmp/none.json projname=Brelo correcttype=0");
  // Only the prefix of the state line is pinned; the rest may vary.
  EXPECT_EQ(lines[1].rfind("state student=- ", 0), 0u) << lines[1];
}

// A window of the right class and title in another process that never
// answers: the score waits for it a bounded time.
TEST(Launchers, AWindowThatNeverAnswersHoldsTheScoreAboutTwoSeconds) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
  // A separate peer process creates a window with the same class and title, but it never answers
  // messages.
  testenv::PeerProcess peer({testenv::BuildPath(WIN_MESSAGE_PEER), "hang", "pelioVestraBrowserBrelo", "批改作业"});
  ASSERT_TRUE(win::PumpMessagesUntil([] { return win::FindWindow("pelioVestraBrowserBrelo", "批改作业") != nullptr; },
                                     10000));
  const auto start = std::chrono::steady_clock::now();
  // The send runs on its own thread, so the test bounds its own wait at ten seconds instead of
  // hanging with it.
  std::future<void> sent = std::async(std::launch::async, [] { SendScoreToGradewell(12, 3.5f); });
  const bool returned = sent.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  const auto waited = std::chrono::steady_clock::now() - start;
  // A std::async future's destructor blocks until its task ends, so a send that is still stuck
  // needs the peer killed first.
  if (!returned) peer.KillNow();  // ends the send, so the future can go
  ASSERT_TRUE(returned) << "the score waited without bound";
  // Not shorter: the window was found and the message went to it.
  EXPECT_GE(waited, std::chrono::milliseconds(kGradewellScoreTimeoutMs - 10));
}

// With no such window, the send returns without creating one and without any other effect the test
// can see.
TEST(Launchers, ScoringWithoutTheWindowDoesNothing) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
  SendScoreToGradewell(1, 50.0f);
  EXPECT_EQ(win::FindWindow("pelioVestraBrowserBrelo", nullptr), nullptr);
}

TEST(Launchers, RunProcessTakesACommandText) {
  win::Process process;
  // The command is one text with quoted parts, which is split as a command line; the child's exit
  // status 7 comes back through ExitCode.
  ASSERT_TRUE(RunProcess("\"/bin/sh\" -c \"exit 7\"", process));
  EXPECT_EQ(process.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(process.ExitCode(), 7);
  win::Process untouched;
  // A program that cannot start makes RunProcess fail and leaves the Process object invalid.
  EXPECT_FALSE(RunProcess("/no/such/program", untouched));
  EXPECT_FALSE(untouched.IsValid());
}

// A second create of a name that is still held fails and leaves its object invalid. Closing a
// closed handle fails. Once the name is released it can be created again, while a name holding ../
// is refused even when free.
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
