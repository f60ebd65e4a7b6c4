// ZWaitQueue: a list and a stop flag under one lock, with a condition
// variable that wakes the waiters.
#include "shell/wait_queue.h"

bool ZWaitQueue::Push(Value value) {
  if (value == 0) return false;
  {
    std::lock_guard lock(mutex_);
    values_.push_back(value);
  }
  wake_.notify_one();
  return true;
}

int ZWaitQueue::WaitPop(Value& out) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopped_ || !values_.empty(); });
  if (stopped_) return kStopped;
  out = values_.front();
  values_.pop_front();
  return kPopped;
}

void ZWaitQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

bool ZWaitQueue::IsStopped() {
  std::lock_guard lock(mutex_);
  return stopped_;
}

void ZWaitQueue::Clear() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

std::size_t ZWaitQueue::Size() {
  std::lock_guard lock(mutex_);
  return values_.size();
}
