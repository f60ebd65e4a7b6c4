// Windows of other processes. Each process that has top-level windows keeps
// two entries in the runtime folder: "<pid>.windows", its directory file,
// and "<pid>.sock", the socket its listener thread accepts messages on.
// One connection carries one frame; a sent message's answer comes back on
// the same connection. The listener reads every open connection side by
// side, so a slow client holds only its own frame: its header must be whole
// within half a second and the frame within a few seconds, or it is
// dropped. One process may keep only a few unfinished connections past a
// short grace; more are closed, so a process that opens connections and
// sends nothing cannot fill the backlog in front of everyone else's. A
// connection is closed unread only after reading was shut down on it, so a
// sender whose write succeeded is never dropped: its frame is taken, and a
// sender dropped before its frame was whole sees its write fail and tries
// again. Each
// pass over the connections hands on the frames then whole in the order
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
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/win/message.h"
#include "platform/win/runtime_dir.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window_directory.h"
#include "platform/win/window_table.h"

namespace win::ipc {

namespace {

// The whole answer to a sent message, once its first byte is there.
constexpr auto kReplyReadTimeout = std::chrono::seconds(2);
// A sender writes its header right after connecting; one that has not
// within this time is not going to. While every slot is taken, a
// connection waiting for its header gets less, so that slots held by
// silent clients of many processes come free for those in the backlog.
constexpr auto kHeaderDeadline = std::chrono::milliseconds(500);
constexpr auto kHeaderDeadlineWhenFull = std::chrono::milliseconds(100);
// The time a connection has to deliver its whole frame.
constexpr auto kFrameDeadline = std::chrono::seconds(3);
// Frames read side by side; more connections wait in the backlog.
constexpr std::size_t kMaxOpenConnections = 64;
// Unfinished connections one process may keep open at once, not counting
// those younger than kPeerGrace: a sender writes right after connecting, so
// several threads of one process posting at once are not a flood.
constexpr int kMaxConnectionsPerPeer = 4;
constexpr auto kPeerGrace = std::chrono::milliseconds(50);
// How long accepting pauses after the system refused a descriptor.
constexpr auto kAcceptRetry = std::chrono::milliseconds(200);
// How long accepting rests after a pass that dropped connections over
// their process's limit: a process that opens them again at once would
// otherwise keep the listener accepting and closing without end. Frames
// already accepted are read meanwhile.
constexpr auto kFloodRest = std::chrono::milliseconds(50);
// The longest a client waits for room in a full backlog before it answers
// the messages sent to its own thread and waits again.
constexpr auto kConnectSlice = std::chrono::milliseconds(50);
// How long a client waits for room in a full backlog, or for room to write.
constexpr auto kClientWriteTimeout = std::chrono::seconds(5);
constexpr std::size_t kReadChunk = 64u << 10;
constexpr std::size_t kMaxDirectoryFileSize = 4u << 20;

void (*g_connectedHook)() = nullptr;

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

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

// Reads exactly size bytes, all of them within timeout: a peer that sends a
// byte now and then holds us no longer than one that sends nothing.
bool ReadExact(int fd, void* buffer, std::size_t size, Clock::duration timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    if (!WaitReadable(fd, MillisecondsUntil(deadline))) return false;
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

// The address of the socket at path, for one bind or connect. A path longer
// than sun_path holds (a runtime folder deep in a test's private tree) is
// reached through its folder, held open meanwhile: "/proc/self/fd/<n>/<name>".
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path) {
    std::memset(&address_, 0, sizeof address_);
    address_.sun_family = AF_UNIX;
    if (Fill(path)) return;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    folderFd_ = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ >= 0) Fill("/proc/self/fd/" + std::to_string(folderFd_) + path.substr(slash));
  }
  ~SocketAddress() {
    if (folderFd_ >= 0) close(folderFd_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  bool Ok() const { return ok_; }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t Size() const { return sizeof address_; }

 private:
  bool Fill(const std::string& path) {
    if (path.size() >= sizeof address_.sun_path) return false;
    std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
    return ok_ = true;
  }

  sockaddr_un address_;
  int folderFd_ = -1;
  bool ok_ = false;
};

void SetSendTimeout(int fd, Clock::duration timeout) {
  const auto us = std::max<long long>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count(), 1);
  timeval value{static_cast<time_t>(us / 1'000'000), static_cast<suseconds_t>(us % 1'000'000)};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

// A connection to the window's process. While the peer's backlog is full,
// connect() waits in the kernel for room until `deadline`, in slices when
// the caller must go on answering the messages sent to its thread meanwhile
// (a send, as SendMessage does; never a post). Writes wait for room up to
// kClientWriteTimeout, so a stopped peer cannot hold us for ever.
int ConnectTo(HWND hwnd, Clock::time_point deadline, bool answerSends) {
  int pid = ProcessIdOfWindow(hwnd);
  if (pid <= 0) return -1;
  const SocketAddress address(SocketPath(pid));
  if (!address.Ok()) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  std::shared_ptr<ThreadQueue> queue = answerSends ? ThreadQueue::CurrentIfAny() : nullptr;
  for (;;) {
    Clock::duration wait = deadline - Clock::now();
    if (queue) wait = std::min<Clock::duration>(wait, kConnectSlice);
    SetSendTimeout(fd, wait);
    if (connect(fd, address.Get(), address.Size()) == 0) break;
    // EAGAIN: the backlog stayed full for the whole wait.
    if ((errno != EAGAIN && errno != EINTR) || Clock::now() >= deadline) {
      close(fd);
      return -1;
    }
    if (queue) queue->DispatchPendingSends();
  }
  SetSendTimeout(fd, kClientWriteTimeout);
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

// A connection holding the whole frame, or -1. The listener shuts reading
// down before it drops a connection, so a write refused with EPIPE means no
// frame of ours was taken: it is sent again on a new connection, until
// `connectBy`.
int ConnectAndWrite(const FrameHeader& header, const void* payload, Clock::time_point connectBy, bool answerSends) {
  HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(header.target));
  for (;;) {
    int fd = ConnectTo(hwnd, connectBy, answerSends);
    if (fd < 0) return -1;
    if (g_connectedHook) g_connectedHook();
    if (WriteFrame(fd, header, payload)) return fd;
    const int error = errno;
    close(fd);
    if (error != EPIPE || Clock::now() >= connectBy) return -1;
  }
}

bool SendOneWay(const FrameHeader& header) {
  int fd = ConnectAndWrite(header, nullptr, Clock::now() + kClientWriteTimeout, false);
  if (fd < 0) return false;
  close(fd);
  return true;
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

// The process at the other end, as the kernel saw it connect.
std::optional<ucred> PeerCredentials(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  return credentials;
}

// A connection whose frame is still arriving. The payload's room grows with
// the bytes that come, not with the size the header claims.
struct Incoming {
  enum class State { kReading, kWhole, kBroken };

  int fd = -1;
  pid_t peer = 0;
  Clock::time_point accepted;
  std::vector<std::uint8_t> bytes;
  std::optional<FrameHeader> header;

  Incoming(int socket, pid_t process, Clock::time_point when) : fd(socket), peer(process), accepted(when) {}

  Clock::time_point Deadline(bool slotsFull) const {
    if (header) return accepted + kFrameDeadline;
    return accepted + (slotsFull ? kHeaderDeadlineWhenFull : kHeaderDeadline);
  }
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

  // Closes the connection unless its frame turns out whole. Once reading is
  // shut down, the sender's writes fail; every byte it was told it wrote is
  // in the socket, so a frame that came whole after the last read is handed
  // on rather than lost. False when it was handed on.
  bool CloseUnlessWhole() {
    shutdown(fd, SHUT_RD);
    if (ReadAvailable() == State::kWhole) {
      Hand();
      return false;
    }
    close(fd);
    return true;
  }
};

// The listener thread's state: the open connections in the order accepted
// and whether accepting waits: after the system ran out of descriptors or
// memory, or after a pass that dropped a flood of connections.
class Listener {
 public:
  explicit Listener(int listenFd) : listenFd_(listenFd) {
    fcntl(listenFd_, F_SETFL, fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
  }

  // Each wake-up does bounded work: at most kMaxOpenConnections accepted,
  // and what the open connections hold read.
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
  bool SlotsFull() const { return open_.size() >= kMaxOpenConnections; }
  bool AcceptingNow() const { return Clock::now() >= acceptPausedUntil_ && !SlotsFull(); }

  // The listening socket first (-1 while it rests), then every open
  // connection in the order of open_.
  std::vector<pollfd> Watched() const {
    std::vector<pollfd> watched;
    watched.push_back({AcceptingNow() ? listenFd_ : -1, POLLIN, 0});
    for (const Incoming& connection : open_) watched.push_back({connection.fd, POLLIN, 0});
    return watched;
  }

  // Until the nearest deadline or the end of a pause; -1: nothing due.
  int PollTimeoutMs() const {
    std::optional<Clock::time_point> due;
    if (acceptPausedUntil_ > Clock::now()) due = acceptPausedUntil_;
    auto earliest = [&](Clock::time_point when) {
      if (!due || when < *due) due = when;
    };
    for (const Incoming& connection : open_) {
      earliest(connection.Deadline(SlotsFull()));
      // A young connection counts against its process's limit once past its grace.
      if (connection.accepted + kPeerGrace > Clock::now()) earliest(connection.accepted + kPeerGrace);
    }
    return due ? MillisecondsUntil(*due) : -1;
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
      std::optional<ucred> peer = PeerCredentials(fd);
      if (!peer || peer->uid != getuid()) {
        Refuse(fd);
        continue;
      }
      open_.emplace_back(fd, peer->pid, Clock::now());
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

  // Each flooding process is named once (the first few of them).
  void RestAccepting(pid_t flooder) {
    if (floodersReported_.size() < kFloodersReported &&
        std::find(floodersReported_.begin(), floodersReported_.end(), flooder) == floodersReported_.end()) {
      std::fprintf(stderr, "win: messages: process %d opens connections and sends nothing; dropping all but %d\n",
                   static_cast<int>(flooder), kMaxConnectionsPerPeer);
      floodersReported_.push_back(flooder);
    }
    acceptPausedUntil_ = std::max(acceptPausedUntil_, Clock::now() + kFloodRest);
  }

  // Every connection is read in the order accepted, so a sender's frame is
  // handed on before the one it connected for afterwards. Whole frames go
  // to their windows; broken ones and those past their deadline are refused
  // and closed, and of one process's unfinished connections past their
  // grace the oldest kMaxConnectionsPerPeer stay open.
  void ReadOpenConnections() {
    const Clock::time_point now = Clock::now();
    // As the last pass left them: a batch just accepted fills the slots
    // until the connections over their process's limit are dropped.
    const bool slotsFull = fullAfterLastPass_;
    std::vector<Incoming> stillOpen;
    std::vector<std::pair<pid_t, int>> held;  // per process, few entries
    std::optional<pid_t> flooder;
    for (Incoming& connection : open_) {
      switch (connection.ReadAvailable()) {
        case Incoming::State::kWhole:
          connection.Hand();
          break;
        case Incoming::State::kBroken:
          Refuse(connection.fd);
          break;
        case Incoming::State::kReading: {
          if (now >= connection.Deadline(slotsFull)) {
            if (connection.CloseUnlessWhole()) {
              GetStats().framesRefused++;
              if (!connection.header) GetStats().headersLate++;
            }
            break;
          }
          if (now >= connection.accepted + kPeerGrace && ++HeldBy(held, connection.peer) > kMaxConnectionsPerPeer) {
            if (connection.CloseUnlessWhole()) {
              GetStats().connectionsDropped++;
              flooder = connection.peer;
            }
            break;
          }
          stillOpen.push_back(std::move(connection));
          break;
        }
      }
    }
    open_ = std::move(stillOpen);
    fullAfterLastPass_ = SlotsFull();
    if (flooder) RestAccepting(*flooder);
  }

  static int& HeldBy(std::vector<std::pair<pid_t, int>>& held, pid_t peer) {
    auto entry = std::find_if(held.begin(), held.end(), [&](const auto& e) { return e.first == peer; });
    if (entry == held.end()) entry = held.emplace(held.end(), peer, 0);
    return entry->second;
  }

  int listenFd_;
  std::vector<Incoming> open_;
  Clock::time_point acceptPausedUntil_{};
  bool pauseReported_ = false;
  static constexpr std::size_t kFloodersReported = 16;
  std::vector<pid_t> floodersReported_;
  bool fullAfterLastPass_ = false;
};

void ListenLoop(int listenFd) { Listener(listenFd).Run(); }

void RemoveOwnEntries() {
  unlink(SocketPath(getpid()).c_str());
  unlink(DirectoryPath(getpid()).c_str());
}

// The listening socket at path and its thread: 0, or the error that left
// either out of reach (no descriptor or thread to spare), leaving nothing
// behind.
int StartListener(const std::string& path) {
  const SocketAddress address(path);
  if (!address.Ok()) return ENAMETOOLONG;
  unlink(path.c_str());  // a dead process with our pid left it
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  int error = 0;
  if (bind(fd, address.Get(), address.Size()) != 0 || listen(fd, 128) != 0) {
    error = errno;
  } else {
    try {
      std::thread(ListenLoop, fd).detach();
      return 0;
    } catch (const std::system_error& failure) {
      error = failure.code().value();
    }
  }
  close(fd);
  unlink(path.c_str());
  return error;
}

// Started once per process; the listener thread lives until the process
// ends. A forked child that makes windows starts its own. A start that
// failed, when the process was out of descriptors say, is tried again at
// the next publication rather than leaving the windows deaf for good.
// The socket lives beside the directory file that names the windows: when
// the runtime folder changes (XDG_RUNTIME_DIR set anew, as a test program
// does for each case), the next publication starts a listener in the new
// folder too, else peers reading it would find windows they cannot reach.
// The earlier listener stays, for a peer that read the earlier folder.
void EnsureEndpoint() {
  static std::mutex mutex;
  static int endpointPid = 0;
  static std::string endpointPath;
  std::lock_guard lock(mutex);
  if (WindowsFolder().empty()) return;
  const std::string path = SocketPath(getpid());
  if (endpointPid == getpid() && endpointPath == path) return;
  if (int error = StartListener(path)) {
    // Said once: a cause that lasts (a socket path too long) fails every try.
    static bool told = false;
    if (!std::exchange(told, true))
      std::fprintf(stderr, "win: messages: no endpoint yet (%s); trying again with each window change\n",
                   std::strerror(error));
    return;
  }
  endpointPid = getpid();
  endpointPath = path;
  static bool exitHookSet = false;
  if (!exitHookSet) {
    exitHookSet = true;
    std::atexit(RemoveOwnEntries);
  }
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

void SetConnectedHookForTesting(void (*hook)()) { g_connectedHook = hook; }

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
  // The time-out covers waiting for room in the peer's backlog too.
  const Clock::time_point start = Clock::now();
  const Clock::duration timeout = std::chrono::milliseconds(timeoutMs);
  const Clock::time_point connectBy =
      start + (timeoutMs == INFINITE ? kClientWriteTimeout : std::min<Clock::duration>(timeout, kClientWriteTimeout));
  int fd = ConnectAndWrite(header, payload, connectBy, true);
  if (fd < 0) return false;
  DWORD left = timeoutMs;
  if (timeoutMs != INFINITE) {
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    left = static_cast<DWORD>(std::max<long long>(timeoutMs - spent, 0));
  }
  const bool answered = WaitProcessingSends([fd] { return WaitReadable(fd, 0); }, left, &fd, 1);
  std::uint8_t bytes[kFrameHeaderSize];
  bool ok = answered && ReadExact(fd, bytes, sizeof bytes, kReplyReadTimeout);
  close(fd);
  if (!ok) return false;
  auto reply = DecodeFrameHeader(bytes, sizeof bytes);
  if (!reply || reply->kind != FrameKind::Reply) return false;
  *result = static_cast<LRESULT>(reply->lParam);
  return true;
}

}  // namespace win::ipc
