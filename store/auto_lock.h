// ZAutoLock: the scope lock the user object and the local databases take
// their critical sections with. A critical section is re-entrant for its own
// thread, so a routine holding it may call another that takes it again.
#pragma once

#include <mutex>

using ZCriticalSection = std::recursive_mutex;

class ZAutoLock {
 public:
  // A null section makes the lock do nothing.
  explicit ZAutoLock(ZCriticalSection* section) : section_(section) {
    if (section_) section_->lock();
  }
  ~ZAutoLock() {
    if (section_) section_->unlock();
  }
  ZAutoLock(const ZAutoLock&) = delete;
  ZAutoLock& operator=(const ZAutoLock&) = delete;

 private:
  ZCriticalSection* section_;
};
