// A stand-in for `brelo` in the worker's tests: notes where it was started
// from (its /proc/self/exe) in $UPDATE_OBJ_STUB_LOG and, with "--wait",
// keeps running until it is killed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (const char* log = std::getenv("UPDATE_OBJ_STUB_LOG")) {
    char exe[4096] = {};
    const ssize_t got = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "%s\n", got > 0 ? exe : "?");
      std::fclose(file);
    }
  }
  if (argc > 1 && std::strcmp(argv[1], "--wait") == 0) {
    for (;;) pause();
  }
  return 0;
}
