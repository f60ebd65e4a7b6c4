// Stands in for the relaunched program: writes where it runs from and in
// which folder ("<exe>\n<cwd>\n<argument count>\n") to $RELAUNCH_REPORT.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
  const char* report = std::getenv("RELAUNCH_REPORT");
  if (!report) return 2;
  char exe[PATH_MAX] = {};
  char cwd[PATH_MAX] = {};
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) < 0 || !getcwd(cwd, sizeof cwd)) return 3;
  FILE* out = std::fopen(report, "w");
  if (!out) return 4;
  std::fprintf(out, "%s\n%s\n%d\n", exe, cwd, argc);
  return std::fclose(out) == 0 ? 0 : 5;
}
