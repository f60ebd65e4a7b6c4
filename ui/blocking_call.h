// A service call that a window makes "synchronously": the call runs on a
// worker thread while the UI thread waits in a nested message loop, so the
// window keeps painting and answering sends, but its input is switched off
// until the call has returned. Events happen in the same order as with a
// call made on the UI thread: nothing after the call runs before it ends.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/win/types.h"

namespace ui {

// A hold of a toolkit window's input, for owners that switch it off for a
// while and may overlap (a blocking call, a copy's progress prompt): the
// first hold of a window switches its input off, and only when the last
// hold goes does the window get back the state the first one found. UI
// thread only; a window without a toolkit window is not held.
class WindowInputHold {
 public:
  explicit WindowInputHold(HWND window);
  ~WindowInputHold();
  WindowInputHold(const WindowInputHold&) = delete;
  WindowInputHold& operator=(const WindowInputHold&) = delete;

  // How many holds the window has now (0 when none).
  static int CountOf(HWND window);

 private:
  HWND window_;
};

// Runs work on a new worker thread and returns when it has finished. While
// it runs, the toolkit window of `window` (when there is one) takes no input
// (a WindowInputHold), and the calling thread dispatches its messages, tasks
// and timers. A WM_QUIT that
// arrives meanwhile stays pending for the outer loops; the call still waits
// for the worker, since the work may refer to the caller's objects.
void RunBlockingCall(HWND window, const std::function<void()>& work);

// The same for a call with a result.
template <typename Work>
auto RunBlocking(HWND window, Work&& work) -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  if constexpr (std::is_void_v<Result>) {
    RunBlockingCall(window, [&] { work(); });
  } else {
    std::optional<Result> result;
    RunBlockingCall(window, [&] { result.emplace(work()); });
    return std::move(*result);
  }
}

}  // namespace ui
