// A second process for the cross-process message tests. Modes:
//   serve <class> <title>   a window that counts posted pings and hashes copy data
//   hang <class> [title]    a window whose thread never answers
//   copydata <class> <title> finds that window and sends it copy data
//   activate <prop>         raises the window that carries the property
//   records <class> <title> finds that window, posts and sends it a record
//                           message (3025) and an integer message (3030)
//   exhaust                 a window that gets a ping through its own socket
//                           while every descriptor is taken; prints the
//                           CPU time of the exhausted 1.5 s and how long
//                           after the descriptors were freed the ping came
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/ipc.h"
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

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// A ping frame left in this process's own socket; the descriptor stays
// open, so accepting it needs one more.
bool PingOwnSocket(HWND target) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = ipc::WindowsFolder() + "/" + std::to_string(getpid()) + ".sock";
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  FrameHeader header;
  header.target = reinterpret_cast<std::uintptr_t>(target);
  header.msg = kPing;
  const auto bytes = EncodeFrameHeader(header);
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

int Exhaust() {
  const rlimit few{64, 64};
  if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 4;
  bool pinged = false;
  HWND hwnd = CreateMessageWindow({"Exhausted", "", nullptr, WS_VISIBLE, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == kPing) pinged = true;
    return 0;
  });
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  if (errno != EMFILE || taken.empty()) return 5;
  close(taken.back());
  taken.pop_back();
  if (!PingOwnSocket(hwnd)) return 6;
  const double cpuBefore = ProcessCpuMs();
  usleep(1'500'000);
  const double exhaustedCpuMs = ProcessCpuMs() - cpuBefore;
  for (int fd : taken) close(fd);
  const auto freed = std::chrono::steady_clock::now();
  if (!PumpMessagesUntil([&] { return pinged; }, 10'000)) return 7;
  const auto arrivedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - freed).count();
  std::printf("%.0f %lld\n", exhaustedCpuMs, static_cast<long long>(arrivedMs));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && argc == 4) return Serve(argv[2], argv[3]);
  if (mode == "hang" && (argc == 3 || argc == 4)) return Hang(argv[2], argc == 4 ? argv[3] : "");
  if (mode == "copydata" && argc == 4) return SendCopyData(argv[2], argv[3]);
  if (mode == "activate" && argc == 3) return Activate(argv[2]);
  if (mode == "records" && argc == 4) return SendRecords(argv[2], argv[3]);
  if (mode == "exhaust" && argc == 2) return Exhaust();
  std::fprintf(stderr, "usage: win_message_peer serve|hang|copydata|activate|records|exhaust ...\n");
  return 2;
}
