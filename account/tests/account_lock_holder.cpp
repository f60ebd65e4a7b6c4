// Takes the named mutex given as its argument, says "locked" (or "refused")
// on its output, and keeps it until its input closes: another process that
// has signed an account in.
#include <unistd.h>

#include <cstdio>

#include "platform/win/named_mutex.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  win::NamedMutex mutex = win::NamedMutex::Create(argv[1], false);
  const bool locked = mutex.IsValid() && mutex.Lock(0) == WAIT_OBJECT_0;
  std::printf("%s\n", locked ? "locked" : "refused");
  std::fflush(stdout);
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return locked ? 0 : 1;
}
