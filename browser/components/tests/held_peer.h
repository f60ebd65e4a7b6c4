// A program of the tests' build that holds something until the test lets
// go: started with its standard input and output on pipes, it says a line
// when ready and stops when its input closes. Kept and ended by its
// win::Process handle (a pidfd), never by name.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win/process.h"
#include "platform/win/shell_folders.h"
#include "testing/test_env.h"

namespace heldpeer {

class HeldPeer {
 public:
  HeldPeer(const std::vector<std::string>& argv, std::vector<std::pair<std::string, std::string>> environment = {}) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    win::StartOptions options;
    options.environment = std::move(environment);
    for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
    options.stdInput = in[0];
    options.stdOutput = out[1];
    process_ = win::Process::Start(argv, options);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }

  // One that does not let go when told is killed, so a failed test leaves
  // nothing running.
  ~HeldPeer() {
    Stop();
    if (process_.IsValid() && process_.Wait(10000) == WAIT_TIMEOUT) {
      process_.Terminate(9);
      process_.Wait();
    }
    if (output_ >= 0) close(output_);
  }

  HeldPeer(const HeldPeer&) = delete;
  HeldPeer& operator=(const HeldPeer&) = delete;

  win::Process& Process() { return process_; }

  // The next line it writes, without its '\n'; what came before the end
  // when it ends first.
  std::string ReadLine() {
    std::string line;
    char c;
    while (output_ >= 0 && read(output_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }

  // Everything it writes from here until it closes its output.
  std::string ReadToEnd() {
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while (output_ >= 0 && (got = read(output_, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
    return bytes;
  }

  // Closes its standard input: the sign to let go.
  void Stop() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // Stops it and waits: its exit code, -1 when it cannot be had.
  int StopAndWait() {
    Stop();
    if (!process_.IsValid() || process_.Wait() != WAIT_OBJECT_0) return -1;
    return process_.ExitCode().value_or(-1);
  }

 private:
  win::Process process_;
  int input_ = -1;
  int output_ = -1;
};

// One case of this very test executable, run in a fresh process that keeps
// the test's folders and the variables given (cases a test runs this way are
// left out of ctest's list by CHILD_CASES).
inline HeldPeer StartChildCase(const std::string& caseName,
                               std::vector<std::pair<std::string, std::string>> environment = {}) {
  environment.emplace_back("BRELO_TEST_CHILD", "1");
  return HeldPeer({win::ProgramPath(), "--gtest_filter=" + caseName}, std::move(environment));
}

}  // namespace heldpeer
