// ZWaitQueue: the blocking queue through which the correction engine hands
// finished records to the thread that waits for them. Values are
// pointer-sized, since the records travel as pointers; 0 means "no value".
// The list is its own count, so no number of waiting values is lost.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

class ZWaitQueue {
 public:
  using Value = std::uintptr_t;
  enum WaitResult { kPopped = 0, kStopped = 1, kEmpty = 2 };

  // 0 is refused (false) and wakes nobody.
  bool Push(Value value);
  // Blocks until a value or the stop. kStopped once Stop was called, at
  // once and also with values still queued; kEmpty is never returned by
  // this queue but belongs to the contract (callers treat it as "nothing
  // yet").
  int WaitPop(Value& out);
  // Ends every present and later wait.
  void Stop();
  bool IsStopped();
  // Drops the queued values.
  void Clear();
  std::size_t Size();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Value> values_;
  bool stopped_ = false;
};
