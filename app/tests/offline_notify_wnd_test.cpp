// The offline notice on the offscreen host: every way of giving up answers
// 2 without signing in again, a successful sign-in again answers 1 without
// a toast, a failed one shows "登录失败！" for a second and answers 2.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "app/offline_notify_wnd.h"
#include "app/tests/frame_test_support.h"
#include "testing/tree_paths.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::WindowDriver;


class OfflineNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    owner = win::CreateMessageWindow({"OfflineNoticeOwner", "", nullptr, 0, 0},
                                     [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override { win::DestroyWindow(owner); }

  // Creates the notice, lets `act` work it once its modal loop runs, and
  // returns the modal result (0 when the window stayed open and was ended).
  UINT Run(COfflineNotifyWnd& notice, const std::function<void(WindowDriver&)>& act) {
    if (!notice.Create(owner, "", kDialogStyle, 0)) return 0;
    win::PostTask(owner, [&notice, act] {
      WindowDriver driver(notice);
      act(driver);
    });
    return notice.ShowModal();
  }

  HWND owner = nullptr;
};

TEST_F(OfflineNotice, EveryWayOfGivingUpAnswersTwoWithoutSigningInAgain) {
  struct Case {
    const char* what;
    std::function<void(WindowDriver&)> act;
  };
  const Case cases[] = {
      {"the close button", [](WindowDriver& d) { EXPECT_TRUE(d.Click("btnClose")); }},
      {"the 确定 button", [](WindowDriver& d) { EXPECT_TRUE(d.Click("ui_ctrl_btn_offlinenotifywnd_cancel")); }},
      {"Alt+F4", [](WindowDriver& d) { EXPECT_EQ(win::SendMessage(d.Hwnd(), WM_SYSKEYDOWN, 115, 0), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> reLogins{0};
    COfflineNotifyWnd notice([&] { return ++reLogins, true; });
    EXPECT_EQ(Run(notice, c.act), 2u);
    EXPECT_EQ(reLogins.load(), 0);
  }
}

TEST_F(OfflineNotice, OtherKeysAndClicksLeaveItOpen) {
  std::atomic<int> reLogins{0};
  COfflineNotifyWnd notice([&] { return ++reLogins, true; });
  bool stillOpen = false;
  UINT result = Run(notice, [&](WindowDriver& d) {
    EXPECT_EQ(win::SendMessage(d.Hwnd(), WM_SYSKEYDOWN, 116, 0), 0);  // Alt+F5
    d.Click(POINT{30, 100});  // beside the controls
    d.Pump();
    stillOpen = win::IsWindow(d.Hwnd()) && notice.GetHWND();
    notice.Close(7);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, 7u);
  EXPECT_EQ(reLogins.load(), 0);
}

// Runs `step` on the UI thread again and again (each time the thread's loop
// comes round) until it returns true or `rounds` have passed.
void RepeatUntil(HWND hwnd, int rounds, std::function<bool()> step) {
  win::PostTask(hwnd, [hwnd, rounds, step] {
    if (!step() && rounds > 0) RepeatUntil(hwnd, rounds - 1, step);
  });
}

TEST_F(OfflineNotice, SigningInAgainAnswersOneWithoutToast) {
  ScopedManualClock clock;
  std::atomic<int> reLogins{0};
  bool toastSeen = false;
  // Signing in again runs on a worker; the window keeps its loop meanwhile.
  COfflineNotifyWnd notice([&] { return ++reLogins, true; });
  RepeatUntil(owner, 100000, [&] {
    if (win::FindWindow("CAutoMsgBox", nullptr)) {
      toastSeen = true;
      clock.Advance(1000);  // let it go instead of hanging
    }
    return !notice.GetHWND() && reLogins > 0;
  });
  EXPECT_EQ(Run(notice, [](WindowDriver& d) { EXPECT_TRUE(d.Click("ui_ctrl_btn_offlinenotifywnd_relogin")); }), 1u);
  win::PumpMessages();
  EXPECT_EQ(reLogins.load(), 1);
  EXPECT_FALSE(toastSeen);
}

TEST_F(OfflineNotice, AFailedSignInShowsTheToastForASecondThenAnswersTwo) {
  ScopedManualClock clock;
  bool toastUp = false;
  bool toastUpAlmostASecondLater = false;
  bool toastGoneAfterASecond = false;
  COfflineNotifyWnd notice([] { return false; });
  UINT result = Run(notice, [&](WindowDriver& d) {
    d.SavePng(frame_test::ArtifactPath("frame_offline_notice.png"));
    RepeatUntil(owner, 100000, [&] {
      HWND toast = win::FindWindow("CAutoMsgBox", nullptr);
      if (!toast) return false;
      toastUp = true;
      clock.Advance(999);
      win::PumpMessages();
      toastUpAlmostASecondLater = win::IsWindow(toast);
      clock.Advance(1);
      win::PumpMessages();
      toastGoneAfterASecond = !win::IsWindow(toast);
      return true;
    });
    EXPECT_TRUE(d.Click("ui_ctrl_btn_offlinenotifywnd_relogin"));
  });
  EXPECT_EQ(result, 2u);
  EXPECT_TRUE(toastUp);
  EXPECT_TRUE(toastUpAlmostASecondLater);
  EXPECT_TRUE(toastGoneAfterASecond);
}

TEST_F(OfflineNotice, IsAFramedNoticeWithItsTextsAndButtons) {
  COfflineNotifyWnd notice([] { return true; });
  ASSERT_TRUE(notice.Create(owner, "", kDialogStyle, 0));
  WindowDriver driver(notice);
  EXPECT_EQ(notice.GetWindowClassName(), "COfflineNotifyWnd");
  RECT rc = notice.GetWindowRect();
  EXPECT_EQ(rc.Width(), 440);
  EXPECT_EQ(rc.Height(), 220);
  EXPECT_EQ(driver.Find("ui_ctrl_btn_offlinenotifywnd_relogin")->GetText(), "重新登录");
  EXPECT_EQ(driver.Find("ui_ctrl_btn_offlinenotifywnd_cancel")->GetText(), "确定");
  // The top 35 pixels move the window; the buttons below take clicks.
  EXPECT_EQ(win::SendMessage(notice.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(rc.left + 100, rc.top + 20)), HTCAPTION);
  POINT button = driver.CenterOf("ui_ctrl_btn_offlinenotifywnd_cancel");
  EXPECT_EQ(win::SendMessage(notice.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(rc.left + button.x, rc.top + button.y)), HTCLIENT);
  EXPECT_EQ(win::SendMessage(notice.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(rc.left + 100, rc.top + 60)), HTCLIENT);
  // The white re-sign-in text sits on the accent button, both inside the window.
  RECT relogin = driver.Find("ui_ctrl_btn_offlinenotifywnd_relogin")->GetPos();
  EXPECT_GE(relogin.left, 0);
  EXPECT_LE(driver.Find("ui_ctrl_btn_offlinenotifywnd_cancel")->GetPos().right, 440);
  EXPECT_LE(relogin.bottom, 220);
  DWORD accent = driver.PixelAt({relogin.left + 4, relogin.top + 17});
  EXPECT_GT(accent & 0xff, 0xc0u) << std::hex << accent;
  EXPECT_LT((accent >> 16) & 0xff, 0x80u) << std::hex << accent;
  notice.Close(2);
  win::PumpMessages();
}

}  // namespace
