/*
 * Runs the host's start-up steps. A crash handler writes the faulting address to standard error
 * and then hands the signal on to the dump handler. Other steps set the inspector's environment,
 * raise a host that is already running, and run a message loop that remembers which thread runs
 * it. InstallHostCrashHandler installs the dump handler first and saves its actions, so its own
 * handler can chain to them.
 */
#include "browser/host/host_startup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "browser/components/public/helper.h"
#include "browser/host/pelio_browser.h"
#include "platform/win/crash_dump.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace tasklane {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalSlots = 65;
// Indexed by signal number; holds the action each fatal signal had before ours was set, which is
// the dump handler's.
struct sigaction g_dumpActions[kSignalSlots];

// Async-signal-safe: a fixed buffer and write(2) only.
void WriteCrashLine(const siginfo_t* info) {
  char line[64] = "wow! crash address = 0x";
  std::size_t length = sizeof "wow! crash address = 0x" - 1;
  const auto address = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
  char digits[16];
  int count = 0;
  // At least 8 hex digits are written, and more while bits remain: 0x1234 gives 00001234, and a
  // 64-bit address gives at most 16, which fits both buffers.
  for (std::uintptr_t rest = address; count < 8 || rest != 0; rest >>= 4) digits[count++] = "0123456789abcdef"[rest & 15];
  while (count > 0) line[length++] = digits[--count];
  line[length++] = '\n';
  ssize_t ignored = write(STDERR_FILENO, line, length);
  (void)ignored;
}

void OnHostFatalSignal(int signal, siginfo_t* info, void* context) {
  WriteCrashLine(info);
  const struct sigaction& dump = g_dumpActions[signal];
  // Only an action with SA_SIGINFO has a three-argument handler to call; for any other saved
  // action the default is restored and the signal raised again.
  if (dump.sa_flags & SA_SIGINFO) {
    dump.sa_sigaction(signal, info, context);
  } else {
    // Without the dump handler: die of the signal as usual.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
  }
}

std::atomic<std::thread::id> g_loopThread{};
std::atomic<int> g_loopDepth{0};

}  // namespace

std::string CrashDumpFolder() { return Helper::GetAppDataDirectory() + "/dorvik/browser/dump"; }

bool InstallHostCrashHandler(const std::string& folder) {
  if (!win::InstallCrashDumpHandler(folder, kDumpPrefix)) return false;
  struct sigaction ours {};
  ours.sa_sigaction = OnHostFatalSignal;
  ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&ours.sa_mask);
  // Every fatal signal is blocked while the handler runs, so a second one does not run it again.
  for (int signal : kFatalSignals) sigaddset(&ours.sa_mask, signal);
  for (int signal : kFatalSignals) {
    if (sigaction(signal, &ours, &g_dumpActions[signal]) != 0) return false;
  }
  return true;
}

void ApplyInspectorSetting(std::optional<int> port) {
  unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  if (port) {
    setenv("WEBKIT_INSPECTOR_SERVER", ("127.0.0.1:" + std::to_string(*port)).c_str(), 1);
  } else {
    unsetenv("WEBKIT_INSPECTOR_SERVER");
  }
}

bool RaiseRunningHost(const std::string& projectName) {
  HWND running = win::FindWindow(kHostWindowClass, projectName.c_str());
  if (!running) return false;
  if (win::IsIconic(running)) win::ShowWindow(running, SW_RESTORE);
  win::SetForegroundWindow(running);
  return true;
}

std::string FrameLongArgument(HWND window) {
  return "framelong=" + std::to_string(reinterpret_cast<std::uintptr_t>(window));
}

int RunHostMessageLoop() {
  // Exchanging the thread id, then restoring it afterwards, lets a nested loop hand the quit check
  // back to the outer loop's thread when it ends.
  const std::thread::id previous = g_loopThread.exchange(std::this_thread::get_id());
  ++g_loopDepth;
  const int code = win::RunMessageLoop();
  --g_loopDepth;
  g_loopThread.store(previous);
  return code;
}

void QuitHostMessageLoop() {
  if (g_loopDepth.load() > 0 && g_loopThread.load() == std::this_thread::get_id()) win::PostQuitMessage(0);
}

}  // namespace tasklane
