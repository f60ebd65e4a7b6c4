// The worker with programs around it: `brelo` started after a forced
// update (the new one, or the old one when nothing moved), the setup
// package started, a running `brelo` replaced under its feet, and a worker
// killed in the middle of its moves finished by the next run.
#include <signal.h>
#include <sys/wait.h>

#include "platform/win/process.h"
#include "setup/update/file_swap.h"
#include "setup/update/tests/update_obj_fixture.h"

namespace update::testing {
namespace {

class WorkerProcessTest : public UpdateObjFixture {
 protected:
  // Old a.txt and b.txt are installed; the release replaces them, adds c.txt and brings a new
  // brelo.
  void SetUp() override {
    UpdateObjFixture::SetUp();
    testenv::WriteFile(P("a.txt"), "old a");
    testenv::WriteFile(P("b.txt"), "old b");
    // `brelo` listed first, to show that it moves last.
    release_ = {{"Brelo\\brelo", NewStub()}, {"Brelo\\a.txt", "new a"}, {"Brelo\\b.txt", "new b"},
                {"Brelo\\c.txt", "new c"}};
    Publish(release_);
    Describe(kNewVersion, "1");
  }
  void TearDown() override {
    // The hook is cleared so a kill set by one test does not carry into the next.
    SetAfterMoveHookForTesting(nullptr);
    UpdateObjFixture::TearDown();
  }
  void ExpectNewInstall() {
    EXPECT_EQ(win::ReadVersionStamp(P("brelo")).value_or(""), kNewVersion);
    EXPECT_EQ(testenv::ReadFile(P("a.txt")), "new a");
    EXPECT_EQ(testenv::ReadFile(P("b.txt")), "new b");
    EXPECT_EQ(testenv::ReadFile(P("c.txt")), "new c");
    // Leftovers must be empty: no temporary or moved-aside file stays in the install folder.
    EXPECT_TRUE(Leftovers(install_).empty());
  }

  std::vector<Published> release_;
};

TEST_F(WorkerProcessTest, AForcedUpdateReportsEachFileAndStartsTheNewBrelo) {
  ZUpdateObj worker;
  RunWorker(worker);
  // One 1126 message per listed file, counting 0 to 3 of 4, then one 1127 ending in 1.
  EXPECT_EQ(messages_, (std::vector<Message>{{1126, 0, 4}, {1126, 1, 4}, {1126, 2, 4}, {1126, 3, 4}, {1127, 2, 1}}));
  ExpectNewInstall();
  const auto started = StartedPrograms(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], P("brelo"));
}

TEST_F(WorkerProcessTest, AFailedForcedUpdateReportsItAndStartsTheOldBrelo) {
  // c.txt is served with bytes other than the published ones, so its digest check fails.
  Serve("/brelo/files/c.txt", "spoiled");
  ZUpdateObj worker;
  RunWorker(worker);
  ASSERT_FALSE(messages_.empty());
  // The final 1127 ends in 0 here, against 1 after a successful update.
  EXPECT_EQ(messages_.back(), (Message{1127, 2, 0}));
  // All four files were still reported before the failure.
  EXPECT_EQ(std::count_if(messages_.begin(), messages_.end(), [](const Message& m) { return m.msg == 1126; }), 4);
  EXPECT_EQ(testenv::ReadFile(P("a.txt")), "old a");
  // Nothing was moved: a.txt keeps its old content and c.txt never appears.
  EXPECT_FALSE(Exists(P("c.txt")));
  const auto started = StartedPrograms(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], P("brelo"));
  EXPECT_EQ(win::ReadVersionStamp(P("brelo")).value_or(""), kOldVersion);
  EXPECT_NE(UpdateLog().find("下载失败:" + FileUrl("Brelo\\c.txt")), std::string::npos) << UpdateLog();
}

TEST_F(WorkerProcessTest, AForcedPackageIsStartedWhenWhole) {
  const std::string package = "#!/bin/sh\necho package >> \"$UPDATE_OBJ_STUB_LOG\"\n";
  Serve("/brelo/package/setup.run", package);
  Describe(kNewVersion, "0", std::string(kHost) + "/brelo/package/setup.run", static_cast<long>(package.size()));
  ZUpdateObj worker;
  RunWorker(worker);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), (Message{1127, 2, 1}));
  const std::string target = GetDownFolder() + "/setup.run";
  EXPECT_EQ(testenv::ReadFile(target), package);
  // The saved package is made executable for its owner only.
  EXPECT_EQ(ModeOf(target), 0700u);
  EXPECT_EQ(StartedPrograms(1), std::vector<std::string>{"package"});
  // Only the package ran, not brelo, and the install folder was left untouched.
  EXPECT_EQ(testenv::ReadFile(P("a.txt")), "old a") << "the package installs, not the worker";
}

TEST_F(WorkerProcessTest, AWorkerKilledMidMoveIsFinishedByTheNextRun) {
  // A child process runs the update so it can die by SIGKILL without ending the test.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The hook kills the child right after its first move.
    SetAfterMoveHookForTesting([](const std::string&) { raise(SIGKILL); });
    ZUpdateObj worker;
    worker.ForcedIncrementalUpdate(Info("1"));
    // Reached only if the hook never fired, which the status check below then reports.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  // One file moved; `brelo`, which moves last, is still the old one.
  EXPECT_EQ(testenv::ReadFile(P("a.txt")), "new a");
  EXPECT_EQ(testenv::ReadFile(P("b.txt")), "old b");
  EXPECT_EQ(win::ReadVersionStamp(P("brelo")).value_or(""), kOldVersion);

  // Requests are forgotten so only the second run's requests are counted.
  ForgetRequests();
  ZUpdateObj worker;
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 1);
  ExpectNewInstall();
  // The waiting downloads, checked by the first run, were used as they
  // were, not fetched again.
  for (const char* name : {"a.txt", "brelo", "b.txt"}) {
    EXPECT_TRUE(RequestsFor(std::string("/brelo/files/") + name).empty()) << name;
  }
}

TEST_F(WorkerProcessTest, ARunningBreloIsReplacedAndGoesOnRunning) {
  win::StartOptions options;
  options.workingFolder = install_;
  // --wait keeps brelo running through the update.
  win::Process running = win::Process::Start({P("brelo"), "--wait"}, options);
  ASSERT_TRUE(running.IsValid());
  ASSERT_EQ(StartedPrograms(1).size(), 1u);

  ZUpdateObj worker;
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 1);
  ExpectNewInstall();
  // Wait(0) timing out means the old process has not exited.
  EXPECT_EQ(running.Wait(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "still running";
  std::error_code error;
  const std::string exe = std::filesystem::read_symlink("/proc/" + std::to_string(running.Pid()) + "/exe", error);
  // Linux shows a running program whose file was removed as its path plus " (deleted)", so the old
  // file was taken out of the folder while still in use.
  EXPECT_EQ(exe, P("brelo") + " (deleted)") << "the old file, gone from the folder";
  // The process is killed and reaped so it does not outlive the test.
  EXPECT_TRUE(running.Terminate(9));
  running.Wait();
}

}  // namespace
}  // namespace update::testing
