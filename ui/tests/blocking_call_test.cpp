// RunBlocking: the work runs on another thread and its result comes back;
// the calling thread keeps dispatching meanwhile; the window takes no
// input during the call and gets its former state back after it, also when
// other holds of its input begin or end during the call; a failure
// of the work reaches the caller; a quit that arrives meanwhile stays
// pending for the outer loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "ui/blocking_call.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Waits (at most 10 s) until the flag is set; false when it never was.
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 1000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return flag.load();
}

class BlockingCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.CreateSized(200, 100));
    window_.ShowWindow(true, true);
  }

  static CControlUI* BuildButton(CPaintManagerUI&) {
    auto* root = new CVerticalLayoutUI;
    auto* button = new CButtonUI;
    button->SetName("btnPress");
    root->Add(button);
    return root;
  }

  TestWindow window_{BuildButton};
};

TEST_F(BlockingCallTest, TheWorkRunsOnAnotherThreadWhileTheCallerDispatches) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> taskRan{false};
  // Only the caller's loop can run this task; the work waits for it.
  win::PostTask(window_.GetHWND(), [&] { taskRan.store(true); });
  std::thread::id worker;
  std::string result = ui::RunBlocking(window_.GetHWND(), [&] {
    worker = std::this_thread::get_id();
    return WaitFor(taskRan) ? std::string("success") : std::string("the caller did not dispatch");
  });
  EXPECT_EQ(result, "success");
  EXPECT_NE(worker, caller);
}

TEST_F(BlockingCallTest, TheWindowTakesNoInputDuringTheCallAndGetsItsStateBack) {
  WindowDriver driver(window_);
  POINT button = driver.CenterOf("btnPress");
  std::atomic<bool> looked{false};
  bool enabledDuringCall = true;
  win::PostTask(window_.GetHWND(), [&] {
    enabledDuringCall = window_.IsWindowEnabled();
    driver.Click(button);
    looked.store(true);
  });
  ui::RunBlockingCall(window_.GetHWND(), [&] { WaitFor(looked); });
  EXPECT_FALSE(enabledDuringCall);
  EXPECT_EQ(std::count(window_.notifications.begin(), window_.notifications.end(), "click:btnPress"), 0);
  EXPECT_TRUE(window_.IsWindowEnabled());
  ASSERT_TRUE(driver.Click(button));
  EXPECT_EQ(window_.notifications.back(), "click:btnPress");

  // A window that was disabled before stays so.
  window_.EnableWindow(false);
  ui::RunBlockingCall(window_.GetHWND(), [] {});
  EXPECT_FALSE(window_.IsWindowEnabled());
}

TEST_F(BlockingCallTest, AnotherHoldOfTheInputOverlappingTheCallKeepsItOffUntilTheLastGoes) {
  // Another owner (a copy's progress) takes or drops its hold while the
  // call runs; the window takes input again only when both are gone.
  struct Case {
    const char* name;
    bool heldBefore;      // the other hold begins before the call
    bool releasedInCall;  // and ends during it (else it ends after)
  };
  const Case cases[] = {{"begins before, ends during", true, true},
                        {"begins during, ends after", false, false},
                        {"begins before, ends after", true, false}};
  const HWND window = window_.GetHWND();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ui::WindowInputHold> other;
    if (c.heldBefore) other = std::make_unique<ui::WindowInputHold>(window);
    std::atomic<bool> looked{false};
    bool enabledAfterChange = true;
    win::PostTask(window, [&] {
      if (c.releasedInCall)
        other.reset();
      else if (!other)
        other = std::make_unique<ui::WindowInputHold>(window);
      enabledAfterChange = window_.IsWindowEnabled();
      looked.store(true);
    });
    ui::RunBlockingCall(window, [&] { WaitFor(looked); });
    EXPECT_FALSE(enabledAfterChange);
    EXPECT_EQ(window_.IsWindowEnabled(), c.releasedInCall);
    EXPECT_EQ(ui::WindowInputHold::CountOf(window), c.releasedInCall ? 0 : 1);
    other.reset();
    EXPECT_TRUE(window_.IsWindowEnabled());
    EXPECT_EQ(ui::WindowInputHold::CountOf(window), 0);
  }
}

TEST_F(BlockingCallTest, AFailureOfTheWorkReachesTheCaller) {
  EXPECT_THROW(ui::RunBlockingCall(window_.GetHWND(), [] { throw std::runtime_error("refused"); }),
               std::runtime_error);
  EXPECT_TRUE(window_.IsWindowEnabled());
}

TEST_F(BlockingCallTest, WithoutAWindowTheCallStillWaitsForTheWork) {
  std::atomic<int> steps{0};
  int answer = ui::RunBlocking(nullptr, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return ++steps + 41;
  });
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(steps.load(), 1);
}

TEST_F(BlockingCallTest, AQuitDuringTheCallWaitsForTheWorkAndStaysPending) {
  std::atomic<bool> quitPosted{false};
  std::atomic<bool> finished{false};
  win::PostTask(window_.GetHWND(), [&] {
    win::PostQuitMessage(7);
    quitPosted.store(true);
  });
  ui::RunBlockingCall(window_.GetHWND(), [&] {
    WaitFor(quitPosted);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    finished.store(true);
  });
  EXPECT_TRUE(finished.load());
  EXPECT_FALSE(win::PumpMessages());
  EXPECT_EQ(win::RunMessageLoop(), 7);  // takes the quit, so later tests run
}

}  // namespace
