// The fatal-signal handler that writes crash dumps (see crash_dump.h).
//
// Inside the handler only async-signal-safe calls are made: no allocation,
// no stdio, no localtime. Text is built in fixed buffers, the local time is
// time() plus the offset taken at install, turned into a date by our own
// arithmetic. backtrace() is called once at install so that the unwinder
// library is already loaded when a crash needs it.
#include "platform/win/crash_dump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/win/shell_folders.h"

namespace win {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kMaxPathPrefix = 4000;
constexpr size_t kAltStackExtra = 128 * 1024;  // room for backtrace_symbols_fd's dladdr
constexpr int kMaxFrames = 128;

// Read by the handler; written only by InstallCrashDumpHandler, before the
// handler is installed.
struct DumpSettings {
  char pathPrefix[kMaxPathPrefix + 1];  // "<folder>/<prefix>"
  size_t pathPrefixLength;
  long utcOffsetSeconds;
};
DumpSettings g_settings;
std::atomic<bool> g_dumping{false};

// Text in a fixed buffer; what does not fit is dropped.
class FixedText {
 public:
  FixedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void Append(const char* text, size_t length) {
    size_t room = capacity_ - 1 - length_;
    size_t count = length < room ? length : room;
    for (size_t i = 0; i < count; ++i) buffer_[length_ + i] = text[i];
    length_ += count;
    buffer_[length_] = '\0';
  }
  void Append(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    Append(text, length);
  }
  // Right-aligned in width, padded with pad; a '-' leads a negative value.
  void AppendDecimal(std::int64_t value, int width = 0, char pad = '0') {
    char digits[24];
    int count = 0;
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[count++] = '-';
    for (int i = count; i < width; ++i) Append(&pad, 1);
    while (count > 0) Append(&digits[--count], 1);
  }
  void AppendHex(std::uintptr_t value) {
    char digits[2 * sizeof value];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    Append("0x");
    while (count > 0) Append(&digits[--count], 1);
  }

