// Windows of other processes. Each process that has top-level windows keeps
// two entries in the runtime folder: "<pid>.windows", its directory file,
// and "<pid>.sock", the socket its listener thread accepts messages on.
// One connection carries one frame; a sent message's answer comes back on
// the same connection. The listener reads every open connection side by
// side, so a slow client holds only its own frame, which is dropped when it
// is not whole within a few seconds. Whole frames are handled in the order
// their connections were accepted: a sender writes a frame whole before it
// connects again, so messages posted by one sender arrive in the order
// posted.
#include "platform/win/ipc.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/win/message.h"
#include "platform/win/runtime_dir.h"
#include "platform/win/window_directory.h"
#include "platform/win/window_table.h"

namespace win::ipc {

namespace {

constexpr int kFrameReadTimeoutMs = 2000;
// The time a connection has to deliver its whole frame.
constexpr auto kFrameDeadline = std::chrono::seconds(3);
// Frames read side by side; more connections wait in the backlog.
constexpr std::size_t kMaxOpenConnections = 64;
// How long accepting pauses after the system refused a descriptor.
constexpr auto kAcceptRetry = std::chrono::milliseconds(200);
constexpr std::size_t kReadChunk = 64u << 10;
constexpr std::size_t kMaxDirectoryFileSize = 4u << 20;

std::string SocketPath(int pid) { return WindowsFolder() + "/" + std::to_string(pid) + ".sock"; }
std::string DirectoryPath(int pid) { return WindowsFolder() + "/" + std::to_string(pid) + ".windows"; }

bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int n;
  do {
    n = poll(&p, 1, timeoutMs);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

// Reads exactly size bytes; gives up when the peer is silent for timeoutMs.
bool ReadExact(int fd, void* buffer, std::size_t size, int timeoutMs) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    if (!WaitReadable(fd, timeoutMs)) return false;
    ssize_t n = recv(fd, out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  auto* in = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = send(fd, in, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    in += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteFrame(int fd, const FrameHeader& header, const void* payload = nullptr) {
  auto bytes = EncodeFrameHeader(header);
  return WriteAll(fd, bytes.data(), bytes.size()) &&
         (header.payloadSize == 0 || WriteAll(fd, payload, header.payloadSize));
}

bool FillSocketAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ConnectTo(HWND hwnd) {
  int pid = ProcessIdOfWindow(hwnd);
  sockaddr_un address;
  if (pid <= 0 || !FillSocketAddress(SocketPath(pid), address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval sendTimeout{5, 0};  // a stopped peer cannot hold us for ever
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

FrameHeader MakeHeader(FrameKind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameHeader header;
  header.kind = kind;
  header.target = reinterpret_cast<std::uintptr_t>(hwnd);
  header.msg = msg;
  header.wParam = wParam;
  header.lParam = lParam;
  header.senderPid = static_cast<std::uint32_t>(getpid());
  return header;
}

bool SendOneWay(const FrameHeader& header) {
  int fd = ConnectTo(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(header.target)));
  if (fd < 0) return false;
  bool ok = WriteFrame(fd, header);
  close(fd);
  return ok;
}

// ---- receiving side ----

void Refuse(int fd) {
  GetStats().framesRefused++;
  close(fd);
}

void HandleSend(int fd, const FrameHeader& header, std::vector<std::uint8_t> payload,
                const std::shared_ptr<WindowRecord>& record) {
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = record->info.hwnd;
  sent->msg = header.msg;
  sent->wParam = header.wParam;
  if (header.msg == WM_COPYDATA) {
    sent->ownsCopyData = true;
    sent->copyDataTag = header.dataTag;
    sent->copyData = std::move(payload);
  } else {
    sent->lParam = static_cast<LPARAM>(header.lParam);
  }
  sent->fromOtherProcess = true;
  FrameHeader reply = MakeHeader(FrameKind::Reply, sent->hwnd, header.msg, 0, 0);
  sent->onComplete = [fd, reply](LRESULT result) mutable {
    reply.lParam = result;
    WriteFrame(fd, reply);
    close(fd);
  };
  GetStats().framesAccepted++;
  if (!record->owner->Send(sent)) close(fd);  // the owner ended: no answer
}

// A frame read whole; checked and handed to its window's thread.
void HandleFrame(int fd, const FrameHeader& header, std::vector<std::uint8_t> payload) {
  HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(header.target));
  auto record = IsLocalWindow(hwnd) ? WindowTable::Get().Find(hwnd) : nullptr;
  if (!record) return Refuse(fd);
  bool copyData = header.msg == WM_COPYDATA && header.kind == FrameKind::Send;
  if (header.kind != FrameKind::Control && !copyData && IsPointerMessage(header.msg)) {
    GetStats().pointerMessagesRefused++;
    return Refuse(fd);
  }
  if (header.kind != FrameKind::Control && !copyData && (!IsIntegerMessage(header.msg) || !payload.empty()))
    return Refuse(fd);

  switch (header.kind) {
    case FrameKind::Post:
      GetStats().framesAccepted++;
      record->owner->Post({hwnd, header.msg, header.wParam, static_cast<LPARAM>(header.lParam), {}, true});
      close(fd);
      break;
    case FrameKind::Send:
      // The answer is written later, from the window's thread, and waits
      // for room like any other write.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      HandleSend(fd, header, std::move(payload), record);
      break;
    case FrameKind::Control:
      GetStats().framesAccepted++;
      if (header.msg == static_cast<std::uint32_t>(ControlOp::ShowWindow))
        ShowWindow(hwnd, static_cast<int>(header.wParam));
      else if (header.msg == static_cast<std::uint32_t>(ControlOp::SetForeground))
        SetForegroundWindow(hwnd);
      close(fd);
      break;
    case FrameKind::Reply:
      break;
  }
}

bool PeerIsSameUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

using Clock = std::chrono::steady_clock;

// A connection whose frame is still arriving. The payload's room grows with
// the bytes that come, not with the size the header claims.
struct Incoming {
  enum class State { kReading, kWhole, kBroken };

  int fd = -1;
  Clock::time_point deadline;
  std::vector<std::uint8_t> bytes;
  std::optional<FrameHeader> header;

  std::size_t Needed() const { return kFrameHeaderSize + (header ? header->payloadSize : 0); }

  // Takes what the socket holds now, without waiting.
  State ReadAvailable() {
    while (bytes.size() < Needed()) {
      const std::size_t had = bytes.size();
      bytes.resize(had + std::min(Needed() - had, kReadChunk));
      ssize_t n = recv(fd, bytes.data() + had, bytes.size() - had, MSG_DONTWAIT);
      bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return State::kReading;
      if (n <= 0) return State::kBroken;
      if (!header && bytes.size() == kFrameHeaderSize) {
        header = DecodeFrameHeader(bytes.data(), bytes.size());
        if (!header || header->kind == FrameKind::Reply) return State::kBroken;
      }
    }
    return State::kWhole;
  }

  void Hand() {
    std::vector<std::uint8_t> payload(bytes.begin() + kFrameHeaderSize, bytes.end());
    HandleFrame(fd, *header, std::move(payload));
  }
};

// The listener thread's state: the open connections in the order accepted
// and whether accepting waits after the system ran out of descriptors or
// memory.
class Listener {
 public:
  explicit Listener(int listenFd) : listenFd_(listenFd) {
    fcntl(listenFd_, F_SETFL, fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
  }

  [[noreturn]] void Run() {
    for (;;) {
      std::vector<pollfd> watched = Watched();
      int n = poll(watched.data(), watched.size(), PollTimeoutMs());
      if (n < 0 && errno != EINTR) PauseAccepting("poll", errno);
      if (n > 0 && AcceptingNow() && (watched[0].revents & POLLIN)) AcceptPending();
      ReadOpenConnections();
    }
  }

 private:
  bool AcceptingNow() const { return Clock::now() >= acceptPausedUntil_ && open_.size() < kMaxOpenConnections; }

  // The listening socket first while it accepts, then every open connection.
  std::vector<pollfd> Watched() const {
    std::vector<pollfd> watched;
    watched.push_back({AcceptingNow() ? listenFd_ : -1, POLLIN, 0});
    for (const Incoming& connection : open_) watched.push_back({connection.fd, POLLIN, 0});
    return watched;
  }

  // Until the nearest frame deadline or the end of a pause; -1: nothing due.
  int PollTimeoutMs() const {
    std::optional<Clock::time_point> due;
    if (acceptPausedUntil_ > Clock::now()) due = acceptPausedUntil_;
    for (const Incoming& connection : open_)
      if (!due || connection.deadline < *due) due = connection.deadline;
    if (!due) return -1;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    return static_cast<int>(std::max<long long>(ms, 0));
  }

  void AcceptPending() {
    while (open_.size() < kMaxOpenConnections) {
      int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) PauseAccepting("accept", errno);
        return;
      }
      if (pauseReported_) {
        std::fprintf(stderr, "win: messages are accepted again\n");
        pauseReported_ = false;
      }
      if (!PeerIsSameUser(fd)) {
        Refuse(fd);
        continue;
      }
      open_.push_back({fd, Clock::now() + kFrameDeadline, {}, std::nullopt});
    }
  }

  // Out of descriptors or memory, the pending connection stays in the
  // backlog; accepting again at once would only spin.
  void PauseAccepting(const char* call, int error) {
    if (!pauseReported_) {
      std::fprintf(stderr, "win: messages: %s failed (%s); retrying every %lld ms\n", call, std::strerror(error),
                   static_cast<long long>(kAcceptRetry.count()));
      pauseReported_ = true;
    }
    acceptPausedUntil_ = Clock::now() + kAcceptRetry;
  }

  // Whole frames go to their windows in the order accepted; broken ones and
  // those past their deadline are refused and closed.
  void ReadOpenConnections() {
    const Clock::time_point now = Clock::now();
    std::vector<Incoming> stillOpen;
    for (Incoming& connection : open_) {
      switch (connection.ReadAvailable()) {
        case Incoming::State::kWhole:
          connection.Hand();
          break;
        case Incoming::State::kBroken:
          Refuse(connection.fd);
          break;
        case Incoming::State::kReading:
          if (now >= connection.deadline)
            Refuse(connection.fd);
          else
            stillOpen.push_back(std::move(connection));
          break;
      }
    }
    open_ = std::move(stillOpen);
  }

  int listenFd_;
  std::vector<Incoming> open_;
  Clock::time_point acceptPausedUntil_{};
  bool pauseReported_ = false;
};

void ListenLoop(int listenFd) { Listener(listenFd).Run(); }

void RemoveOwnEntries() {
  unlink(SocketPath(getpid()).c_str());
  unlink(DirectoryPath(getpid()).c_str());
}

// Started once per process; the listener thread lives until the process
// ends. A forked child that makes windows starts its own.
void EnsureEndpoint() {
  static std::mutex mutex;
  static int endpointPid = 0;
  std::lock_guard lock(mutex);
  if (endpointPid == getpid()) return;
  endpointPid = getpid();
  sockaddr_un address;
  std::string path = SocketPath(getpid());
  if (WindowsFolder().empty() || !FillSocketAddress(path, address)) return;
  unlink(path.c_str());  // a dead process with our pid left it
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 128) != 0) {
    close(fd);
    return;
  }
  static bool exitHookSet = false;
  if (!exitHookSet) {
    exitHookSet = true;
    std::atexit(RemoveOwnEntries);
  }
  std::thread(ListenLoop, fd).detach();
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
  std::string temp = path + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

std::optional<WindowDirectory> ReadDirectory(int pid) {
  std::ifstream in(DirectoryPath(pid), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxDirectoryFileSize + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxDirectoryFileSize) return std::nullopt;
  auto directory = ParseWindowDirectory(text);
  if (!directory || directory->pid != pid) return std::nullopt;
  auto started = ProcessStartTime(pid);
  if (!started || *started != directory->startTime) {
    // The process is gone (or its pid was reused): its entries are stale.
    unlink(DirectoryPath(pid).c_str());
    unlink(SocketPath(pid).c_str());
    return std::nullopt;
  }
  return directory;
}

}  // namespace

std::string WindowsFolder() { return RuntimeSubDir("windows"); }

Stats& GetStats() {
  static auto* stats = new Stats;
  return *stats;
}

bool IsIntegerMessage(UINT msg) {
  if (IsPointerMessage(msg)) return false;
  if (msg >= WM_USER) return true;
  switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SYSCOMMAND:
    case WM_SHOWWINDOW:
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_ENABLE:
      return true;
    default:
      return false;
  }
}

void PublishWindows() {
  static std::mutex publishMutex;  // one writer at a time keeps the newest state last
  std::lock_guard lock(publishMutex);
  EnsureEndpoint();
  std::string folder = WindowsFolder();
  if (folder.empty()) return;
  WindowDirectory directory;
  directory.pid = getpid();
  directory.startTime = ProcessStartTime(getpid()).value_or(0);
  directory.windows = WindowTable::Get().TopLevelSnapshot();
  WriteFileAtomically(DirectoryPath(getpid()), FormatWindowDirectory(directory));
}

std::vector<WindowInfo> RemoteWindows() {
  std::vector<WindowInfo> windows;
  std::string folder = WindowsFolder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (!dir) return windows;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    const std::string suffix = ".windows";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    int pid = std::atoi(name.c_str());
    if (pid <= 0 || pid == getpid() || std::to_string(pid) + suffix != name) continue;
    if (auto directory = ReadDirectory(pid))
      windows.insert(windows.end(), directory->windows.begin(), directory->windows.end());
  }
  closedir(dir);
  return windows;
}

std::optional<WindowInfo> RemoteWindow(HWND hwnd) {
  int pid = ProcessIdOfWindow(hwnd);
  if (pid <= 0 || pid == getpid()) return std::nullopt;
  auto directory = ReadDirectory(pid);
  if (!directory) return std::nullopt;
  for (auto& info : directory->windows)
    if (info.hwnd == hwnd) return info;
  return std::nullopt;
}

bool RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsIntegerMessage(msg)) return false;
  return SendOneWay(MakeHeader(FrameKind::Post, hwnd, msg, wParam, lParam));
}

