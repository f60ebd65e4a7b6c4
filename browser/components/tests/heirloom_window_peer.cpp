// A window in a second process for the service object's tests: the main
// program's main frame or a browser host.
//   heirloom_window_peer <class> <title> <copies> <seconds> [quiet]
// makes a top-level window of that class and title, writes one line per
// WM_COPYDATA it is sent ("copy <wParam> <dwData> <cbData> <text>", the text
// read as UTF-16 up to its NUL) and ends with 0 after <copies> of them
// (0: never), with 5 when its loop gets WM_QUIT ("quit" written), or with 4
// after <seconds>. Quiet, it writes only its count of copies at the end (a
// benchmark sends more lines than the pipe holds before it is read).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  const bool quiet = argc == 6 && std::string(argv[5]) == "quiet";
  const long copies = std::atol(argv[3]);
  const long seconds = std::atol(argv[4]);
  long received = 0;
  HWND window = win::CreateMessageWindow(
      {argv[1], argv[2], nullptr, WS_VISIBLE, 0}, [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_COPYDATA) return 0;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::string text;
        std::size_t units = data->cbData / 2;
        const auto* bytes = static_cast<const unsigned char*>(data->lpData);
        std::size_t end = 0;
        while (end < units && (bytes[2 * end] || bytes[2 * end + 1])) ++end;
        if (auto utf8 = win::Utf16LeBytesToUtf8(data->lpData, end * 2)) text = *utf8;
        if (!quiet) std::printf("copy %lu %lu %u %s\n", static_cast<unsigned long>(wParam),
                    static_cast<unsigned long>(data->dwData), data->cbData, text.c_str());
        std::fflush(stdout);
        ++received;
        if (copies > 0 && received == copies) win::PostQuitMessage(0);
        return 1;
      });
  if (!window) return 3;
  win::SetTimer(window, 1, static_cast<UINT>(seconds * 1000),
                [](HWND, UINT, UINT_PTR, DWORD) { win::PostQuitMessage(4); });
  const int code = win::RunMessageLoop();
  if (quiet) std::printf("copies %ld\n", received);
  if (code == 0 && (copies == 0 || received < copies)) {
    std::printf("quit\n");
    std::fflush(stdout);
    return 5;
  }
  win::DestroyWindow(window);
  return code;
}
