// Helper program for the named event tests. Modes (argv[1]):
//   wait <name> <ms>  opens the event, prints "waiting", waits up to ms:
//                     exit 0 signalled, 1 timed out, 3 cannot open
//   set <name>        opens the event and sets it
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/named_event.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  win::NamedEvent event = win::NamedEvent::Open(argv[2]);
  if (!event.IsValid()) return 3;
  if (mode == "wait" && argc > 3) {
    std::printf("waiting\n");
    std::fflush(stdout);
    DWORD result = event.Wait(static_cast<DWORD>(std::atol(argv[3])));
    return result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 1 : 4;
  }
  if (mode == "set") return event.Set() ? 0 : 4;
  return 2;
}
