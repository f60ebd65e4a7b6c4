// A program linked and loaded like the installer: our libraries inside it and
// the payload appended. It runs code of brelo_win and brelo_toolkit, prints
// where it runs from, and with a path writes its checked payload there.
#include <cstdio>
#include <string>

#include "platform/toolkit/text_util.h"
#include "platform/win/shell_folders.h"
#include "setup/install/install_payload.h"

int main(int argc, char** argv) {
  std::printf("%s %s\n", toolkit::FoldCase("ButtonUI").c_str(), win::ProgramPath().c_str());
  if (argc < 2) return 0;
  std::optional<std::string_view> payload = install::FindPayload();
  if (!payload) {
    std::fprintf(stderr, "no whole payload\n");
    return 1;
  }
  return win::WriteFileAtomically(argv[1], *payload, 0600) ? 0 : 1;
}
