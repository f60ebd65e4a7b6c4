// Holds a named mutex the way a running `brelo` holds its instance mutex:
//   relaunch_mutex_holder <name> <milliseconds>
// and ends after that time (or when killed).
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/win/named_mutex.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  win::NamedMutex mutex = win::NamedMutex::Create(argv[1], true);
  if (!mutex.IsValid()) return 3;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
  return 0;
}
