// Starting child processes and holding them by pidfd (see process.h).
#include "platform/win/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
extern "C" {  // glibc 2.36's header lacks its C++ linkage guard
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/win/command_line.h"

extern char** environ;

namespace win {

namespace {

bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

std::string VariableName(const char* entry) {
  const char* equals = std::strchr(entry, '=');
  return equals ? std::string(entry, equals) : std::string(entry);
}

// Our environment with the options' changes. A command text handed to us is
// never passed on unless the caller gives one. Empty when a name or value
// cannot be passed.
std::optional<std::vector<std::string>> ChildEnvironment(const StartOptions& options) {
  std::set<std::string> replaced = {kCommandTextVariable};
  for (const auto& [name, value] : options.environment) {
    if (name.empty() || name.find('=') != std::string::npos || HasNul(name) || HasNul(value)) {
      return std::nullopt;
    }
    replaced.insert(name);
  }
  if (options.secretCommandText && HasNul(*options.secretCommandText)) return std::nullopt;

  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (!replaced.count(VariableName(*entry))) env.emplace_back(*entry);
  }
  for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
  if (options.secretCommandText) {
    env.push_back(std::string(kCommandTextVariable) + "=" + *options.secretCommandText);
  }
  return env;
}

std::vector<char*> PointerArray(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// posix_spawn's two option records, set up from StartOptions.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or an errno value.
  int Prepare(const StartOptions& options) {
    const int sources[3] = {options.stdInput, options.stdOutput, options.stdError};
    for (int target = 0; target < 3; ++target) {
      if (sources[target] < 0) continue;
      if (int rc = posix_spawn_file_actions_adddup2(&actions_, sources[target], target)) return rc;
    }
    // Nothing of ours leaks into the child, whether or not it was marked close-on-exec.
    if (int rc = posix_spawn_file_actions_addclosefrom_np(&actions_, 3)) return rc;
    if (!options.workingFolder.empty()) {
      if (int rc = posix_spawn_file_actions_addchdir_np(&actions_, options.workingFolder.c_str())) {
        return rc;
      }
    }
    // Our blocked or ignored signals are no business of the child's.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

enum class ChildReadiness { kReady, kTimedOut, kFailed };

ChildReadiness WaitChildReadable(int fd, DWORD timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int slice = -1;
    if (timeoutMs != INFINITE) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      slice = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
    }
    pollfd entry{fd, POLLIN, 0};
    int ready = poll(&entry, 1, slice);
    // A pidfd reports an ended process as readable (and, once reaped, hung up).
    if (ready > 0) return (entry.revents & (POLLIN | POLLHUP)) ? ChildReadiness::kReady : ChildReadiness::kFailed;
    if (ready < 0 && errno != EINTR) return ChildReadiness::kFailed;
    if (ready == 0 && timeoutMs != INFINITE && Clock::now() >= deadline) return ChildReadiness::kTimedOut;
  }
}

bool IsReadableNow(int fd) { return WaitChildReadable(fd, 0) == ChildReadiness::kReady; }

// Collects children whose handles were dropped before they ended. One thread
// for the whole process, started with the first orphan; never destroyed,
// because it may still run while static objects go away at exit.
class OrphanReaper {
 public:
  static OrphanReaper& Instance() {
    static OrphanReaper* reaper = new OrphanReaper;
    return *reaper;
  }

  void Adopt(int pidfd) {
    std::lock_guard lock(mutex_);
    orphans_.push_back(pidfd);
    if (!started_) {
      try {
        std::thread([this] { Run(); }).detach();
        started_ = true;
      } catch (const std::system_error&) {
        // No thread: the orphan stays a zombie until we exit; nothing worse.
      }
    }
    std::uint64_t one = 1;
    if (wake_ >= 0 && write(wake_, &one, sizeof one) < 0) {
      // The counter is already non-zero: the thread wakes anyway.
    }
  }

 private:
  OrphanReaper() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  void Run() {
    for (;;) {
      std::vector<pollfd> entries = Snapshot();
      // Without a wake-up descriptor new orphans are noticed within a second.
      int ready = poll(entries.data(), entries.size(), wake_ >= 0 ? -1 : 1000);
      if (ready < 0) continue;
      std::uint64_t count;
      if (wake_ >= 0 && read(wake_, &count, sizeof count) < 0) {
        // Nothing pending: woken by a child only.
      }
      for (const auto& entry : entries) {
        if (entry.fd != wake_ && entry.revents != 0) Collect(entry.fd);
      }
    }
  }

  std::vector<pollfd> Snapshot() {
    std::lock_guard lock(mutex_);
    std::vector<pollfd> entries;
    if (wake_ >= 0) entries.push_back({wake_, POLLIN, 0});
    for (int fd : orphans_) entries.push_back({fd, POLLIN, 0});
    return entries;
  }

  void Collect(int pidfd) {
    siginfo_t info{};
    if (waitid(P_PIDFD, pidfd, &info, WEXITED | WNOHANG) == 0 && info.si_pid == 0) return;
    std::lock_guard lock(mutex_);
    orphans_.erase(std::remove(orphans_.begin(), orphans_.end(), pidfd), orphans_.end());
    close(pidfd);
  }

  std::mutex mutex_;
  std::vector<int> orphans_;
  bool started_ = false;
  const int wake_;
};

}  // namespace

struct Process::State {
  int pidfd = -1;
  pid_t pid = 0;
  std::mutex mutex;
  bool ended = false;
  int exitCode = 0;
  int exitSignal = 0;
  std::optional<int> terminateCode;

  ~State() {
    if (pidfd >= 0) close(pidfd);
  }

  // Takes the exit status once the process has ended. Call with mutex held.
  bool CollectLocked() {
    if (ended) return true;
    siginfo_t info{};
    int rc;
    do {
      rc = waitid(P_PIDFD, pidfd, &info, WEXITED | WNOHANG);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      // Reaped behind our back: it has ended, but its status is lost.
      if (errno != ECHILD || !IsReadableNow(pidfd)) return false;
      ended = true;
      exitCode = -1;
      return true;
    }
    if (info.si_pid == 0) return false;
    ended = true;
    Record(info);
    return true;
  }

  void Record(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) {
      exitCode = info.si_status;
      return;
    }
    exitSignal = info.si_status;
    exitCode = (exitSignal == SIGKILL && terminateCode) ? *terminateCode : 128 + exitSignal;
  }
};

