// A second process for the cross-process message tests. Modes:
//   serve <class> <title>   a window that counts posted pings and hashes copy data
//   hang <class> [title]    a window whose thread never answers
//   copydata <class> <title> finds that window and sends it copy data
//   activate <prop>         raises the window that carries the property
//   records <class> <title> finds that window, posts and sends it a record
//                           message (3025) and an integer message (3030)
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

using namespace win;

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kAskCount = WM_USER + 2;
constexpr UINT kShowYourself = 1424;

std::uint32_t Fnv1a(const void* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

int Serve(const char* cls, const char* title) {
  long inOrder = 0;
  bool broken = false;
  CreateMessageWindow({cls, title, nullptr, WS_VISIBLE, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    switch (msg) {
      case kPing:
        if (static_cast<long>(w) == inOrder) ++inOrder; else broken = true;
        return 0;
      case kAskCount:
        return broken ? -1 : inOrder;
      case WM_COPYDATA: {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
        return static_cast<LRESULT>(Fnv1a(data->lpData, data->cbData)) ^ static_cast<LRESULT>(w << 40);
      }
      case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
      default:
        return 0;
    }
  });
  return RunMessageLoop();
}

int Hang(const char* cls, const char* title) {
  CreateMessageWindow({cls, title, nullptr, WS_VISIBLE, 0}, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
  for (;;) pause();
}

HWND WaitForWindow(const char* cls, const char* title) {
  for (int i = 0; i < 500; ++i) {
    if (HWND hwnd = FindWindow(cls, title)) return hwnd;
    usleep(10000);
  }
  return nullptr;
}

int SendCopyData(const char* cls, const char* title) {
  HWND target = WaitForWindow(cls, title);
  if (!target) return 3;
  // 100,000 UTF-16LE characters, Chinese among them.
  std::u16string text;
  for (int i = 0; i < 100000; ++i) text += static_cast<char16_t>(i % 7 == 0 ? u'中' : u'a' + i % 26);
  COPYDATASTRUCT big{1, static_cast<DWORD>(text.size() * 2), text.data()};
  LRESULT bigResult = 0;
  bool bigOk = SendMessageTimeout(target, WM_COPYDATA, 2, reinterpret_cast<LPARAM>(&big), SMTO_NORMAL, 10000, &bigResult);
  // A block whose cbData is shorter than its buffer: only cbData bytes go.
  char block[64];
  std::memset(block, 'x', sizeof block);
  COPYDATASTRUCT small{2, 8, block};
  LRESULT smallResult = 0;
  bool smallOk = SendMessageTimeout(target, WM_COPYDATA, 3, reinterpret_cast<LPARAM>(&small), SMTO_NORMAL, 10000, &smallResult);
  // A pointer parameter cannot cross: refused here, never delivered there.
  bool pointerSent = SendMessageTimeout(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"), SMTO_NORMAL, 1000, nullptr);
  bool pointerPosted = PostMessage(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"));
  std::printf("%d %lld %d %lld %d %d\n", bigOk, static_cast<long long>(bigResult), smallOk,
              static_cast<long long>(smallResult), pointerSent, pointerPosted);
  return 0;
}

// 3025 carries a record pointer in the receiving program; from here it is
// only a number, which the receiver must refuse. 3030 is a plain integer.
int SendRecords(const char* cls, const char* title) {
  HWND target = WaitForWindow(cls, title);
  if (!target) return 3;
  constexpr UINT kRecord = 3025;
  constexpr UINT kInteger = 3030;
  constexpr LPARAM kForgedPointer = 0x1000;
  bool recordPosted = PostMessage(target, kRecord, 1, kForgedPointer);
  LRESULT recordResult = 0;
  bool recordSent = SendMessageTimeout(target, kRecord, 2, kForgedPointer, SMTO_NORMAL, 5000, &recordResult);
  bool integerPosted = PostMessage(target, kInteger, 3, 33);
  LRESULT integerResult = 0;
  bool integerSent = SendMessageTimeout(target, kInteger, 4, 44, SMTO_NORMAL, 5000, &integerResult);
  std::printf("%d %d %lld %d %d %lld\n", recordPosted, recordSent, static_cast<long long>(recordResult), integerPosted,
              integerSent, static_cast<long long>(integerResult));
  return 0;
}

int Activate(const char* prop) {
  for (const WindowInfo& info : EnumTopLevelWindows()) {
    if (info.props.count(prop) == 0 || info.props.at(prop) == 0) continue;
    if (!info.visible) PostMessage(info.hwnd, kShowYourself, 0, 0);
    if (info.minimized) ShowWindow(info.hwnd, SW_RESTORE);
    SetForegroundWindow(info.hwnd);
    return 0;
  }
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && argc == 4) return Serve(argv[2], argv[3]);
  if (mode == "hang" && (argc == 3 || argc == 4)) return Hang(argv[2], argc == 4 ? argv[3] : "");
  if (mode == "copydata" && argc == 4) return SendCopyData(argv[2], argv[3]);
  if (mode == "activate" && argc == 3) return Activate(argv[2]);
  if (mode == "records" && argc == 4) return SendRecords(argv[2], argv[3]);
  std::fprintf(stderr, "usage: win_message_peer serve|hang|copydata|activate|records ...\n");
  return 2;
}
