// A program linked and loaded like the installer: our libraries inside it and
// the payload embedded. It runs code of brelo_win and brelo_toolkit, prints
// where it runs from, and with a path writes its payload resource there.
#include <cstdio>
#include <string>

#include "platform/toolkit/text_util.h"
#include "platform/win/resource.h"
#include "platform/win/shell_folders.h"

int main(int argc, char** argv) {
  std::printf("%s %s\n", toolkit::FoldCase("ButtonUI").c_str(), win::ProgramPath().c_str());
  if (argc < 2) return 0;
  std::optional<std::string_view> payload = win::FindResource("ZIP", 176);
  if (!payload) {
    std::fprintf(stderr, "no payload resource\n");
    return 1;
  }
  return win::WriteFileAtomically(argv[1], *payload, 0600) ? 0 : 1;
}
