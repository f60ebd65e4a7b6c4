// A small program standing in for an installed `brelo`: the check reads only
// the version note of its file and never runs it.
#include <cstdio>

int main() {
  std::puts("update check stub");
  return 0;
}
