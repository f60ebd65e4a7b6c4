// Named mutexes as lock files with open-file-description locks (see
// named_mutex.h for the byte layout).
#include "platform/win/named_mutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/win/runtime_dir.h"

namespace win {

namespace {

using Clock = std::chrono::steady_clock;
constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnerByte = 1;

std::optional<Clock::time_point> DeadlineAfter(DWORD timeoutMs) {
  if (timeoutMs == INFINITE) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

flock ByteLock(short type, off_t byte) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return lock;
}

// One attempt, or a wait without limit; false with errno set.
bool SetByteLock(int fd, short type, off_t byte, bool wait) {
  flock lock = ByteLock(type, byte);
  int rc;
  do {
    rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool IsBusy(int error) { return error == EAGAIN || error == EACCES; }

enum class LockResult { kLocked, kTimedOut, kFailed };

// The kernel has no timed lock wait, so a limited wait retries with a
// growing pause (1 ms up to 20 ms).
LockResult LockByteUntil(int fd, off_t byte, std::optional<Clock::time_point> deadline) {
  if (!deadline) return SetByteLock(fd, F_WRLCK, byte, true) ? LockResult::kLocked : LockResult::kFailed;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (SetByteLock(fd, F_WRLCK, byte, false)) return LockResult::kLocked;
    if (!IsBusy(errno)) return LockResult::kFailed;
    auto now = Clock::now();
    if (now >= *deadline) return LockResult::kTimedOut;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, *deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

// The lock file's path, or an errno value.
int MutexPath(const std::string& name, std::string& path) {
  std::optional<std::string> fileName = EscapeObjectName(name);
  if (!fileName) return EINVAL;
  std::string folder = RuntimeSubDir("mutex");
  if (folder.empty()) return EACCES;
  path = folder + "/" + *fileName;
  return 0;
}

// Opens the lock file; -1 with errno set. Only a regular file of ours will do.
int OpenLockFile(const std::string& path, bool create) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
  int fd = open(path.c_str(), flags, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

namespace detail {

int JoinObjectHandles(int fd, bool& first, const std::function<int(int fd)>& prepareFirst) {
  first = SetByteLock(fd, F_WRLCK, kPresenceByte, false);
  if (first) {
    if (int error = prepareFirst(fd)) return error;
    // Converting our write lock to a read lock is atomic: no gap in which
    // another handle could also believe it came first.
    return SetByteLock(fd, F_RDLCK, kPresenceByte, false) ? 0 : errno;
  }
  if (!IsBusy(errno)) return errno;
  // Waits only while a first handle is still preparing the object.
  return SetByteLock(fd, F_RDLCK, kPresenceByte, true) ? 0 : errno;
}

int JoinExistingObjectHandles(int fd) {
  // Joining an object nobody holds would bring it back: refuse instead.
  if (!ObjectHasHandles(fd)) return ENOENT;
  return SetByteLock(fd, F_RDLCK, kPresenceByte, true) ? 0 : errno;
}

bool ObjectHasHandles(int fd) {
  flock probe = ByteLock(F_WRLCK, kPresenceByte);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

}  // namespace detail

struct NamedMutex::State {
  explicit State(int descriptor) : fd(descriptor) {}
  ~State() { close(fd); }

  const int fd;
  // Threads sharing this handle take turns through this gate: its holder
  // is the owner, or the one thread now waiting for the file lock.
  std::mutex mutex;
  std::condition_variable gateFree;
  std::thread::id gateHolder;
  int depth = 0;  // how often the holder's Lock succeeded
};

NamedMutex::NamedMutex() = default;
NamedMutex::NamedMutex(int error) : error_(error) {}
NamedMutex::~NamedMutex() { Release(); }

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : state_(std::move(other.state_)),
      error_(std::exchange(other.error_, 0)),
      existed_(std::exchange(other.existed_, false)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = std::move(other.state_);
    error_ = std::exchange(other.error_, 0);
    existed_ = std::exchange(other.existed_, false);
  }
  return *this;
}

NamedMutex NamedMutex::Create(const std::string& name, bool initialOwner) {
  std::string path;
  if (int error = MutexPath(name, path)) return NamedMutex(error);
  int fd = OpenLockFile(path, true);
  if (fd < 0) return NamedMutex(errno);
  auto state = std::make_unique<State>(fd);

  bool first = false;
  auto takeOwnership = [&](int lockFd) {
    if (!initialOwner) return 0;
    return SetByteLock(lockFd, F_WRLCK, kOwnerByte, false) ? 0 : errno;
  };
  if (int error = detail::JoinObjectHandles(fd, first, takeOwnership)) return NamedMutex(error);
  if (first && initialOwner) {
    state->gateHolder = std::this_thread::get_id();
    state->depth = 1;
  }
  NamedMutex mutex;
  mutex.state_ = std::move(state);
  mutex.existed_ = !first;
  return mutex;
}

NamedMutex NamedMutex::Open(const std::string& name) {
  std::string path;
  if (int error = MutexPath(name, path)) return NamedMutex(error);
  int fd = OpenLockFile(path, false);
  if (fd < 0) return NamedMutex(errno);
  auto state = std::make_unique<State>(fd);
  if (int error = detail::JoinExistingObjectHandles(fd)) return NamedMutex(error);
  NamedMutex mutex;
  mutex.state_ = std::move(state);
  mutex.existed_ = true;
  return mutex;
}

bool NamedMutex::Exists(const std::string& name) {
  std::string path;
  if (MutexPath(name, path) != 0) return false;
  int fd = OpenLockFile(path, false);
  if (fd < 0) return false;
  bool held = detail::ObjectHasHandles(fd);
  close(fd);
  return held;
}

bool NamedMutex::IsValid() const { return state_ != nullptr; }
int NamedMutex::Error() const { return error_; }
bool NamedMutex::AlreadyExisted() const { return existed_; }

DWORD NamedMutex::Lock(DWORD timeoutMs) {
  if (!state_) return WAIT_FAILED;
  const auto me = std::this_thread::get_id();
  auto deadline = DeadlineAfter(timeoutMs);
  std::unique_lock lock(state_->mutex);
  if (state_->gateHolder == me) {  // the owner locking again
    ++state_->depth;
    return WAIT_OBJECT_0;
  }
  auto gateIsFree = [&] { return state_->gateHolder == std::thread::id(); };
  if (!deadline) {
    state_->gateFree.wait(lock, gateIsFree);
  } else if (!state_->gateFree.wait_until(lock, *deadline, gateIsFree)) {
    return WAIT_TIMEOUT;
  }
  state_->gateHolder = me;
  lock.unlock();

  LockResult result = LockByteUntil(state_->fd, kOwnerByte, deadline);

  lock.lock();
  if (result == LockResult::kLocked) {
    state_->depth = 1;
    return WAIT_OBJECT_0;
  }
  state_->gateHolder = std::thread::id();
  state_->gateFree.notify_one();
  return result == LockResult::kTimedOut ? WAIT_TIMEOUT : WAIT_FAILED;
}

bool NamedMutex::Unlock() {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  if (state_->gateHolder != std::this_thread::get_id() || state_->depth == 0) return false;
  if (--state_->depth == 0) {
    SetByteLock(state_->fd, F_UNLCK, kOwnerByte, false);
    state_->gateHolder = std::thread::id();
    state_->gateFree.notify_one();
  }
  return true;
}

// Closing the file drops the kernel's locks, ownership included.
void NamedMutex::Release() { state_.reset(); }

}  // namespace win
