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
//   endpoint-later          a window whose endpoint could not start at first,
//                           pinged through its own socket after a change
//   flood <pid> <processes> <clients> <seconds>
//                           <processes> processes of <clients> connections
//                           each to that process's socket that never send,
//                           each made again at once when the listener drops
//                           it, until standard input ends (or <seconds>
//                           pass); prints the connections made and dropped
//   post <class> <title> <count> <interval ms>
//                           posts pings 0..count-1 to that window, one every
//                           interval, lParam the monotonic clock in
//                           microseconds before the post; prints 1 or 0 for
//                           each post
//   posters <class> <title> <threads> <posts>
//                           that many threads post pings to that window at
//                           once, each its share in order, each held up
//                           between connecting and writing; prints how many
//                           were reported not sent
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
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

// A ping frame left in this process's own socket. With keepOpen the
// descriptor stays open, so accepting it needs one more.
bool PingOwnSocket(HWND target, bool keepOpen) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = ipc::WindowsFolder() + "/" + std::to_string(getpid()) + ".sock";
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  FrameHeader header;
  header.target = reinterpret_cast<std::uintptr_t>(target);
  header.msg = kPing;
  const auto bytes = EncodeFrameHeader(header);
  const bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  if (!sent || !keepOpen) close(fd);
  return sent;
}

// Every descriptor this process may still open, taken; empty unless the
// table ended full (EMFILE).
std::vector<int> TakeEveryDescriptor() {
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  if (errno != EMFILE) taken.clear();
  return taken;
}

void CloseAll(const std::vector<int>& fds) {
  for (int fd : fds) close(fd);
}

int Exhaust() {
  const rlimit few{64, 64};
  if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 4;
  int pings = 0;
  HWND hwnd = CreateMessageWindow({"Exhausted", "", nullptr, WS_VISIBLE, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == kPing) ++pings;
    return 0;
  });
  // Descriptors are taken only once a first ping came through: the
  // listener thread runs by then, and has been through every path the
  // exhausted time takes. (A sanitizer's first look at a type needs a
  // descriptor of its own, and reads the type as broken without one.)
  if (!PingOwnSocket(hwnd, false)) return 6;
  if (!PumpMessagesUntil([&] { return pings == 1; }, 10'000)) return 7;
  std::vector<int> taken = TakeEveryDescriptor();
  if (taken.empty()) return 5;
  close(taken.back());
  taken.pop_back();
  if (!PingOwnSocket(hwnd, true)) return 6;
  const double cpuBefore = ProcessCpuMs();
  usleep(1'500'000);
  const double exhaustedCpuMs = ProcessCpuMs() - cpuBefore;
  CloseAll(taken);
  const auto freed = std::chrono::steady_clock::now();
  if (!PumpMessagesUntil([&] { return pings == 2; }, 10'000)) return 7;
  const auto arrivedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - freed).count();
  std::printf("%.0f %lld\n", exhaustedCpuMs, static_cast<long long>(arrivedMs));
  return 0;
}

// A first window whose endpoint cannot start (here a folder holds its
// socket's name, as running out of descriptors would fail it) gets one
// once the way is clear and a window changes: a ping comes through then.
int EndpointAfterAFailedStart() {
  const std::string socketPath = ipc::WindowsFolder() + "/" + std::to_string(getpid()) + ".sock";
  if (mkdir(socketPath.c_str(), 0700) != 0) return 4;
  bool pinged = false;
  HWND hwnd = CreateMessageWindow({"Deaf", "", nullptr, WS_VISIBLE, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == kPing) pinged = true;
    return 0;
  });
  const bool deafAtFirst = !PingOwnSocket(hwnd, false);
  if (rmdir(socketPath.c_str()) != 0 || !hwnd) return 4;
  if (!deafAtFirst) return 5;
  SetWindowText(hwnd, "heard");
  if (!PingOwnSocket(hwnd, false)) return 6;
  return PumpMessagesUntil([&] { return pinged; }, 10'000) ? 0 : 7;
}

// ---- a flood of connections that never send ----

struct FloodCounts {
  long connects = 0;
  long drops = 0;
};

using FloodClock = std::chrono::steady_clock;

// A connection that waits at most a tenth of a second for room in a full
// backlog; -1 when there was none, -2 when nobody listens at path.
int ConnectIdle(const sockaddr_un& address) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval wait{0, 100'000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  return error == ENOENT || error == ECONNREFUSED ? -2 : -1;
}

// One thread's share of the clients: a dropped one is made again at once.
// Ends when `stop` is set, the time is up or the listener has gone.
void FloodClients(const sockaddr_un& address, int count, FloodClock::time_point end, const std::atomic<bool>& stop,
                  std::atomic<long>& connects, std::atomic<long>& drops, std::atomic<bool>& gone) {
  std::vector<int> fds(static_cast<std::size_t>(count), -1);
  std::vector<pollfd> polls(fds.size());
  while (!stop && !gone && FloodClock::now() < end) {
    for (int& fd : fds) {
      if (fd >= 0 || stop) continue;
      fd = ConnectIdle(address);
      if (fd == -2) gone = true;
      if (fd >= 0) ++connects;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) polls[i] = {fds[i], POLLIN, 0};
    if (poll(polls.data(), polls.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i] < 0 || polls[i].revents == 0) continue;
      close(fds[i]);  // it never sends, so anything readable is the end
      fds[i] = -1;
      ++drops;
    }
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

// One process's clients, ten to a thread; the calling thread waits for the
// end of standard input.
FloodCounts FloodFromThisProcess(const sockaddr_un& address, int clients, FloodClock::time_point end) {
  std::atomic<bool> stop{false};
  std::atomic<bool> gone{false};
  std::atomic<long> connects{0};
  std::atomic<long> drops{0};
  const int threadCount = (clients + 9) / 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    const int share = clients / threadCount + (t < clients % threadCount ? 1 : 0);
    threads.emplace_back(FloodClients, std::cref(address), share, end, std::cref(stop), std::ref(connects),
                         std::ref(drops), std::ref(gone));
  }
  while (!gone && FloodClock::now() < end) {
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 100) > 0) {
      char byte;
      if (read(0, &byte, 1) <= 0) break;
    }
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  return {connects.load(), drops.load()};
}

int Flood(int pid, int processes, int clients, int seconds) {
  if (pid <= 0 || processes < 1 || clients < 1 || seconds < 1) return 2;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = ipc::WindowsFolder() + "/" + std::to_string(pid) + ".sock";
  if (path.size() >= sizeof address.sun_path) return 2;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const auto end = FloodClock::now() + std::chrono::seconds(seconds);
  // Each further process floods until its parent's pipe ends, and reports
  // its counts through a pipe of its own.
  int stopPipe[2];
  if (pipe2(stopPipe, O_CLOEXEC) != 0) return 2;
  struct Child {
    pid_t pid;
    int counts;
  };
  std::vector<Child> children;
  for (int p = 1; p < processes; ++p) {
    int countsPipe[2];
    if (pipe2(countsPipe, O_CLOEXEC) != 0) return 2;
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
      close(stopPipe[1]);
      close(countsPipe[0]);
      dup2(stopPipe[0], 0);
      FloodCounts counts = FloodFromThisProcess(address, clients, end);
      [[maybe_unused]] ssize_t n = write(countsPipe[1], &counts, sizeof counts);
      _exit(0);
    }
    close(countsPipe[1]);
    children.push_back({child, countsPipe[0]});
  }
  close(stopPipe[0]);
  FloodCounts total = FloodFromThisProcess(address, clients, end);
  close(stopPipe[1]);
  for (const Child& child : children) {
    FloodCounts counts;
    if (read(child.counts, &counts, sizeof counts) == static_cast<ssize_t>(sizeof counts)) {
      total.connects += counts.connects;
      total.drops += counts.drops;
    }
    close(child.counts);
    waitpid(child.pid, nullptr, 0);
  }
  std::printf("%ld %ld\n", total.connects, total.drops);
  return 0;
}

