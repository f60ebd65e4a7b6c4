// Child processes with the shape of Windows process handles: start, wait
// with a time-out, exit code, and ending a program "with exit code N".
//
// A Process holds its child by pidfd, never by pid number: a pid can be
// reused by an unrelated program once the child has been reaped, a pidfd
// cannot. Dropping a Process never ends the program (it outlives its handle,
// as on Windows); a child that has not been waited for is then handed to a
// reaper thread that collects it when it ends, so no zombie stays behind.
// This relies on nothing else in the process reaping children it did not
// start (no waitpid(-1), no SIG_IGN for SIGCHLD).
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/types.h"

namespace win {

struct StartOptions {
  // Folder the child starts in; empty: ours.
  std::string workingFolder;
  // Variables added to our environment for the child (replacing ours of the
  // same name). Names are non-empty and hold no '='.
  std::vector<std::pair<std::string, std::string>> environment;
  // A command text that must not appear on the command line: the child finds
  // it in kCommandTextVariable (GetCommandText reads it from there first).
  std::optional<std::string> secretCommandText;
  // Descriptors that become the child's 0, 1 and 2; -1 passes on ours.
  // Every other descriptor of ours is closed in the child.
  int stdInput = -1;
  int stdOutput = -1;
  int stdError = -1;
};

class Process {
 public:
  // Starts argv[0] (searched in PATH when it holds no '/') with argv.
  // On failure the result is not valid and Error() tells why (errno value;
  // EINVAL for an empty argv or a NUL inside a word or variable).
  static Process Start(const std::vector<std::string>& argv, const StartOptions& options = {});
  // Starts a Windows-style command line split by SplitCommandText.
  static Process StartCommandText(std::string_view commandText, const StartOptions& options = {});

  Process();
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool IsValid() const;
  int Error() const;

  // For logs and /proc only; signal the process through this handle.
  pid_t Pid() const;
  // Readable once the process has ended: poll it beside a message queue,
  // then call Wait(0) or ExitCode(). -1 when not valid.
  int WaitFd() const;

  // WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT when it still
  // runs after timeoutMs (INFINITE: no limit), WAIT_FAILED when not valid.
  // Safe to call from several threads at once.
  DWORD Wait(DWORD timeoutMs = INFINITE);

  // Once it has ended: the exit status (0-255), the code given to Terminate
  // when that is what ended it, 128 + the signal when another signal killed
  // it, -1 when someone else reaped it. Empty while it runs.
  std::optional<int> ExitCode();
  // The signal that ended it; 0 when it exited by itself or still runs.
  int ExitSignal();

  // Kills the process (SIGKILL, without waiting) and makes exitCode its exit
  // code for every waiter. False when it had already ended, so the code it
  // ended with stays.
  bool Terminate(int exitCode);

 private:
  struct State;
  explicit Process(int error);
  explicit Process(std::unique_ptr<State> state);
  void Release();

  std::unique_ptr<State> state_;
  int error_ = 0;
};

}  // namespace win
