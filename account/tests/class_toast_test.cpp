// The class windows' toast on the offscreen host: 220 x 40, its text in
// white on the dark rounded picture, no task-bar button, closed by its timer
// with 1 after the given time; with no time it never shows and its timer
// still ends it with 1.
#include <gtest/gtest.h>

#include <string>

#include "account/message_wnd.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Notes what the toast went through on its way.
class WatchedToast : public CMessageWnd {
 public:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_SHOWWINDOW && wParam) shown = true;
    if (uMsg == WM_TIMER && wParam == kCloseTimerId) ++closeTimers;
    return CMessageWnd::HandleMessage(uMsg, wParam, lParam);
  }
  bool shown = false;
  int closeTimers = 0;
};

unsigned Alpha(DWORD argb) { return argb >> 24; }
bool White(DWORD argb) {
  return Alpha(argb) > 0xE0 && ((argb >> 16) & 0xFF) > 0xE0 && ((argb >> 8) & 0xFF) > 0xE0 && (argb & 0xFF) > 0xE0;
}
bool Dark(DWORD argb) {
  return Alpha(argb) > 0xC0 && ((argb >> 16) & 0xFF) < 0x40 && ((argb >> 8) & 0xFF) < 0x40 && (argb & 0xFF) < 0x48;
}

class ClassToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ASSERT_TRUE(owner_.CreateSized(800, 600));
    owner_.ShowWindow(true, true);
  }

  TestWindow owner_{[](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner"};
};

TEST_F(ClassToastTest, ShowsItsTextOnTheDarkPictureAndItsTimerClosesItWithOne) {
  struct Case {
    bool overOwner;
    std::string text;
    UINT ms;
  };
  for (const Case& c : {Case{true, "学生已删除", 1500}, Case{false, "您没有班级", 1000}}) {
    SCOPED_TRACE(c.text);
    ScopedManualClock clock;
    WatchedToast toast;
    std::string failure;
    bool openBeforeTime = false;
    win::PostTask(owner_.GetHWND(), [&] {
      WindowDriver driver(toast);
      const RECT rc = toast.GetWindowRect();
      if (rc.Width() != 220 || rc.Height() != 40) failure += "not 220 x 40; ";
      if (c.overOwner && (rc.left + 110 != 400 || rc.top + 20 != 300)) failure += "not centred on its owner; ";
      const DWORD ex = toast.GetWindowExStyle();
      if (!(ex & WS_EX_TOOLWINDOW) || (ex & WS_EX_APPWINDOW)) failure += "a task-bar button; ";
      auto* label = driver.Find<CLabelUI>("messageText");
      if (!label || label->GetText() != c.text) failure += "not the text; ";
      // The rounded corners are see-through, the picture dark, the text
      // white in the middle and nowhere near the ends.
      if (Alpha(driver.PixelAt({0, 0})) != 0) failure += "a square corner; ";
      if (!Dark(driver.PixelAt({6, 20}, false))) failure += "no dark picture; ";
      int whiteMiddle = 0, whiteEnds = 0;
      for (int y = 8; y < 32; ++y) {
        for (int x = 2; x < 218; ++x) {
          if (!White(driver.PixelAt({x, y}, false))) continue;
          (x >= 60 && x < 160 ? whiteMiddle : whiteEnds) += 1;
        }
      }
      if (whiteMiddle < 20 || whiteEnds != 0) failure += "the text is not centred in white; ";
      clock.Advance(c.ms - 1);
      driver.Pump();
      openBeforeTime = toast.GetHWND() && win::IsWindowVisible(toast.GetHWND());
      clock.Advance(1);
    });
    const UINT result = toast.ShowMessage(c.overOwner ? owner_.GetHWND() : nullptr, c.text, c.ms);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(openBeforeTime);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(toast.closeTimers, 1);
    EXPECT_TRUE(toast.shown);
    EXPECT_EQ(toast.GetHWND(), nullptr);
  }
}

TEST_F(ClassToastTest, WithNoTimeItNeverShowsAndItsTimerStillEndsItWithOne) {
  ScopedManualClock clock;
  WatchedToast toast;
  win::PostTask(owner_.GetHWND(), [&] { clock.Advance(1); });  // a timer is due 1 ms on at the soonest
  EXPECT_EQ(toast.ShowMessage(owner_.GetHWND(), "学生已删除", 0), 1u);
  EXPECT_FALSE(toast.shown);
  EXPECT_EQ(toast.closeTimers, 1);
  EXPECT_EQ(toast.GetHWND(), nullptr);

  // The convenience runs a toast of its own the same way.
  win::PostTask(owner_.GetHWND(), [&] { clock.Advance(1); });  // a timer is due 1 ms on at the soonest
  EXPECT_EQ(CMessageWnd::Show(nullptr, "您没有班级", 0), 1u);
}

}  // namespace
