// Events as FIFOs (named) or eventfds (unnamed); see named_event.h.
#include "platform/win/named_event.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/win/named_mutex.h"
#include "platform/win/runtime_dir.h"

namespace win {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr mode_t kManualResetBit = S_IXUSR;

// The FIFO's path, or an errno value.
int EventPath(const std::string& name, std::string& path) {
  std::optional<std::string> fileName = EscapeObjectName(name);
  if (!fileName) return EINVAL;
  std::string folder = RuntimeSubDir("event");
  if (folder.empty()) return EACCES;
  path = folder + "/" + *fileName;
  return 0;
}

// Opening for reading and writing never blocks and keeps the FIFO's bytes
// alive while this handle is open. -1 with errno set.
int OpenFifo(const std::string& path, bool create) {
  if (create && mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return -1;
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool HasManualResetBit(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && (st.st_mode & kManualResetBit) != 0;
}

enum class Readiness { kReady, kTimedOut, kFailed };

Readiness WaitReadable(int fd, std::optional<SteadyClock::time_point> deadline) {
  for (;;) {
    int slice = -1;
    if (deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SteadyClock::now()).count();
      slice = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
    }
    pollfd entry{fd, POLLIN, 0};
    int ready = poll(&entry, 1, slice);
    if (ready > 0) return (entry.revents & POLLIN) ? Readiness::kReady : Readiness::kFailed;
    if (ready < 0 && errno != EINTR) return Readiness::kFailed;
    if (ready == 0 && deadline && SteadyClock::now() >= *deadline) return Readiness::kTimedOut;
  }
}

}  // namespace

NamedEvent::NamedEvent() = default;
NamedEvent::NamedEvent(int fd, Kind kind, bool manualReset)
    : fd_(fd), kind_(kind), manualReset_(manualReset) {}
NamedEvent::NamedEvent(int error) : error_(error) {}
NamedEvent::~NamedEvent() { Close(); }

NamedEvent::NamedEvent(NamedEvent&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      kind_(other.kind_),
      manualReset_(other.manualReset_),
      existed_(other.existed_),
      error_(std::exchange(other.error_, 0)) {}

NamedEvent& NamedEvent::operator=(NamedEvent&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    kind_ = other.kind_;
    manualReset_ = other.manualReset_;
    existed_ = other.existed_;
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

void NamedEvent::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

NamedEvent NamedEvent::Create(const std::string& name, bool manualReset, bool initialState) {
  std::string path;
  if (int error = EventPath(name, path)) return NamedEvent(error);
  int fd = OpenFifo(path, true);
  if (fd < 0) return NamedEvent(errno);

  // A FIFO left by earlier handles holds no bytes; it only needs its mode.
  auto prepare = [&](int fifo) {
    if (fchmod(fifo, 0600 | (manualReset ? kManualResetBit : 0)) != 0) return errno;
    if (initialState && write(fifo, "s", 1) != 1) return errno;
    return 0;
  };
  bool first = false;
  if (int error = detail::JoinObjectHandles(fd, first, prepare)) {
    close(fd);
    return NamedEvent(error);
  }
  NamedEvent event(fd, Kind::kFifo, first ? manualReset : HasManualResetBit(fd));
  event.existed_ = !first;
  return event;
}

NamedEvent NamedEvent::Open(const std::string& name) {
  std::string path;
  if (int error = EventPath(name, path)) return NamedEvent(error);
  int fd = OpenFifo(path, false);
  if (fd < 0) return NamedEvent(errno);
  if (int error = detail::JoinExistingObjectHandles(fd)) {
    close(fd);
    return NamedEvent(error);
  }
  NamedEvent event(fd, Kind::kFifo, HasManualResetBit(fd));
  event.existed_ = true;
  return event;
}

NamedEvent NamedEvent::CreateUnnamed(bool manualReset, bool initialState) {
  int fd = eventfd(initialState ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return NamedEvent(errno);
  return NamedEvent(fd, Kind::kEventFd, manualReset);
}

bool NamedEvent::IsValid() const { return fd_ >= 0; }
int NamedEvent::Error() const { return error_; }
bool NamedEvent::AlreadyExisted() const { return existed_; }
bool NamedEvent::IsManualReset() const { return manualReset_; }
int NamedEvent::PollFd() const { return fd_; }

bool NamedEvent::Set() {
  if (fd_ < 0) return false;
  if (kind_ == Kind::kEventFd) {
    std::uint64_t one = 1;
    return write(fd_, &one, sizeof one) == sizeof one || errno == EAGAIN;
  }
  // One pending byte is enough; more would only fill the pipe.
  int pending = 0;
  if (ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0) return true;
  return write(fd_, "s", 1) == 1 || errno == EAGAIN;
}

bool NamedEvent::Reset() {
  if (fd_ < 0) return false;
  Consume();
  return true;
}

// Takes the pending signal in one read; true when there was one. Setters
// racing past the pending check can leave a few bytes: together they are one
// signal. A single read never swallows a Set that comes after it.
bool NamedEvent::Consume() {
  if (kind_ == Kind::kEventFd) {
    std::uint64_t count = 0;
    return read(fd_, &count, sizeof count) == sizeof count;
  }
  char bytes[64];
  return read(fd_, bytes, sizeof bytes) > 0;
}

DWORD NamedEvent::Wait(DWORD timeoutMs) {
  if (fd_ < 0) return WAIT_FAILED;
  std::optional<SteadyClock::time_point> deadline;
  if (timeoutMs != INFINITE) deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!manualReset_ && Consume()) return WAIT_OBJECT_0;
    switch (WaitReadable(fd_, deadline)) {
      case Readiness::kFailed:
        return WAIT_FAILED;
      case Readiness::kTimedOut:
        return WAIT_TIMEOUT;
      case Readiness::kReady:
        // Another waiter may take an auto-reset signal first: wait again.
        if (manualReset_) return WAIT_OBJECT_0;
        break;
    }
  }
}

}  // namespace win