Process::Process() = default;
Process::Process(int error) : error_(error) {}
Process::Process(std::unique_ptr<State> state) : state_(std::move(state)) {}
Process::~Process() { Release(); }

Process::Process(Process&& other) noexcept
    : state_(std::move(other.state_)), error_(std::exchange(other.error_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = std::move(other.state_);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

Process Process::Start(const std::vector<std::string>& argv, const StartOptions& options) {
  if (argv.empty() || argv[0].empty() || HasNul(options.workingFolder)) return Process(EINVAL);
  if (std::any_of(argv.begin(), argv.end(), HasNul)) return Process(EINVAL);
  auto env = ChildEnvironment(options);
  if (!env) return Process(EINVAL);

  SpawnSetup setup;
  if (int rc = setup.Prepare(options)) return Process(rc);
  std::vector<std::string> words = argv;
  std::vector<char*> argPointers = PointerArray(words);
  std::vector<char*> envPointers = PointerArray(*env);
  pid_t pid = 0;
  if (int rc = posix_spawnp(&pid, argPointers[0], setup.Actions(), setup.Attributes(),
                            argPointers.data(), envPointers.data())) {
    return Process(rc);
  }

  // Until we reap it the pid cannot be reused, so this names our child.
  int pidfd = pidfd_open(pid, 0);
  if (pidfd < 0) {
    int error = errno;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return Process(error);
  }
  auto state = std::make_unique<State>();
  state->pidfd = pidfd;
  state->pid = pid;
  return Process(std::move(state));
}

Process Process::StartCommandText(std::string_view commandText, const StartOptions& options) {
  std::vector<std::string> argv = SplitCommandText(commandText);
  if (argv.empty()) return Process(EINVAL);
  return Start(argv, options);
}

bool Process::IsValid() const { return state_ != nullptr; }
int Process::Error() const { return error_; }
pid_t Process::Pid() const { return state_ ? state_->pid : 0; }
int Process::WaitFd() const { return state_ ? state_->pidfd : -1; }

DWORD Process::Wait(DWORD timeoutMs) {
  if (!state_) return WAIT_FAILED;
  switch (WaitChildReadable(state_->pidfd, timeoutMs)) {
    case ChildReadiness::kTimedOut:
      return WAIT_TIMEOUT;
    case ChildReadiness::kFailed:
      return WAIT_FAILED;
    case ChildReadiness::kReady:
      break;
  }
  std::lock_guard lock(state_->mutex);
  return state_->CollectLocked() ? WAIT_OBJECT_0 : WAIT_FAILED;
}

std::optional<int> Process::ExitCode() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (!state_->CollectLocked()) return std::nullopt;
  return state_->exitCode;
}

int Process::ExitSignal() {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return state_->CollectLocked() ? state_->exitSignal : 0;
}

bool Process::Terminate(int exitCode) {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  if (state_->CollectLocked()) return false;
  if (pidfd_send_signal(state_->pidfd, SIGKILL, nullptr, 0) != 0) return false;
  // Reaping happens under this lock too, so no waiter can miss the code.
  if (!state_->terminateCode) state_->terminateCode = exitCode;
  return true;
}

void Process::Release() {
  if (!state_) return;
  bool ended;
  {
    std::lock_guard lock(state_->mutex);
    ended = state_->CollectLocked();
  }
  if (!ended) {
    OrphanReaper::Instance().Adopt(state_->pidfd);
    state_->pidfd = -1;
  }
  state_.reset();
}

}  // namespace win
