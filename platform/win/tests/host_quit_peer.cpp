// A second process that posts WM_QUIT with an exit code to the window of a
// class and title: win_host_quit_peer <class> <title> <code>. Exit code 0
// once posted, 3 when no such window exists, 2 on bad arguments.
#include <cstdlib>

#include "platform/win/message.h"
#include "platform/win/window.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HWND hwnd = win::FindWindow(argv[1], argv[2]);
  if (!hwnd) return 3;
  return win::PostMessage(hwnd, WM_QUIT, static_cast<WPARAM>(std::atoi(argv[3])), 0) ? 0 : 1;
}
