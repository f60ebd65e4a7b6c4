// A program linked like the installer, with our libraries inside it: it runs
// code of brelo_win and brelo_toolkit and prints where it runs from.
#include <cstdio>

#include "platform/toolkit/text_util.h"
#include "platform/win/shell_folders.h"

int main() {
  std::printf("%s %s\n", toolkit::FoldCase("ButtonUI").c_str(), win::ProgramPath().c_str());
  return 0;
}