long long MonotonicMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

int PostEvery(const char* cls, const char* title, int count, int intervalMs) {
  HWND target = WaitForWindow(cls, *title ? title : nullptr);
  if (!target) return 3;
  std::string results;
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_until(next);
    next += std::chrono::milliseconds(intervalMs);
    results += PostMessage(target, kPing, static_cast<WPARAM>(i), static_cast<LPARAM>(MonotonicMicroseconds())) ? '1' : '0';
  }
  std::printf("%s\n", results.c_str());
  return 0;
}

// Threads that post at once, `posts` in all, each its share in order, each
// post held up 10 ms between its connection and its frame;
// wParam is (thread << 20) | the post's index in its thread. Prints how many
// posts were reported not sent.
int PostFromThreads(const char* cls, const char* title, int threads, int posts) {
  HWND target = WaitForWindow(cls, *title ? title : nullptr);
  if (!target || threads < 1 || posts < threads) return 3;
  // Each connection waits a little before its frame goes, as a thread that
  // lost its core there would: the listener sees them all unwritten.
  ipc::SetConnectedHookForTesting([] { usleep(10'000); });
  std::atomic<int> notSent{0};
  std::latch start(threads);
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    const int share = posts / threads + (t < posts % threads ? 1 : 0);
    posters.emplace_back([&, t, share] {
      start.arrive_and_wait();
      for (int i = 0; i < share; ++i)
        if (!PostMessage(target, kPing, (static_cast<WPARAM>(t) << 20) | static_cast<WPARAM>(i), 0)) ++notSent;
    });
  }
  for (std::thread& poster : posters) poster.join();
  std::printf("%d\n", notSent.load());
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
  if (mode == "endpoint-later" && argc == 2) return EndpointAfterAFailedStart();
  if (mode == "flood" && argc == 6) return Flood(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (mode == "post" && argc == 6) return PostEvery(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  if (mode == "posters" && argc == 6) return PostFromThreads(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  std::fprintf(stderr, "usage: win_message_peer serve|hang|copydata|activate|records|exhaust|endpoint-later|flood|post|posters ...\n");
  return 2;
}
