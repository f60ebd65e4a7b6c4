// A second process for the class page's tests: finds the window of the
// given class and title, posts and sends it 3025 with a forged pointer,
// then posts and sends it 3027 (plain integers), and prints what each call
// answered: "<3025 posted> <3025 sent> <3027 posted> <3027 sent>".
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win/message.h"
#include "platform/win/window.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: class_page_peer <class> <title>\n");
    return 2;
  }
  HWND target = nullptr;
  for (int i = 0; i < 500 && !target; ++i) {
    target = win::FindWindow(argv[1], argv[2]);
    if (!target) usleep(10000);
  }
  if (!target) return 3;
  constexpr UINT kClassCreated = 3025;
  constexpr UINT kClassListChanged = 3027;
  constexpr LPARAM kForgedPointer = 0x1000;
  const bool recordPosted = win::PostMessage(target, kClassCreated, 0, kForgedPointer);
  LRESULT result = 0;
  const bool recordSent =
      win::SendMessageTimeout(target, kClassCreated, 0, kForgedPointer, SMTO_NORMAL, 5000, &result);
  const bool listPosted = win::PostMessage(target, kClassListChanged, 0, 0);
  const bool listSent = win::SendMessageTimeout(target, kClassListChanged, 0, 0, SMTO_NORMAL, 5000, &result);
  std::printf("%d %d %d %d\n", recordPosted, recordSent, listPosted, listSent);
  return 0;
}