  const char* Data() const { return buffer_; }
  size_t Length() const { return length_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

struct CivilTime {
  std::int64_t year;
  int month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date, by eras of 400 years
// (H. Hinnant's civil_from_days).
CivilTime ToCivilTime(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t secondOfDay = seconds % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  days += 719468;  // count from 0000-03-01, so leap days end each year
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  CivilTime t{};
  t.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  t.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>(secondOfDay / 60 % 60);
  t.second = static_cast<int>(secondOfDay % 60);
  return t;
}

// "YYYYMMDD_hhmmss.dmp"; the year as "%4d" does it.
void AppendDumpTime(FixedText& text, std::int64_t localSeconds) {
  CivilTime t = ToCivilTime(localSeconds);
  text.AppendDecimal(t.year, 4, ' ');
  text.AppendDecimal(t.month, 2);
  text.AppendDecimal(t.day, 2);
  text.Append("_");
  text.AppendDecimal(t.hour, 2);
  text.AppendDecimal(t.minute, 2);
  text.AppendDecimal(t.second, 2);
  text.Append(".dmp");
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    length -= static_cast<size_t>(written);
  }
}

void WriteText(int fd, const FixedText& text) { WriteAll(fd, text.Data(), text.Length()); }

void WriteHeader(int fd, int signal, const siginfo_t* info) {
  char buffer[512];
  FixedText text(buffer, sizeof buffer);
  text.Append("signal: ");
  text.AppendDecimal(signal);
  text.Append(" ");
  text.Append(SignalName(signal));
  text.Append("\ncode: ");
  text.AppendDecimal(info ? info->si_code : 0);
  if (info && info->si_code > 0) {  // raised by the kernel for a fault
    text.Append("\nfault address: ");
    text.AppendHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
  } else if (info) {
    text.Append("\nsent by process: ");
    text.AppendDecimal(info->si_pid);
  }
  text.Append("\nprocess: ");
  text.AppendDecimal(getpid());
  text.Append("\nthread: ");
  text.AppendDecimal(gettid());
  text.Append("\n");
  WriteText(fd, text);
}

void WriteStack(int fd) {
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  static const char kTitle[] = "\nstack:\n";
  WriteAll(fd, kTitle, sizeof kTitle - 1);
  backtrace_symbols_fd(frames, count, fd);
}

void WriteMemoryMap(int fd) {
  static const char kTitle[] = "\nmemory map:\n";
  WriteAll(fd, kTitle, sizeof kTitle - 1);
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(maps, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    WriteAll(fd, chunk, static_cast<size_t>(got));
  }
  close(maps);
}

void WriteDump(int signal, const siginfo_t* info) {
  char path[kMaxPathPrefix + 64];
  FixedText name(path, sizeof path);
  name.Append(g_settings.pathPrefix, g_settings.pathPrefixLength);
  AppendDumpTime(name, static_cast<std::int64_t>(time(nullptr)) + g_settings.utcOffsetSeconds);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  WriteHeader(fd, signal, info);
  WriteStack(fd);
  WriteMemoryMap(fd);
  close(fd);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  // One dump per process: a second crashing thread waits for the first to
  // end the process.
  if (g_dumping.exchange(true)) {
    for (;;) pause();
  }
  int savedErrno = errno;
  WriteDump(signal, info);
  // Die of the signal: it is blocked here, so the re-raised one arrives
  // when we return with the default action in place (a fault also recurs).
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
  errno = savedErrno;
}

// The calling thread's alternate signal stack, unless it has a big enough
// one already; given back when the thread ends.
class AltStack {
 public:
  AltStack() {
    const size_t needed = static_cast<size_t>(std::max(sysconf(_SC_SIGSTKSZ), 0L)) + kAltStackExtra;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= needed) {
      ready_ = true;
      return;
    }
    void* memory = mmap(nullptr, needed, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    memory_ = memory;
    size_ = needed;
    stack_t ours{};
    ours.ss_sp = memory_;
    ours.ss_size = size_;
    ready_ = sigaltstack(&ours, nullptr) == 0;
  }
  ~AltStack() {
    if (!memory_) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory_) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
    munmap(memory_, size_);
  }
  AltStack(const AltStack&) = delete;
  AltStack& operator=(const AltStack&) = delete;

  bool Ready() const { return ready_; }

 private:
  void* memory_ = nullptr;
  size_t size_ = 0;
  bool ready_ = false;
};

long CurrentUtcOffset() {
  time_t now = time(nullptr);
  struct tm local {};
  return localtime_r(&now, &local) ? local.tm_gmtoff : 0;
}

}  // namespace

bool PrepareThreadForCrashDump() {
  thread_local AltStack stack;
  return stack.Ready();
}

bool InstallCrashDumpHandler(const std::string& folder, const std::string& prefix) {
  if (folder.empty() || folder.find('\0') != std::string::npos) return false;
  if (prefix.find('/') != std::string::npos || prefix.find('\0') != std::string::npos) return false;
  std::string pathPrefix = folder + (folder.back() == '/' ? "" : "/") + prefix;
  if (pathPrefix.size() > kMaxPathPrefix || !MakeFolders(folder)) return false;
  if (!PrepareThreadForCrashDump()) return false;

  std::memcpy(g_settings.pathPrefix, pathPrefix.c_str(), pathPrefix.size() + 1);
  g_settings.pathPrefixLength = pathPrefix.size();
  g_settings.utcOffsetSeconds = CurrentUtcOffset();
  void* warmUp[1];
  backtrace(warmUp, 1);

  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kFatalSignals) {
    if (sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

std::string CrashDumpFileName(const std::string& prefix, std::time_t utc, long utcOffsetSeconds) {
  char buffer[64];
  FixedText text(buffer, sizeof buffer);
  AppendDumpTime(text, static_cast<std::int64_t>(utc) + utcOffsetSeconds);
  return prefix + text.Data();
}

}  // namespace win
