// Tests of win::NamedEvent, in this process and against child processes
// (named_event_test_child).
#include "platform/win/named_event.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "platform/win/process.h"
#include "testing/test_env.h"

namespace {

// The helper is looked for next to the test binary; its "wait" mode prints "waiting", then exits 0
// if signalled, 1 on time-out, 3 if the event cannot be opened and 4 if the wait fails.
std::string ChildPath() { return testenv::ExecutableDir() + "/win_named_event_test_child"; }

// A child still waiting when the test signals it must not have given up already; a child that
// times out exits 1 and fails the exit-code checks.
constexpr DWORD kChildPatienceMs = 10000;

// Runs a script of steps: "S" Set, "R" Reset, "W+"/"W-" Wait(0) gets the
// signal / times out, "P+"/"P-" the poll descriptor is / is not readable.
void RunScript(win::NamedEvent& event, const std::string& script, const std::string& what) {
  // Steps are split on whitespace, so "W+" is one token and a step is never empty; a fatal
  // assertion here returns only from RunScript, so the caller goes on with the next script.
  std::istringstream steps(script);
  int index = 0;
  for (std::string step; steps >> step; ++index) {
    // Each failure names the case, index and token, e.g. "named auto/clear step 4 W+".
    std::string where = what + " step " + std::to_string(index) + " " + step;
    if (step == "S") {
      ASSERT_TRUE(event.Set()) << where;
    } else if (step == "R") {
      ASSERT_TRUE(event.Reset()) << where;
    } else if (step[0] == 'W') {
      // For an auto-reset event a successful Wait(0) also clears the signal, which the "P-" and
      // "W-" steps that follow it check.
      ASSERT_EQ(event.Wait(0), step[1] == '+' ? WAIT_OBJECT_0 : WAIT_TIMEOUT) << where;
    } else if (step[0] == 'P') {
      pollfd entry{event.PollFd(), POLLIN, 0};
      // With a zero time-out poll gives 1 when the descriptor is readable and 0 otherwise; "P+ W+"
      // in the auto-reset scripts shows that polling leaves the signal for the next wait.
      ASSERT_EQ(poll(&entry, 1, 0), step[1] == '+' ? 1 : 0) << where;
    } else {
      FAIL() << "bad step " << where;
    }
  }
}

// Both reset modes are tried with both initial states: for auto/clear "S S W+ W-" shows two Sets
// before a wait leave one signal, while manual/clear's "W+ W+" shows a manual event stays set
// until R.
TEST(NamedEvent, ResetModesAndInitialStates) {
  struct Case {
    bool manualReset;
    bool initialState;
    const char* script;
  } cases[] = {
      {false, false, "P- W- S P+ W+ P- W- S S W+ W-"},
      {false, true, "W+ W- S R W- P-"},
      {true, false, "W- S W+ W+ P+ R P- W- S S W+ R W-"},
      {true, true, "P+ W+ W+ R W-"},
  };
  int number = 0;
  for (const auto& c : cases) {
    std::string what = std::string(c.manualReset ? "manual" : "auto") + (c.initialState ? "/set" : "/clear");
    // Each case gets its own name, so no case can open an event left over from the one before.
    win::NamedEvent named = win::NamedEvent::Create("event" + std::to_string(number++), c.manualReset, c.initialState);
    ASSERT_TRUE(named.IsValid()) << named.Error();
    EXPECT_EQ(named.IsManualReset(), c.manualReset);
    RunScript(named, c.script, "named " + what);
    // The unnamed event must pass the same script, so both kinds keep one set of reset rules.
    win::NamedEvent unnamed = win::NamedEvent::CreateUnnamed(c.manualReset, c.initialState);
    ASSERT_TRUE(unnamed.IsValid()) << unnamed.Error();
    RunScript(unnamed, c.script, "unnamed " + what);
  }
}

// The second Create asks for auto-reset and clear, yet must see the first handle's manual-reset,
// signalled event; the "Global\" prefix and the bare name "done" reach the same event.
TEST(NamedEvent, TheFirstHandleFixesModeAndStateAndTheyEndWithTheLastHandle) {
  {
    win::NamedEvent maker = win::NamedEvent::Create("Global\\done", true, true);
    ASSERT_FALSE(maker.AlreadyExisted());
    win::NamedEvent second = win::NamedEvent::Create("Global\\done", false, false);
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_TRUE(second.IsManualReset());
    EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);
    win::NamedEvent opened = win::NamedEvent::Open("done");
    ASSERT_TRUE(opened.IsValid()) << opened.Error();
    EXPECT_TRUE(opened.IsManualReset());
    EXPECT_EQ(opened.Wait(0), WAIT_OBJECT_0);
  }
  // Outside the block every handle is closed, so opening by name fails with ENOENT and the next
  // Create starts an event with its own mode and state.
  EXPECT_EQ(win::NamedEvent::Open("done").Error(), ENOENT);
  win::NamedEvent fresh = win::NamedEvent::Create("done", false, false);
  EXPECT_FALSE(fresh.AlreadyExisted());
  EXPECT_FALSE(fresh.IsManualReset());
  EXPECT_EQ(fresh.Wait(0), WAIT_TIMEOUT) << "the signal outlived every handle";
}

