/*
 * Starts a peer with posix_spawn, with its standard output on a pipe whose read end the object
 * keeps. Wait, HasEnded and KillNow reap the child and set pid_ to -1, and that stops the
 * destructor from killing it.
 */
#include "testing/peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace testenv {

namespace {

// Returns the exit code, or 128 plus the signal: a peer ended by SIGKILL (9) gives 137.
int CodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

PeerProcess::PeerProcess(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both pipe ends are close-on-exec, but dup2 onto descriptor 1 clears that flag for the copy, so
  // the peer keeps only its standard output.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  EXPECT_GT(pid_, 0) << "cannot start " << args[0];
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end, so Output reaches end of file once the peer and anything
  // sharing its output close theirs.
  close(fds[1]);
  out_ = fds[0];
}

PeerProcess::~PeerProcess() {
  if (pid_ > 0) KillNow();
  close(out_);
}

int PeerProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return CodeOf(status);
}

bool PeerProcess::HasEnded(int& code) {
  // When the peer was already reaped, this returns true and leaves code unchanged.
  if (pid_ <= 0) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  code = CodeOf(status);
  return true;
}

void PeerProcess::KillNow() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  Wait();
}

std::string PeerProcess::Output() {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(out_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace testenv
