// Helper program for the crash dump tests: installs the handler for
// argv[1] (folder) and argv[2] (prefix), then crashes as argv[3] says:
// segv, stack-overflow, bus, fpe, ill, abort, or folder-gone (the folder is
// removed after install, then a segv). Exit 3: the handler was refused.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/win/crash_dump.h"

namespace {

__attribute__((noinline)) int Recurse(volatile char* previous, long depth, long limit) {
  volatile char frame[512];
  frame[0] = static_cast<char>(previous ? previous[0] + 1 : 0);
  if (depth == limit) return frame[0];
  return Recurse(frame, depth + 1, limit) + frame[1];
}

// The hardware trap is the point here, not the sanitizer's report of it.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int Divide(int numerator, int divisor) {
  return numerator / divisor;
}

void TouchTruncatedMapping() {
  int fd = memfd_create("empty", 0);  // size 0: any access beyond it is SIGBUS
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  if (page != MAP_FAILED) (void)page[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the tests want the dump, not a core file
  if (!win::InstallCrashDumpHandler(argv[1], argv[2])) return 3;
  std::string mode = argv[3];
  volatile int zero = 0;
  if (mode == "folder-gone") {
    rmdir(argv[1]);
    mode = "segv";
  }
  if (mode == "segv") *reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(16 + zero)) = 1;
  if (mode == "stack-overflow") return Recurse(nullptr, 0, -1 + zero);
  if (mode == "bus") TouchTruncatedMapping();
  if (mode == "fpe") return Divide(7, zero);
  if (mode == "ill") __builtin_trap();
  if (mode == "abort") std::abort();
  return 4;
}