bool RemoteControl(HWND hwnd, ControlOp op, WPARAM wParam) {
  return SendOneWay(MakeHeader(FrameKind::Control, hwnd, static_cast<UINT>(op), wParam, 0));
}

bool RemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  FrameHeader header = MakeHeader(FrameKind::Send, hwnd, msg, wParam, 0);
  const void* payload = nullptr;
  if (msg == WM_COPYDATA) {
    auto* copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!copyData || (copyData->cbData > 0 && !copyData->lpData) || copyData->cbData > kMaxFramePayload)
      return false;
    header.dataTag = copyData->dwData;
    header.payloadSize = copyData->cbData;
    payload = copyData->lpData;
  } else if (IsIntegerMessage(msg)) {
    header.lParam = lParam;
  } else {
    return false;  // a pointer means nothing in another process
  }
  int fd = ConnectTo(hwnd);
  if (fd < 0) return false;
  bool answered = false;
  if (WriteFrame(fd, header, payload)) {
    answered = WaitProcessingSends([fd] { return WaitReadable(fd, 0); }, timeoutMs, &fd, 1);
  }
  std::uint8_t bytes[kFrameHeaderSize];
  bool ok = answered && ReadExact(fd, bytes, sizeof bytes, kFrameReadTimeoutMs);
  close(fd);
  if (!ok) return false;
  auto reply = DecodeFrameHeader(bytes, sizeof bytes);
  if (!reply || reply->kind != FrameKind::Reply) return false;
  *result = static_cast<LRESULT>(reply->lParam);
  return true;
}

}  // namespace win::ipc
