// A worker thread whose join keeps the joining thread answering messages
// sent to it: a worker blocked in SendMessage to the UI thread finishes
// instead of deadlocking the UI thread's join.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/win/types.h"

namespace win {

class Thread {
 public:
  Thread() = default;
  explicit Thread(std::function<void()> body);
  ~Thread();  // joins
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;

  bool Joinable() const { return thread_.joinable(); }
  bool IsFinished() const;
  // WAIT_OBJECT_0 when the thread ended (and was joined), WAIT_TIMEOUT.
  DWORD Join(DWORD timeoutMs = INFINITE);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace win
