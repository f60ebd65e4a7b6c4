// Tests of win::Process against real child processes (process_test_child).
#include "platform/win/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
extern "C" {  // glibc 2.36's header lacks its C++ linkage guard
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "platform/win/command_line.h"
#include "testing/test_env.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Helper modes: exit with a given code, sleep until a signal, read standard input to its end,
// report what it got, and pid-reuse.
std::string ChildPath() { return testenv::ExecutableDir() + "/win_process_test_child"; }

// A pipe whose read end the test keeps; the write end goes to a child.
class Pipe {
 public:
  // Both ends are close-on-exec; if pipe2 fails both stay -1, CloseWrite skips them and ReadToEnd
  // returns an empty string.
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read_ = fds[0];
      write_ = fds[1];
    }
  }
  ~Pipe() {
    CloseWrite();
    if (read_ >= 0) close(read_);
  }
  int ReadEnd() const { return read_; }
  int WriteEnd() const { return write_; }
  // A second call does nothing, since the end is marked -1 after its first close.
  void CloseWrite() {
    if (write_ >= 0) close(write_);
    write_ = -1;
  }
  std::string ReadToEnd() {
    // Our own write end must be closed first, or read would never see end of file while this copy
    // keeps the pipe open.
    CloseWrite();
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = read(read_, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
    return bytes;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

// The "key=value" lines of a child in report mode.
using Report = std::multimap<std::string, std::string>;

// options is taken by value, so setting the standard descriptors here leaves the caller's copy as
// it was.
Report RunReport(const std::vector<std::string>& argv, win::StartOptions options = {}) {
  Pipe output;
  // Standard input comes from /dev/null so the child cannot read the test runner's input.
  int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  options.stdInput = devNull;
  options.stdOutput = output.WriteEnd();
  win::Process child = win::Process::Start(argv, options);
  // Closed only after Start, which has to hand the descriptor to the child.
  close(devNull);
  EXPECT_TRUE(child.IsValid()) << "start failed: " << child.Error();
  // Output is read to its end before Wait, so a child writing more than the pipe holds is not left
  // blocked while the test waits for it to exit.
  std::istringstream lines(output.ReadToEnd());
  EXPECT_EQ(child.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitCode(), 0);
  Report report;
  for (std::string line; std::getline(lines, line);) {
    auto equals = line.find('=');
    // Lines are split at the first '=', so "value=v=1 two" gives key "value" and value "v=1 two";
    // lines with no '=' are dropped.
    if (equals != std::string::npos) report.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return report;
}

std::string One(const Report& report, const std::string& key) {
  auto found = report.find(key);
  // "(missing)" makes an absent key show up plainly in the failure message instead of as an empty
  // string.
  return found == report.end() ? "(missing)" : found->second;
}

std::vector<std::string> All(const Report& report, const std::string& key) {
  std::vector<std::string> values;
  // A multimap keeps equal keys in insertion order, so the "arg" values come back in the child's
  // argv order.
  for (auto [it, end] = report.equal_range(key); it != end; ++it) values.push_back(it->second);
  return values;
}

TEST(Process, ReportsTheCodeTheChildExitsWith) {
  // 255 is the largest code an exit status can carry; ExitSignal must be 0 for each of these
  // normal exits.
  for (int code : {0, 4, 33, 44, 255}) {
    win::Process child = win::Process::Start({ChildPath(), "exit", std::to_string(code)});
    ASSERT_TRUE(child.IsValid()) << child.Error();
    EXPECT_EQ(child.Wait(), WAIT_OBJECT_0) << code;
    EXPECT_EQ(child.ExitCode(), code);
    EXPECT_EQ(child.ExitSignal(), 0) << code;
  }
}

TEST(Process, TerminateReportsItsExitCodeToEveryWaiter) {
  win::Process child = win::Process::Start({ChildPath(), "sleep"});
  ASSERT_TRUE(child.IsValid()) << child.Error();
  // While the child runs there is no exit code yet.
  EXPECT_EQ(child.ExitCode(), std::nullopt);

  constexpr int kWaiters = 3;
  DWORD results[kWaiters] = {};
  std::optional<int> codes[kWaiters];
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    // Each thread gets its own index by value and shares the child and arrays by reference,
    // writing only its own slot.
    waiters.emplace_back([&, i] {
      results[i] = child.Wait();
      codes[i] = child.ExitCode();
    });
  }
  // All three threads wait at once and each must see the code given to Terminate.
  EXPECT_TRUE(child.Terminate(4));
  for (auto& waiter : waiters) waiter.join();
  for (int i = 0; i < kWaiters; ++i) {
    EXPECT_EQ(results[i], WAIT_OBJECT_0);
    EXPECT_EQ(codes[i], 4);
  }
  // Terminate's code is reported as the exit code even though the child died of SIGKILL.
  EXPECT_EQ(child.ExitSignal(), SIGKILL);
  EXPECT_FALSE(child.Terminate(5)) << "an ended process cannot be ended again";
  EXPECT_EQ(child.ExitCode(), 4);
}

TEST(Process, TerminateAfterTheChildEndedKeepsItsOwnCode) {
  win::Process child = win::Process::Start({ChildPath(), "exit", "33"});
  ASSERT_EQ(child.Wait(), WAIT_OBJECT_0);
  // The child ended on its own with 33; a late Terminate fails and must not replace that code.
  EXPECT_FALSE(child.Terminate(4));
  EXPECT_EQ(child.ExitCode(), 33);
}

TEST(Process, AChildKilledByAnotherSignalReports128PlusTheSignal) {
  win::Process child = win::Process::Start({ChildPath(), "sleep"});
  ASSERT_TRUE(child.IsValid()) << child.Error();
  // WaitFd is used as a pidfd, so SIGTERM goes straight to the child without Terminate.
  ASSERT_EQ(pidfd_send_signal(child.WaitFd(), SIGTERM, nullptr, 0), 0);
  EXPECT_EQ(child.Wait(), WAIT_OBJECT_0);
  // With SIGTERM as 15 the expected code is 143.
  EXPECT_EQ(child.ExitCode(), 128 + SIGTERM);
  EXPECT_EQ(child.ExitSignal(), SIGTERM);
}

TEST(Process, WaitWithATimeOutOnARunningChildTimesOut) {
  win::Process child = win::Process::Start({ChildPath(), "sleep"});
  ASSERT_TRUE(child.IsValid()) << child.Error();
  auto start = steady_clock::now();
  // Wait(0) answers at once; Wait(60) must block at least 60 ms, and the 5 s bound shows the limit
  // was kept rather than waiting for the child.
  EXPECT_EQ(child.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(child.Wait(60), WAIT_TIMEOUT);
  auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(60));
  EXPECT_LT(waited, milliseconds(5000)) << "the time-out was not kept";
  EXPECT_EQ(child.ExitCode(), std::nullopt);
  // The still-running child is ended so it does not outlive the test.
  EXPECT_TRUE(child.Terminate(4));
  EXPECT_EQ(child.Wait(), WAIT_OBJECT_0);
}

TEST(Process, WaitFdBecomesReadableWhenTheChildEnds) {
  win::Process child = win::Process::Start({ChildPath(), "exit", "9"});
  ASSERT_TRUE(child.IsValid()) << child.Error();
  pollfd entry{child.WaitFd(), POLLIN, 0};
  // Up to 10 s for the child to exit; the descriptor turns readable without the test calling Wait.
  ASSERT_EQ(poll(&entry, 1, 10000), 1);
  // Wait(0) right after poll must already see the end and give code 9.
  EXPECT_EQ(child.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitCode(), 9);
}

// Inside a private pid namespace the helper reaps a child behind its
// handle's back and gives the same pid to a new process: Terminate through
// the handle must not touch that process.
TEST(Process, ASignalThroughTheHandleNeverReachesAReusedPid) {
  win::Process checker = win::Process::Start({ChildPath(), "pid-reuse"});
  ASSERT_TRUE(checker.IsValid()) << checker.Error();
  ASSERT_EQ(checker.Wait(), WAIT_OBJECT_0);
  // value_or(-2) keeps a missing code apart from every helper code.
  int code = checker.ExitCode().value_or(-2);
  // 77 means the helper could not set up the namespaces or the pid it needed, so the check cannot
  // run here.
  if (code == 77) GTEST_SKIP() << "no user and pid namespaces on this machine";
  // Each code names the first check in the helper that failed, so the message says what went
  // wrong.
  const std::map<int, std::string> meanings = {
      {10, "the child could not be started"},
      {11, "the child could not be reaped behind the handle"},
      {12, "Terminate claimed to end a process that was gone"},
      {13, "the process that took over the pid was killed"},
      {14, "Wait did not see the reaped process as ended"},
      {15, "ExitCode reported a status that was not the child's"},
  };
  EXPECT_EQ(code, 0) << (meanings.count(code) ? meanings.at(code) : "unexpected code");
}

TEST(Process, TheChildGetsItsOptionsAndNoOtherDescriptor) {
  std::string folder = testenv::MakeTempDir("cwd");
  int leaked = open("/dev/null", O_RDONLY);  // deliberately not close-on-exec
  ASSERT_GE(leaked, 0);
  win::StartOptions options;
  // The arguments include a space, a quote and an empty word, and the environment value holds an
  // '=' and a space.
  options.workingFolder = folder;
  options.environment = {{"TEST_VALUE", "v=1 two"}};
  Report report = RunReport({ChildPath(), "report", "a b", "c\"d", ""}, options);
  // The leaked descriptor stays open in the test until the child has run.
  close(leaked);

  EXPECT_EQ(One(report, "cwd"), folder);
  EXPECT_EQ(One(report, "value"), "v=1 two");
  // The child lists its open descriptors apart from the one reading the list, so "0,1,2" means
  // neither the leaked descriptor nor the pipe's read end reached it.
  EXPECT_EQ(One(report, "fds"), "0,1,2");
  EXPECT_EQ(All(report, "arg"), (std::vector<std::string>{"report", "a b", "c\"d", ""}));
  // The flattened command text must split back into the same words, so quoting survives the round
  // trip.
  EXPECT_EQ(win::SplitArgumentText(One(report, "text")),
            (std::vector<std::string>{"report", "a b", "c\"d", ""}));
}

TEST(Process, ASecretCommandTextReachesTheChildOnlyThroughItsEnvironment) {
  const std::string secret = "paramfile=/x/p.xml token=S3cr3t-7f2a projname=Brelo";
  win::StartOptions options;
  options.secretCommandText = secret;
  Report report = RunReport({ChildPath(), "report"}, options);

  // The child gets the text back through GetCommandText although it is not among its arguments.
  EXPECT_EQ(One(report, "text"), secret);
  // The child turns each NUL of /proc/self/cmdline into '|', so this is the program path, then
  // "report", with the final '|' from the last NUL; the secret is not among the arguments.
  EXPECT_EQ(One(report, "cmdline"), ChildPath() + "|report|");
  EXPECT_EQ(One(report, "cmdline").find("S3cr3t"), std::string::npos);
  EXPECT_EQ(One(report, "handed-over"), "unset") << "the secret would reach grandchildren";
}

TEST(Process, AnInheritedCommandTextIsNotPassedOn) {
  // The variable stays set in this test process, so a child that took it over would report its
  // value.
  ASSERT_EQ(setenv(win::kCommandTextVariable, "token=inherited", 1), 0);
  Report report = RunReport({ChildPath(), "report", "x"});
  // The text must come from the child's own arguments alone.
  EXPECT_EQ(One(report, "text"), "report x");
}

TEST(Process, StartCommandTextSplitsTheLineWindowsStyle) {
  Pipe output;
  win::StartOptions options;
  options.stdOutput = output.WriteEnd();
  // Windows-style splitting: the quoted program path is one word, "paramfile=/a b/p.xml" keeps its
  // space and loses its quotes, q\"uote becomes q"uote, and the two spaces before "end" separate
  // just two words.
  win::Process child = win::Process::StartCommandText(
      "\"" + ChildPath() + "\" report \"paramfile=/a b/p.xml\" q\\\"uote  end", options);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  std::string text = output.ReadToEnd();
  ASSERT_EQ(child.Wait(), WAIT_OBJECT_0);
  // The last three arg lines must appear together and in this order.
  EXPECT_NE(text.find("arg=paramfile=/a b/p.xml\narg=q\"uote\narg=end\n"), std::string::npos) << text;
}

TEST(Process, StartFailuresAreReportedNotThrown) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    win::StartOptions options;
    int error;
  };
  const std::string child = ChildPath();
  // Builds options with a single variable of the given name and the value "x".
  auto variable = [](std::string name) {
    win::StartOptions options;
    options.environment = {{std::move(name), "x"}};
    return options;
  };
  win::StartOptions secretWithNul;
  // The length 3 is needed, as a string built from the literal alone would stop at its NUL.
  secretWithNul.secretCommandText = std::string("a\0b", 3);
  win::StartOptions missingFolder;
  missingFolder.workingFolder = "/nonexistent/dir";
  // A bare program name that is not found gives the same ENOENT as a missing path.
  std::vector<Case> cases = {
      {"missing program", {"/nonexistent/brelo-none"}, {}, ENOENT},
      {"program not in PATH", {"brelo-none-such-program"}, {}, ENOENT},
      {"no words", {}, {}, EINVAL},
      {"NUL inside a word", {child, std::string("a\0b", 3)}, {}, EINVAL},
      {"'=' in a variable name", {child, "exit", "0"}, variable("A=B"), EINVAL},
      {"empty variable name", {child, "exit", "0"}, variable(""), EINVAL},
      {"NUL in a secret", {child, "exit", "0"}, secretWithNul, EINVAL},
      {"missing working folder", {child, "exit", "0"}, missingFolder, ENOENT},
  };
  // Every failure must come back as an invalid handle carrying an errno value, and that handle
  // must still refuse Wait and Terminate.
  for (const auto& c : cases) {
    win::Process process = win::Process::Start(c.argv, c.options);
    EXPECT_FALSE(process.IsValid()) << c.what;
    EXPECT_EQ(process.Error(), c.error) << c.what;
    EXPECT_EQ(process.Wait(0), WAIT_FAILED) << c.what;
    EXPECT_FALSE(process.Terminate(4)) << c.what;
  }
  // Command text of only blanks has no words, like the empty argv.
  EXPECT_EQ(win::Process::StartCommandText("  \t ").Error(), EINVAL);
}

