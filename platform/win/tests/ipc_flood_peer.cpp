/*
 * Runs the peer program's flood mode as a child process joined by two pipes: the child reads one
 * and writes the other. Stop closes the child's input, waits for it to exit and parses its printed
 * totals. The destructor kills a child still running.
 */
#include "platform/win/tests/ipc_flood_peer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace win::ipctest {

FloodPeer::FloodPeer(const std::string& peerProgram, int targetPid, int processes, int clients, int maxSeconds) {
  int input[2];
  int output[2];
  // On failure process_ stays invalid, so Started() is false and Stop() returns nullopt.
  if (pipe2(input, O_CLOEXEC) != 0) return;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return;
  }
  StartOptions options;
  options.stdInput = input[0];
  options.stdOutput = output[1];
  process_ = Process::Start({peerProgram, "flood", std::to_string(targetPid), std::to_string(processes),
                             std::to_string(clients), std::to_string(maxSeconds)},
                            options);
  // Dropping the child's ends here lets the read in Stop() see end-of-file once the child exits.
  close(input[0]);
  close(output[1]);
  input_ = input[1];
  output_ = output[0];
}

FloodPeer::~FloodPeer() {
  if (process_.IsValid() && process_.Wait(0) != WAIT_OBJECT_0) {
    // Its forked processes end with their parent's pipe.
    process_.Terminate(9);
    process_.Wait();
  }
  if (input_ >= 0) close(input_);
  if (output_ >= 0) close(output_);
}

bool FloodPeer::Running() { return process_.IsValid() && process_.Wait(0) == WAIT_TIMEOUT; }

std::optional<FloodTotals> FloodPeer::Stop() {
  if (!process_.IsValid()) return std::nullopt;
  if (input_ >= 0) close(input_);
  input_ = -1;
  // The wait has no time-out, so it relies on the child ending once its input closes.
  if (process_.Wait() != WAIT_OBJECT_0 || process_.ExitCode() != 0) return std::nullopt;
  std::string text;
  char buffer[128];
  for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  FloodTotals totals;
  // Output "310 305" gives connects 310 and drops 305.
  if (std::sscanf(text.c_str(), "%ld %ld", &totals.connects, &totals.drops) != 2) return std::nullopt;
  return totals;
}

}  // namespace win::ipctest
