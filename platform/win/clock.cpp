/*
 * Keeps the time source behind an atomic pointer that starts at the monotonic system clock.
 * Swapping the clock or advancing a ManualClock wakes every thread queue, so sleeping loops
 * recheck timers and waits against the new time.
 */
#include "platform/win/clock.h"

#include <time.h>

#include "platform/win/thread_queue.h"

namespace win {

namespace {

class SystemClock : public Clock {
 public:
  std::uint64_t NowMs() override {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
  }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

}  // namespace

Clock& GetClock() { return *g_clock.load(); }

void SetClockForTesting(Clock* clock) {
  g_clock.store(clock ? clock : &g_systemClock);
  ThreadQueue::WakeAll();
}

// Casting the 64-bit milliseconds to 32 bits makes the count wrap about every 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetClock().NowMs()); }

void ManualClock::Advance(std::uint64_t ms) {
  now_.fetch_add(ms);
  ThreadQueue::WakeAll();
}

}  // namespace win