TEST(Process, AMovedHandleKeepsTheChild) {
  win::Process first = win::Process::Start({ChildPath(), "exit", "12"});
  ASSERT_TRUE(first.IsValid());
  win::Process second(std::move(first));
  win::Process third;
  third = std::move(second);
  // Moved-from handles test as invalid; only third can wait on the child and collect its code.
  EXPECT_FALSE(first.IsValid());
  EXPECT_FALSE(second.IsValid());
  EXPECT_EQ(second.Wait(0), WAIT_FAILED);
  EXPECT_EQ(third.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(third.ExitCode(), 12);
}

// Our own pidfd of the child tells what happens to it after the handle is gone.
bool ReapedWithin(int pidfd, milliseconds limit) {
  // Checks again every millisecond until the limit.
  auto deadline = steady_clock::now() + limit;
  while (steady_clock::now() < deadline) {
    siginfo_t info{};
    // WNOWAIT leaves a zombie as it is; once the child has been reaped, waitid on the pidfd fails
    // with ECHILD, which counts as reaped.
    if (waitid(P_PIDFD, pidfd, &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD) return true;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return false;
}

TEST(Process, ADroppedHandleNeitherEndsTheChildNorLeavesAZombie) {
  Pipe input;
  win::StartOptions options;
  options.stdInput = input.ReadEnd();
  // The child blocks reading the pipe, so it stays alive until the test closes the write end.
  auto child = std::make_unique<win::Process>(win::Process::Start({ChildPath(), "read-stdin"}, options));
  ASSERT_TRUE(child->IsValid()) << child->Error();
  // Our own pidfd is opened before the handle is dropped and keeps watching the same process after
  // the handle is gone.
  int watch = pidfd_open(child->Pid(), 0);
  ASSERT_GE(watch, 0);
  child.reset();

  pollfd entry{watch, POLLIN, 0};
  // A zero-time poll must find the child still running after its handle was destroyed.
  EXPECT_EQ(poll(&entry, 1, 0), 0) << "dropping the handle ended the child";
  input.CloseWrite();  // now it ends by itself
  // The pidfd becomes readable once the child exits.
  ASSERT_EQ(poll(&entry, 1, 10000), 1);
  // The ended child must be reaped even though its handle is gone; a zombie would keep waitid
  // succeeding until the deadline.
  EXPECT_TRUE(ReapedWithin(watch, milliseconds(5000))) << "the ended child stayed a zombie";
  close(watch);
}

}  // namespace
