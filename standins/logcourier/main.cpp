// The outside log uploader's stand-in. All it does is what the browser host
// can see of the real one: it builds the web-log keeper in the uploader's
// role, so it owns the upload keeper when no other uploader does, and holds
// it until told to stop. Stop: close its standard input, or send SIGTERM or
// SIGINT; it then exits 0, releasing the keeper. It prints one line once the
// keeper is held: "logcourier ready: upload keeper owned" or "... busy" when
// another uploader owns it.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "browser/host/weblog_keeper.h"

namespace {

// Until standard input reaches its end (or fails) or a stop signal comes.
void WaitUntilToldToStop(int signalFd) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}};
  char buffer[256];
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (fds[0].revents) {
      ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
  }
}

}  // namespace

int main() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Blocked before anything else runs, so a stop sent early waits for us.
  if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0) return 1;
  int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::perror("logcourier: signalfd");
    return 1;
  }

  WebLogKeeper& keeper = WebLogKeeper::Instance();
  std::printf("logcourier ready: upload keeper %s\n", keeper.OwnsUploadKeeper() ? "owned" : "busy");
  std::fflush(stdout);

  WaitUntilToldToStop(signalFd);
  close(signalFd);
  return 0;  // the keeper is released by static destruction
}