TEST(NamedEvent, RefusedNamesGiveAnErrorAndCreateNoFile) {
  std::set<std::string> before;
  // Every path under the test root is recorded before and compared after, so any file a refused
  // name left behind shows up as a difference.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testenv::Root())) {
    before.insert(entry.path().string());
  }
  // A path separator, parent references, the empty name and a control character must each be
  // refused.
  for (const char* name : {"a/b", "../escape", "..", "", "bad\x01name"}) {
    win::NamedEvent event = win::NamedEvent::Create(name, false, false);
    EXPECT_FALSE(event.IsValid()) << name;
    EXPECT_EQ(event.Error(), EINVAL) << name;
    // An invalid event still answers calls: Set gives false and Wait gives WAIT_FAILED.
    EXPECT_FALSE(event.Set()) << name;
    EXPECT_EQ(event.Wait(0), WAIT_FAILED) << name;
    EXPECT_EQ(win::NamedEvent::Open(name).Error(), EINVAL) << name;
  }
  std::set<std::string> after;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testenv::Root())) {
    after.insert(entry.path().string());
  }
  EXPECT_EQ(after, before);
}

// A child waiting on the event; started returns once it is about to wait.
class Waiter {
 public:
  // The read end is close-on-exec, so only the write end, given as standard output, reaches the
  // child.
  explicit Waiter(const std::string& name) {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    win::StartOptions options;
    options.stdOutput = fds[1];
    process_ = win::Process::Start({ChildPath(), "wait", name, std::to_string(kChildPatienceMs)}, options);
    // Closing the parent's copy of the write end lets read see end of file if the child exits
    // without printing, instead of blocking.
    close(fds[1]);
    char line[16] = {};
    // read returns after the child's first flushed write, at most 15 bytes so the zeroed buffer
    // stays terminated; a failed or empty read leaves Said empty, which the checks for "waiting\n"
    // catch.
    said_ = read(fds[0], line, sizeof line - 1) > 0 ? line : "";
    close(fds[0]);
  }
  win::Process& Process() { return process_; }
  const std::string& Said() const { return said_; }

 private:
  win::Process process_;
  std::string said_;
};

// The second half swaps roles: the child sets and this process waits, with the same patience a
// child waiter gets.
TEST(NamedEvent, ASetInOneProcessWakesAWaiterInAnother) {
  win::NamedEvent event = win::NamedEvent::Create("wake", false, false);
  Waiter waiter("wake");
  ASSERT_EQ(waiter.Said(), "waiting\n");
  ASSERT_TRUE(event.Set());
  ASSERT_EQ(waiter.Process().Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(waiter.Process().ExitCode(), 0);

  win::Process setter = win::Process::Start({ChildPath(), "set", "wake"});
  EXPECT_EQ(event.Wait(kChildPatienceMs), WAIT_OBJECT_0);
  EXPECT_EQ(setter.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(setter.ExitCode(), 0);
}

TEST(NamedEvent, AnAutoResetSetWakesOneWaitOnly) {
  win::NamedEvent event = win::NamedEvent::Create("one", false, false);
  Waiter first("one");
  Waiter second("one");
  ASSERT_EQ(first.Said(), "waiting\n");
  ASSERT_EQ(second.Said(), "waiting\n");

  ASSERT_TRUE(event.Set());
  pollfd ends[2] = {{first.Process().WaitFd(), POLLIN, 0}, {second.Process().WaitFd(), POLLIN, 0}};
  // Each WaitFd becomes readable when its child ends; exactly one must be ready within the
  // patience time.
  ASSERT_EQ(poll(ends, 2, static_cast<int>(kChildPatienceMs)), 1) << "one Set woke two waits";
  // revents is nonzero only for a descriptor poll reported ready, which tells which child took the
  // signal.
  Waiter& woken = ends[0].revents ? first : second;
  Waiter& still = ends[0].revents ? second : first;
  EXPECT_EQ(woken.Process().Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(woken.Process().ExitCode(), 0);
  // The signal is used up: nobody else gets it.
  EXPECT_EQ(still.Process().Wait(100), WAIT_TIMEOUT);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);

  // A second Set releases the remaining child, which would otherwise time out and exit 1.
  ASSERT_TRUE(event.Set());
  EXPECT_EQ(still.Process().Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(still.Process().ExitCode(), 0);
}

TEST(NamedEvent, AManualResetSetReleasesEveryWaiter) {
  win::NamedEvent event = win::NamedEvent::Create("all", true, false);
  Waiter first("all");
  Waiter second("all");
  ASSERT_EQ(first.Said(), "waiting\n");
  ASSERT_EQ(second.Said(), "waiting\n");
  ASSERT_TRUE(event.Set());
  // Both children must have been woken and exited 0 by the single Set.
  for (Waiter* waiter : {&first, &second}) {
    EXPECT_EQ(waiter->Process().Wait(), WAIT_OBJECT_0);
    EXPECT_EQ(waiter->Process().ExitCode(), 0);
  }
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0) << "a manual-reset event stays set";
}

}  // namespace
