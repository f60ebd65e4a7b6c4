/*
 * Keeps a per-window count of input holds in one process-wide map, and runs blocking work on a
 * worker thread while the UI thread pumps messages. RunBlockingCall takes a hold for its whole
 * run, so overlapping holders share one disable and one restore.
 */
#include "ui/blocking_call.h"

#include <atomic>
#include <exception>
#include <map>
#include <thread>

#include "platform/toolkit/window.h"
#include "platform/win/message.h"

namespace ui {
namespace {

struct InputHolds {
  CWindowWnd* toolkitWindow = nullptr;
  int count = 0;
  bool wasEnabled = false;
};

std::map<HWND, InputHolds>& HeldWindows() {
  static std::map<HWND, InputHolds> held;
  return held;
}

}  // namespace

WindowInputHold::WindowInputHold(HWND window) : window_(window) {
  CWindowWnd* toolkitWindow = window ? CWindowWnd::FromHandle(window) : nullptr;
  if (!toolkitWindow) {
    window_ = nullptr;
    return;
  }
  InputHolds& holds = HeldWindows()[window];
  // A zero count, or a different toolkit window under the same handle, starts afresh and records
  // the enabled state to restore.
  if (holds.count == 0 || holds.toolkitWindow != toolkitWindow) {
    holds = {toolkitWindow, 0, toolkitWindow->IsWindowEnabled()};
    toolkitWindow->EnableWindow(false);
  }
  ++holds.count;
}

WindowInputHold::~WindowInputHold() {
  if (!window_) return;
  auto found = HeldWindows().find(window_);
  if (found == HeldWindows().end() || --found->second.count > 0) return;
  // Copied before the erase, which would invalidate the reference.
  const InputHolds holds = found->second;
  HeldWindows().erase(found);
  // The window may have been destroyed by a message dispatched meanwhile.
  if (holds.wasEnabled && CWindowWnd::FromHandle(window_) == holds.toolkitWindow)
    holds.toolkitWindow->EnableWindow(true);
}

int WindowInputHold::CountOf(HWND window) {
  auto found = HeldWindows().find(window);
  return found == HeldWindows().end() ? 0 : found->second.count;
}

void RunBlockingCall(HWND window, const std::function<void()>& work) {
  const WindowInputHold hold(window);
  std::atomic<bool> finished{false};
  std::exception_ptr failure;
  // The worker captures locals by reference. They stay alive because the thread is joined before
  // the function returns or rethrows.
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    finished.store(true);
    // Wakes the waiting loop at once instead of at its next recheck.
    if (window) win::PostTask(window, [] {});
  });
  auto done = [&] { return finished.load(); };
  if (!win::PumpMessagesUntil(done)) {
    // A quit is pending: answer only sends until the worker is through.
    win::WaitProcessingSends(done, INFINITE);
  }
  worker.join();
  // An exception from the work is rethrown on the calling thread, and only after the join.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ui
