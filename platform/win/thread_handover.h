// ThreadHandover: carries calls from worker threads to the thread that owns
// a window, for an object that may be destroyed before they arrive. A
// listener called on a manager's worker copies its arguments into a task
// and posts it here; the task runs on the window's thread, in posting
// order, and only while the handover (a member of the listener) lives.
// The owner is destroyed on the window's thread, so a task either runs
// before the destructor or finds the handover gone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/win/types.h"

namespace win {

class ThreadHandover {
 public:
  // On the owner's thread, once its window is known.
  void SetTarget(HWND window) { target_.store(window); }
  HWND Target() const { return target_.load(); }
  // From any thread; false when there is no window yet or the post failed.
  bool Post(std::function<void()> task) const;

 private:
  std::atomic<HWND> target_{nullptr};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace win
