#include "ui/blocking_call.h"

#include <atomic>
#include <exception>
#include <thread>

#include "platform/toolkit/window.h"
#include "platform/win/message.h"

namespace ui {

void RunBlockingCall(HWND window, const std::function<void()>& work) {
  CWindowWnd* toolkitWindow = window ? CWindowWnd::FromHandle(window) : nullptr;
  bool wasEnabled = toolkitWindow && toolkitWindow->IsWindowEnabled();
  if (toolkitWindow) toolkitWindow->EnableWindow(false);

  std::atomic<bool> finished{false};
  std::exception_ptr failure;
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

  // The window may have been destroyed by a message dispatched meanwhile.
  if (window && CWindowWnd::FromHandle(window) == toolkitWindow && toolkitWindow && wasEnabled) {
    toolkitWindow->EnableWindow(true);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ui
