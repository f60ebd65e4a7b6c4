// Test helper: waits until its start pipe closes, then writes numbered values
// into the registry one call at a time, racing another writer.
//   win_registry_test_writer <start-fd> <key> <prefix> <count>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/win/registry.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <start-fd> <key> <prefix> <count>\n", argv[0]);
    return 2;
  }
  int startFd = std::atoi(argv[1]);
  char byte;
  while (read(startFd, &byte, 1) > 0) {
  }
  int count = std::atoi(argv[4]);
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(argv[3]) + std::to_string(i);
    win::RegStatus status = win::RegSetNumber(argv[2], name, static_cast<std::uint32_t>(i));
    if (status != win::RegStatus::kOk) {
      std::fprintf(stderr, "writing %s: %s\n", name.c_str(), win::RegStatusText(status));
      return 1;
    }
  }
  return 0;
}
