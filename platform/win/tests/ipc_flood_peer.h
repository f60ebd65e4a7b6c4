// win_message_peer's flood (idle connections to one process's message
// socket, made again at once when dropped), for the tests and the bench.
#pragma once

#include <optional>
#include <string>

#include "platform/win/process.h"

namespace win::ipctest {

struct FloodTotals {
  long connects = 0;
  long drops = 0;
};

class FloodPeer {
 public:
  // <processes> processes of <clients> connections each flood the socket of
  // targetPid until Stop(), or for maxSeconds at most.
  FloodPeer(const std::string& peerProgram, int targetPid, int processes, int clients, int maxSeconds);
  ~FloodPeer();
  FloodPeer(const FloodPeer&) = delete;
  FloodPeer& operator=(const FloodPeer&) = delete;

  bool Started() const { return process_.IsValid(); }
  bool Running();
  // Ends its standard input and waits for it: the connections it made and
  // saw dropped; nullopt when it failed or printed nothing.
  std::optional<FloodTotals> Stop();

 private:
  Process process_;
  int input_ = -1;   // our end of its standard input
  int output_ = -1;  // our end of its standard output
};

}  // namespace win::ipctest
