// Test helper: a small program whose file the version-stamp tests read; it is
// never run.
#include <cstdio>

int main() {
  std::puts("version stamp test helper");
  return 0;
}
