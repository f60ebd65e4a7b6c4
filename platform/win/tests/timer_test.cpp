// Timers on a manual clock: nothing here sleeps.
#include "platform/win/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message.h"

namespace {

using namespace win;

// Installs the manual clock before each test and removes it afterwards. AdvanceAndPump moves time
// forward and then dispatches whatever has become due, so ticks arrive only inside it.
class Timers : public ::testing::Test {
 protected:
  void SetUp() override { SetClockForTesting(&clock); }
  void TearDown() override { SetClockForTesting(nullptr); }
  void AdvanceAndPump(std::uint64_t ms) {
    clock.Advance(ms);
    PumpMessages();
  }
  ManualClock clock;
};

TEST_F(Timers, WindowTimerDeliversWmTimerWithItsId) {
  std::vector<WPARAM> ticks;
  HWND hwnd = CreateMessageWindow({"T", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == WM_TIMER) ticks.push_back(w);
    return 0;
  });
  // With a window, SetTimer returns the given id.
  EXPECT_EQ(SetTimer(hwnd, 5, 100), 5u);
  // At 99 ms the timer is not yet due; the 1 ms more makes exactly 100 and it fires.
  AdvanceAndPump(99);
  EXPECT_TRUE(ticks.empty());
  AdvanceAndPump(1);
  EXPECT_EQ(ticks, std::vector<WPARAM>{5});
  AdvanceAndPump(100);
  EXPECT_EQ(ticks.size(), 2u);
  EXPECT_TRUE(KillTimer(hwnd, 5));
  // A second kill of the same timer returns false.
  EXPECT_FALSE(KillTimer(hwnd, 5));
  AdvanceAndPump(1000);
  EXPECT_EQ(ticks.size(), 2u);
  DestroyWindow(hwnd);
}

TEST_F(Timers, TicksDoNotPileUpWhileTheThreadIsBusy) {
  int ticks = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 10, [&](HWND, UINT msg, UINT_PTR, DWORD) { ticks += msg == WM_TIMER; });
  ASSERT_NE(id, 0u);
  // 1000 ms at a 10 ms interval makes a hundred due ticks, yet only one is delivered: missed ticks
  // merge into one.
  AdvanceAndPump(1000);  // a hundred intervals passed unattended
  EXPECT_EQ(ticks, 1);
  AdvanceAndPump(10);
  EXPECT_EQ(ticks, 2);
  KillTimer(nullptr, id);
}

TEST_F(Timers, ThreadTimersGetTheirOwnIdsAndTickTimes) {
  std::vector<std::pair<UINT_PTR, DWORD>> ticks;
  auto record = [&](HWND, UINT, UINT_PTR id, DWORD time) { ticks.emplace_back(id, time); };
  UINT_PTR a = SetTimer(nullptr, 0, 50, record);
  UINT_PTR b = SetTimer(nullptr, 0, 50, record);
  EXPECT_NE(a, b);
  AdvanceAndPump(50);
  ASSERT_EQ(ticks.size(), 2u);
  // The time argument is the clock's milliseconds at delivery, cut to DWORD.
  EXPECT_EQ(ticks[0].second, static_cast<DWORD>(clock.NowMs()));
  EXPECT_NE(ticks[0].first, ticks[1].first);
  // An id that names none of the thread's timers is not taken as given.
  UINT_PTR c = SetTimer(nullptr, 424242, 50, record);
  EXPECT_NE(c, 424242u);
  for (UINT_PTR id : {a, b, c}) EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(Timers, SettingTheSameWindowTimerAgainReplacesIt) {
  int ticks = 0;
  HWND hwnd = CreateMessageWindow({"T", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    ticks += msg == WM_TIMER;
    return 0;
  });
  SetTimer(hwnd, 1, 100);
  // The second call replaces the first, and the 300 ms interval counts from now: no tick at 100
  // ms, one at 300 ms.
  SetTimer(hwnd, 1, 300);
  AdvanceAndPump(100);
  EXPECT_EQ(ticks, 0);
  AdvanceAndPump(200);
  EXPECT_EQ(ticks, 1);
  // Destroying the window also removes its timers.
  DestroyWindow(hwnd);  // takes its timers along
  AdvanceAndPump(300);
  EXPECT_EQ(ticks, 1);
}

TEST_F(Timers, RefusedWithoutAWindowOrCallbackAndForAnotherThreadsWindow) {
  // A thread timer needs a callback; without one, SetTimer returns 0.
  EXPECT_EQ(SetTimer(nullptr, 0, 10), 0u);
  HWND foreign = nullptr;
  std::thread([&] {
    foreign = CreateMessageWindow({"F", "", nullptr, 0, 0}, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    EXPECT_NE(foreign, nullptr);
    EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
  }).join();
  // The thread ended, so its window is gone too.
  EXPECT_EQ(SetTimer(foreign, 1, 10), 0u);
}

TEST_F(Timers, AKilledTimerInsideAnotherTimersCallbackDoesNotFire) {
  UINT_PTR second = 0;
  int secondTicks = 0;
  // Both timers fall due together and the first runs first; killing the second from inside that
  // callback must cancel the second's pending tick.
  UINT_PTR first = SetTimer(nullptr, 0, 10, [&](HWND, UINT, UINT_PTR, DWORD) { KillTimer(nullptr, second); });
  second = SetTimer(nullptr, 0, 10, [&](HWND, UINT, UINT_PTR, DWORD) { ++secondTicks; });
  AdvanceAndPump(10);
  EXPECT_EQ(secondTicks, 0);
  KillTimer(nullptr, first);
}

}  // namespace
