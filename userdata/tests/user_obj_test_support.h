// What the user object's tests share: a message window on the calling
// thread that records what reaches it, and waits that pump that thread's
// messages until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win/message.h"

namespace userdata_test {

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

// A window owned by the thread that makes it; onMessage, when set, runs
// inside the window procedure.
class RecordingWindow {
 public:
  explicit RecordingWindow(std::function<void(const Received&)> onMessage = {})
      : onMessage_(std::move(onMessage)) {
    hwnd = win::CreateMessageWindow({"UserObjTestWindow", "", nullptr, 0, 0},
                                    [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                      Received got{msg, wParam, lParam};
                                      {
                                        std::lock_guard lock(mutex_);
                                        received_.push_back(got);
                                      }
                                      if (onMessage_) onMessage_(got);
                                      return 0;
                                    });
  }
  ~RecordingWindow() { Destroy(); }
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  void Destroy() {
    if (hwnd) win::DestroyWindow(hwnd);
    hwnd = nullptr;
  }

  // The messages numbered msg received so far, in order.
  std::vector<Received> Got(UINT msg) const {
    std::lock_guard lock(mutex_);
    std::vector<Received> matching;
    for (const Received& r : received_)
      if (r.msg == msg) matching.push_back(r);
    return matching;
  }

  HWND hwnd = nullptr;

 private:
  std::function<void(const Received&)> onMessage_;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
};

// Pumps the calling thread's messages until done() holds; false after a
// generous bound of real time (tests may run on a manual clock), so a fault
// fails the test instead of hanging it.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::duration bound = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  win::PumpMessagesUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; });
  return done();
}

}  // namespace userdata_test
