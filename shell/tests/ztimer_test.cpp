// Tests of the shared timer table on a manual clock: ticks reach their
// owners with their own ids, a second set keeps the first timer, a kill
// stops the ticks, and stray callbacks are ignored. Nothing here sleeps.
#include "shell/ztimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message.h"

namespace {

// Records every tick as (id, tick time) and then runs the optional hook, so a test can act from
// inside a tick.
class TickLog : public ITimer {
 public:
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override {
    ticks.emplace_back(timerId, tickTime);
    if (onTick) onTick(timerId);
  }
  std::vector<std::pair<UINT_PTR, DWORD>> ticks;
  std::function<void(UINT_PTR)> onTick;
};

class ZTimers : public ::testing::Test {
 protected:
  // The manual clock stands in for real time, so timers fire only when AdvanceAndPump moves it and
  // pumps messages.
  void SetUp() override { win::SetClockForTesting(&clock); }
  void TearDown() override { win::SetClockForTesting(nullptr); }
  void AdvanceAndPump(std::uint64_t ms) {
    clock.Advance(ms);
    win::PumpMessages();
  }
  win::ManualClock clock;
};

TEST_F(ZTimers, SettingTwiceKeepsTheFirstTimerAndItsInterval) {
  TickLog owner;
  ZTimer timer(&owner);
  UINT_PTR id = timer.SetTimer(100);
  ASSERT_NE(id, 0u);
  // A second set returns the first id and leaves the 100 ms interval: nothing at 99 ms, one tick
  // at 100, a second at 200.
  EXPECT_EQ(timer.SetTimer(300), id);
  AdvanceAndPump(99);
  EXPECT_TRUE(owner.ticks.empty());
  AdvanceAndPump(1);
  ASSERT_EQ(owner.ticks.size(), 1u);
  // The tick time passed on is the clock's time when the tick fires.
  EXPECT_EQ(owner.ticks[0], std::make_pair(id, static_cast<DWORD>(clock.NowMs())));
  AdvanceAndPump(100);
  EXPECT_EQ(owner.ticks.size(), 2u);
}

TEST_F(ZTimers, KillStopsTheTicksClearsTheEntryAndTheNextSetGetsANewId) {
  TickLog owner;
  ZTimer timer(&owner);
  UINT_PTR first = timer.SetTimer(50);
  AdvanceAndPump(50);
  ASSERT_EQ(owner.ticks.size(), 1u);
  // A kill clears both the id and the owner and removes the table entry.
  EXPECT_TRUE(timer.KillTimer());
  EXPECT_EQ(timer.nTimerId, 0u);
  EXPECT_EQ(timer.pOwner, nullptr);
  ZTimer* found = nullptr;
  EXPECT_FALSE(ZTimer::FindTimer(first, found));
  EXPECT_FALSE(timer.KillTimer());  // nothing runs any more
  AdvanceAndPump(500);
  EXPECT_EQ(owner.ticks.size(), 1u);

  // The owner has to be set again because the kill cleared it.
  timer.pOwner = &owner;
  UINT_PTR second = timer.SetTimer(50);
  EXPECT_NE(second, first);
  AdvanceAndPump(50);
  ASSERT_EQ(owner.ticks.size(), 2u);
  EXPECT_EQ(owner.ticks[1].first, second);
}

TEST_F(ZTimers, TwoOwnersWithTheSameIntervalGetTheirOwnIds) {
  TickLog ownerA;
  TickLog ownerB;
  ZTimer timerA(&ownerA);
  ZTimer timerB(&ownerB);
  UINT_PTR a = timerA.SetTimer(20);
  UINT_PTR b = timerB.SetTimer(20);
  // The same interval still gives each timer its own id, and FindTimer maps that id back to its
  // ZTimer.
  EXPECT_NE(a, b);
  AdvanceAndPump(20);
  ASSERT_EQ(ownerA.ticks.size(), 1u);
  ASSERT_EQ(ownerB.ticks.size(), 1u);
  EXPECT_EQ(ownerA.ticks[0].first, a);
  EXPECT_EQ(ownerB.ticks[0].first, b);
  ZTimer* found = nullptr;
  ASSERT_TRUE(ZTimer::FindTimer(b, found));
  EXPECT_EQ(found, &timerB);
}

TEST_F(ZTimers, TheCallbackIgnoresOtherMessagesUnknownIdsAndEntriesWithoutOwner) {
  TickLog owner;
  ZTimer timer(&owner);
  UINT_PTR id = timer.SetTimer(1000);
  struct Case {
    const char* what;
    UINT msg;
    UINT_PTR id;
    bool ownerSet;
    std::size_t ticks;
  };
  const Case cases[] = {
      {"timer message", WM_TIMER, id, true, 1},
      {"other message", WM_USER, id, true, 0},
      {"unknown id", WM_TIMER, id + 12345, true, 0},
      {"no owner", WM_TIMER, id, false, 0},
  };
  for (const Case& c : cases) {
    owner.ticks.clear();
    timer.pOwner = c.ownerSet ? &owner : nullptr;
    // The callback is called directly with a tick time of 7; only WM_TIMER with a known id and an
    // owner reaches the owner.
    ZTimer::TimerProc(nullptr, c.msg, c.id, 7);
    EXPECT_EQ(owner.ticks.size(), c.ticks) << c.what;
  }
}

TEST_F(ZTimers, AnOwnerMayKillItsTimerFromItsTick) {
  TickLog owner;
  ZTimer timer(&owner);
  // The hook kills the timer during its first tick, so the second interval brings no tick.
  owner.onTick = [&](UINT_PTR) { timer.KillTimer(); };
  ASSERT_NE(timer.SetTimer(10), 0u);
  AdvanceAndPump(10);
  AdvanceAndPump(10);
  EXPECT_EQ(owner.ticks.size(), 1u);
  EXPECT_EQ(timer.nTimerId, 0u);
}

TEST_F(ZTimers, RemoveTimerForgetsTheEntrySoTicksFindNobody) {
  TickLog owner;
  ZTimer timer(&owner);
  UINT_PTR id = timer.SetTimer(10);
  // RemoveTimer drops only the table entry; a second remove, and then the timer's own kill, find
  // nothing.
  EXPECT_TRUE(ZTimer::RemoveTimer(id));
  EXPECT_FALSE(ZTimer::RemoveTimer(id));
  AdvanceAndPump(10);
  EXPECT_TRUE(owner.ticks.empty());
  EXPECT_FALSE(timer.KillTimer());  // the table no longer had it
}

TEST_F(ZTimers, ADestroyedTimerStopsTicking) {
  TickLog owner;
  UINT_PTR id;
  {
    // Once the timer is destroyed, its id is no longer in the table.
    auto timer = std::make_unique<ZTimer>(&owner);
    id = timer->SetTimer(10);
  }
  ZTimer* found = nullptr;
  EXPECT_FALSE(ZTimer::FindTimer(id, found));
  AdvanceAndPump(10);
  EXPECT_TRUE(owner.ticks.empty());
}

}  // namespace
