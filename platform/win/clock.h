// The time source of timers and waits. Tests install a ManualClock and move
// time forward themselves, so timer and time-out behaviour is tested without
// sleeping.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win/types.h"

namespace win {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() = 0;  // monotonic milliseconds
};

// The clock in use; the system's monotonic clock unless a test set another.
Clock& GetClock();

// nullptr restores the system clock. The clock must outlive its use.
void SetClockForTesting(Clock* clock);

// The tick count handed to timer callbacks (milliseconds, wraps at 2^32).
DWORD GetTickCount();

class ManualClock : public Clock {
 public:
  explicit ManualClock(std::uint64_t startMs = 1000) : now_(startMs) {}
  std::uint64_t NowMs() override { return now_.load(); }
  // Moves time forward and wakes every message queue, so due timers fire
  // and expired waits end at the next pass of their loops.
  void Advance(std::uint64_t ms);

 private:
  std::atomic<std::uint64_t> now_;
};

}  // namespace win
