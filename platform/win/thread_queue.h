// The message queue of one thread: posted messages, messages sent from other
// threads (and processes), tasks and timers. A thread's queue is driven by
// its GLib main context, so GTK events and our messages share one loop.
// Internal to platform/win; callers use message.h, timer.h and thread.h.
#pragma once

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/types.h"

namespace win {

class ThreadQueue;

using TimerCallback = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

struct PostedMessage {
  HWND hwnd = nullptr;  // null: a thread message (WM_QUIT) or a task
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<void()> task;  // set: run it instead of delivering a message
  bool fromOtherProcess = false;
};

// A message sent from another thread: the sender waits until Complete().
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // WM_COPYDATA from another process owns its bytes here.
  bool ownsCopyData = false;
  ULONG_PTR copyDataTag = 0;
  std::vector<std::uint8_t> copyData;
  std::function<void()> task;
  bool fromOtherProcess = false;

  std::weak_ptr<ThreadQueue> waiter;          // woken on completion
  std::function<void(LRESULT)> onComplete;    // called once, on completion

  void Complete(LRESULT value);
  bool IsDone() const { return done_.load(); }
  LRESULT Result() const { return result_; }

 private:
  std::atomic<bool> claimed_{false};
  std::atomic<bool> done_{false};
  LRESULT result_ = 0;
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // The calling thread's queue, made on first use and shut down when the
  // thread ends.
  static std::shared_ptr<ThreadQueue> Current();
  static std::shared_ptr<ThreadQueue> CurrentIfAny();
  static void WakeAll();

  bool IsCurrentThread() const { return std::this_thread::get_id() == threadId_; }
  bool IsAlive() const { return alive_.load(); }

  // Any thread. False once the owning thread has ended.
  bool Post(PostedMessage message);
  bool Send(std::shared_ptr<SentMessage> message);
  void Wake();
  int WakeFd() const { return wakeFd_; }

  // Owner thread only.
  bool DispatchPendingSends();
  bool DispatchOnePosted();
  void DispatchDueTimers();
  void DispatchRound();
  // Milliseconds until the next timer is due; -1 when none runs.
  long NextTimerDelayMs();
  bool HasWork();
  GMainContext* Context();  // attaches the queue's source on first use
  void DrainWake();

  void PostQuit(int exitCode);
  bool QuitPending() const { return quitPending_.load(); }
  int TakeQuit();  // clears the pending quit and returns its code

  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TimerCallback callback);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillWindowTimers(HWND hwnd);

  // Called when the owning thread ends: pending sends are answered with 0
  // and nothing more is accepted.
  void Shutdown();

 private:
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapseMs;
    std::uint64_t dueMs;
    TimerCallback callback;
  };
  using TimerKey = std::pair<HWND, UINT_PTR>;

  void DeliverSent(SentMessage& message);

  std::thread::id threadId_;
  std::atomic<bool> alive_{true};
  int wakeFd_ = -1;

  std::mutex mutex_;
  std::deque<PostedMessage> posted_;
  std::deque<std::shared_ptr<SentMessage>> sent_;

  std::atomic<bool> quitPending_{false};
  std::atomic<int> quitCode_{0};

  std::map<TimerKey, Timer> timers_;  // owner thread only

  GMainContext* context_ = nullptr;
  bool ownsContext_ = false;
  GSource* source_ = nullptr;
};

// Delivers a message to a window of the calling thread through its
// procedure; 0 when the window no longer exists. While the procedure runs,
// CurrentMessageFromOtherProcess() answers fromOtherProcess.
LRESULT DeliverToWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherProcess = false);
// Forgets the windows of a thread that ended. Defined by the window table.
void ForgetWindowsOf(const ThreadQueue* queue);

}  // namespace win
