// Helper program for the named mutex tests. Modes (argv[1]):
//   hold <name>      creates the mutex as its owner, prints "created" or
//                    "existed", then waits to be killed
//   try-lock <name>  opens the mutex and tries to own it at once:
//                    exit 0 owned, 1 owned by someone else, 3 cannot open
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win/named_mutex.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  if (mode == "hold") {
    win::NamedMutex mutex = win::NamedMutex::Create(argv[2], true);
    if (!mutex.IsValid()) return 3;
    std::printf("%s\n", mutex.AlreadyExisted() ? "existed" : "created");
    std::fflush(stdout);
    for (;;) pause();
  }
  if (mode == "try-lock") {
    win::NamedMutex mutex = win::NamedMutex::Open(argv[2]);
    if (!mutex.IsValid()) return 3;
    return mutex.Lock(0) == WAIT_OBJECT_0 ? 0 : 1;
  }
  return 2;
}
