// A helper program of the tests' own build, started with its standard
// output on a pipe for the test to read. The test keeps its pid; a peer
// still running when the object goes is killed by that pid.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testenv {

class PeerProcess {
 public:
  // argv[0] is the program's path.
  explicit PeerProcess(std::vector<std::string> argv);
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Blocks until the peer ends: its exit code, 128 + the signal when one
  // ended it.
  int Wait();
  // Without blocking: true and the code once it has ended.
  bool HasEnded(int& code);
  void KillNow();
  // Everything it wrote, once it has ended.
  std::string Output();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace testenv
