// Timers per control on a manual clock: each control hears its own ticks
// as "timer" notifications carrying its own id; nothing here sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/timer.h"

namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// clock is declared before window and driver, so it is built first and destroyed last, outliving
// the window and its timers.
class ToolkitTimerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TestWindow>([](CPaintManagerUI&) {
      auto* root = new CHorizontalLayoutUI;
      for (const char* name : {"toast", "clock"}) {
        auto* label = new CLabelUI;
        label->SetName(name);
        label->SetToolTip(std::string("tip of ") + name);
        root->Add(label);
      }
      return root;
    });
    // wParam carries the timer id, so each tick is recorded as "name#id".
    window->onNotify = [this](TNotifyUI& msg) {
      if (msg.sType == "timer") ticks.push_back(msg.pSender->GetName() + "#" + std::to_string(msg.wParam));
    };
    ASSERT_TRUE(window->CreateSized(200, 40));
    driver = std::make_unique<WindowDriver>(*window);
    toast = driver->Find("toast");
    clockLabel = driver->Find("clock");
  }
  CPaintManagerUI& Manager() { return window->GetPaintManager(); }

  ScopedManualClock clock;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  CControlUI* toast = nullptr;
  CControlUI* clockLabel = nullptr;
  std::vector<std::string> ticks;
};

// Trace: clock#1 fires at 250 and 500, clock#2 at 600, and clock#1 again at 750 before the clear.
// At 1000, clock#1 and toast#1 fall due together, while clock#2's next tick at 1200 has not come
// yet.
TEST_F(ToolkitTimerWindow, EachControlHearsItsOwnTimers) {
  ASSERT_TRUE(Manager().SetTimer(toast, 1, 1000));
  ASSERT_TRUE(Manager().SetTimer(clockLabel, 1, 250));
  ASSERT_TRUE(Manager().SetTimer(clockLabel, 2, 600));
  clock.Advance(249);
  EXPECT_TRUE(ticks.empty());
  clock.Advance(1);
  EXPECT_EQ(ticks, std::vector<std::string>{"clock#1"});
  clock.Advance(250);
  clock.Advance(100);
  EXPECT_EQ(ticks, (std::vector<std::string>{"clock#1", "clock#1", "clock#2"}));
  clock.Advance(150);
  ticks.clear();
  clock.Advance(250);  // both due at once; their order is the platform's
  std::sort(ticks.begin(), ticks.end());
  EXPECT_EQ(ticks, (std::vector<std::string>{"clock#1", "toast#1"}));
}

// Setting an existing id again replaces the interval and restarts the count from that call.
// Nothing fires at 100, and one tick comes at 300.
TEST_F(ToolkitTimerWindow, KillingAndResettingTimers) {
  Manager().SetTimer(toast, 5, 100);
  Manager().SetTimer(toast, 5, 300);  // the same timer, a new interval
  clock.Advance(100);
  EXPECT_TRUE(ticks.empty());
  clock.Advance(200);
  EXPECT_EQ(ticks, std::vector<std::string>{"toast#5"});
  EXPECT_TRUE(Manager().KillTimer(toast, 5));
  // The second kill returns false because the timer no longer exists.
  EXPECT_FALSE(Manager().KillTimer(toast, 5));
  clock.Advance(1000);
  EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(ToolkitTimerWindow, AControlThatGoesTakesItsTimersAlong) {
  Manager().SetTimer(toast, 1, 100);
  Manager().SetTimer(clockLabel, 1, 100);
  // Remove only queues the control's deletion; after the pump, the removed control's timer never
  // fires.
  static_cast<CContainerUI*>(Manager().GetRoot())->Remove(toast);
  driver->Pump();  // deleted now
  clock.Advance(100);
  EXPECT_EQ(ticks, std::vector<std::string>{"clock#1"});
}

// Windows number their own timers from 1 (the correcting program's script
// timer is 71); the controls' timers, made and killed by the hundred over a
// session, must never take or kill one of them.
TEST_F(ToolkitTimerWindow, ControlTimersLeaveTheWindowsOwnTimerIdsAlone) {
  // Window timers with ids 1..256 and a few higher ids are set directly on the HWND. Then 20000
  // control set/kill cycles run, using ids 0..19999, which include most of those same numbers.
  // Every window timer must still be there to kill afterwards, so none was replaced or removed.
  const HWND hwnd = window->GetHWND();
  std::vector<UINT_PTR> own(256);
  std::iota(own.begin(), own.end(), 1);
  own.insert(own.end(), {0x1000, 11129, 11130, 0xFFFF});
  for (UINT_PTR id : own) ASSERT_NE(win::SetTimer(hwnd, id, 60000), 0u);
  for (UINT n = 0; n < 20000; ++n) {
    ASSERT_TRUE(Manager().SetTimer(toast, n, 100));
    ASSERT_TRUE(Manager().KillTimer(toast, n));
  }
  for (UINT_PTR id : own) EXPECT_TRUE(win::KillTimer(hwnd, id)) << "window timer " << id;
}

TEST_F(ToolkitTimerWindow, RestingTheMouseShowsTheTooltipAfterADelay) {
  // The tooltip appears only after 400 ms of rest, not at 399. It carries the control's text and
  // position, and leaving hides it again.
  driver->MoveTo(driver->CenterOf("clock"));
  clock.Advance(399);
  EXPECT_EQ(driver->Host().ToolTip(), "");
  clock.Advance(1);
  EXPECT_EQ(driver->Host().ToolTip(), "tip of clock");
  EXPECT_EQ(Manager().GetToolTipText(), "tip of clock");
  EXPECT_EQ(driver->Host().ToolTipRect(), clockLabel->GetPos());
  driver->Leave();
  EXPECT_EQ(driver->Host().ToolTip(), "");
}

TEST(ToolkitTimers, NeedAWindow) {
  CPaintManagerUI manager;
  CControlUI control;
  // A manager never attached to a window refuses to set timers.
  EXPECT_FALSE(manager.SetTimer(&control, 1, 100));
}

}  // namespace
