/*
 * Runs a body on its own std::thread and lets another thread wait for it while that thread keeps
 * answering messages sent to it. A shared State holds the finished flag and the queues of threads
 * waiting in Join; the worker calls Finish when the body returns, which sets the flag and wakes
 * those queues. Join registers the caller's queue, waits through WaitProcessingSends until the
 * flag is set, and only then calls std::thread::join.
 */
#include "platform/win/thread.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/crash_dump.h"
#include "platform/win/message.h"
#include "platform/win/thread_queue.h"

namespace win {

struct Thread::State {
  std::atomic<bool> finished{false};
  std::mutex mutex;
  std::vector<std::weak_ptr<ThreadQueue>> joiners;

  // The flag is set and the waiter list is taken under the same mutex Join uses to check the flag,
  // so a joiner either sees finished or is in the list that gets woken; waking happens after the
  // lock is released.
  void Finish() {
    std::vector<std::weak_ptr<ThreadQueue>> toWake;
    {
      std::lock_guard lock(mutex);
      finished = true;
      toWake.swap(joiners);
    }
    for (auto& weak : toWake)
      if (auto queue = weak.lock()) queue->Wake();
  }
};

Thread::Thread(std::function<void()> body) : state_(std::make_shared<State>()) {
  // The lambda holds its own reference to State, so Finish still works after the Thread object has
  // been moved or destroyed.
  thread_ = std::thread([state = state_, body = std::move(body)] {
    PrepareThreadForCrashDump();  // a stack overflow here still leaves a dump
    body();
    state->Finish();
  });
}

Thread::~Thread() {
  if (thread_.joinable()) Join();
}

Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (thread_.joinable()) Join();
    state_ = std::move(other.state_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

bool Thread::IsFinished() const { return state_ && state_->finished; }

DWORD Thread::Join(DWORD timeoutMs) {
  if (!thread_.joinable()) return WAIT_OBJECT_0;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->finished) state_->joiners.push_back(ThreadQueue::Current());
  }
  // On timeout the thread stays joinable and the caller's queue stays registered, so a later Join
  // can wait again.
  if (!WaitProcessingSends([this] { return state_->finished.load(); }, timeoutMs)) return WAIT_TIMEOUT;
  thread_.join();
  return WAIT_OBJECT_0;
}

}  // namespace win
