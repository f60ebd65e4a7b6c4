// The sign-in window in the GTK host on the test display (Xvfb in CI),
// against the stand-in service: the window opens, the demo account and its
// password are typed and the sign-in button is clicked through the X server
// (XTest), the sign-in job answers 1124, the bound-phone check passes and
// the window closes with 1. A screenshot of the filled-in window is kept as
// login_dlg_gtk.png under $BRELO_TEST_ARTIFACTS (default: the folder of this
// executable), and the time from the click to 1124 is printed (a figure, not
// a check). With the service gone, the offline refusal's toast is pictured,
// alone and over the window, lies within the window over its input page and
// stays up long enough to read.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "account/login_dlg.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/tests/gtk_snapshot.h"
#include "userdata/server_state_query_agent.h"
#include "userdata/user_obj.h"

namespace {

using Clock = std::chrono::steady_clock;

using toolkit::testing::ArtifactPath;
using xinput::Viewable;

// Keeps what the screen shows in a root rectangle as a test artifact.
bool Screenshot(const RECT& rc, const std::string& name) {
  GdkPixbuf* shot = xinput::Screenshot(rc);
  if (!shot) return false;
  bool saved = xinput::SavePng(shot, ArtifactPath(name));
  g_object_unref(shot);
  return saved;
}

// 0xRRGGBB of the screen at a root point.
guint32 ScreenPixel(POINT pt) {
  GdkPixbuf* shot = xinput::Screenshot({pt.x, pt.y, pt.x + 1, pt.y + 1});
  if (!shot) return 0;
  guint32 rgb = xinput::PixelOf(shot, 0, 0);
  g_object_unref(shot);
  return rgb;
}

// Types ASCII through the X server's US keyboard map.
void TypeText(const std::string& text) {
  const std::string shiftedDigits = ")!@#$%^&*(";
  for (char c : text) {
    size_t shifted = shiftedDigits.find(c);
    guint keyval = shifted != std::string::npos ? GDK_KEY_0 + static_cast<guint>(shifted) : static_cast<guint>(c);
    if (shifted != std::string::npos) xinput::Key(GDK_KEY_Shift_L, true);
    xinput::Key(keyval, true);
    xinput::Key(keyval, false);
    if (shifted != std::string::npos) xinput::Key(GDK_KEY_Shift_L, false);
  }
  xinput::Sync();
}

// The real window; it only notes when 1124 arrives.
class TimedLoginDlg : public ZLoginDlg {
 public:
  Clock::time_point succeededAt{};
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == ZUserObj::kMsgLoginSucceeded && succeededAt == Clock::time_point{}) succeededAt = Clock::now();
    return ZLoginDlg::HandleMessage(uMsg, wParam, lParam);
  }
};

TEST(LoginDlgOnScreen, TheDemoTeacherSignsInThroughTheWindow) {
  ASSERT_EQ(xinput::OpenTestDisplay(), "");
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  standin::testing::StandinServiceProcess standin;
  ASSERT_TRUE(standin.IsRunning()) << standin.error();
  ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));

  TimedLoginDlg dlg;
  std::string failure;
  Clock::time_point clickedAt{};
  int step = 0;
  auto centre = [&](const char* name) {
    RECT rc = dlg.GetWindowRect();
    CControlUI* control = dlg.GetPaintManager().FindControl(name);
    if (!control) {
      failure += std::string("no ") + name + "; ";
      return POINT{rc.left, rc.top};
    }
    dlg.GetPaintManager().UpdateLayout();
    RECT pos = control->GetPos();
    return POINT{rc.left + pos.left + pos.Width() / 2, rc.top + pos.top + pos.Height() / 2};
  };
  auto click = [&](POINT pt) {
    xinput::Click(pt);
    xinput::Sync();
  };
  guint script = xinput::RunEvery(50, [&] {
    if (!dlg.GetHWND() || !Viewable(dlg)) return false;
    switch (step++) {
      case 0:
        xinput::Settle();
        click(centre("CEditUI_用户账号"));
        TypeText(standin::demo::kTeacherAccount);
        click(centre("CEditUI_用户密码"));
        TypeText(standin::demo::kTeacherPassword);
        return false;
      case 1: {
        xinput::Settle();
        if (!Screenshot(dlg.GetWindowRect(), "login_dlg_gtk.png")) failure += "screenshot not saved; ";
        // The sign-in button is the skin's blue.
        guint32 button = ScreenPixel(centre("CButtonUI_登录"));
        if ((button & 0xFF) < 0xC0 || (button >> 16) > 0x80) failure += "no blue sign-in button; ";
        CControlUI* account = dlg.GetPaintManager().FindControl("CEditUI_用户账号");
        if (!account || account->GetText() != standin::demo::kTeacherAccount) failure += "account not typed; ";
        clickedAt = Clock::now();
        click(centre("CButtonUI_登录"));
        return false;
      }
      default:
        return true;
    }
  });
  guint guard = xinput::CloseAfter(dlg, 30000);

  int result = dlg.DoModal();
  g_source_remove(guard);
  if (step < 3) g_source_remove(script);

  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(GetUserObj().GetUserId(), standin::demo::kTeacherUserId);
  ASSERT_NE(dlg.succeededAt, Clock::time_point{}) << "1124 never arrived";
  std::printf("sign-in button to 1124: %.1f ms\n",
              std::chrono::duration<double, std::milli>(dlg.succeededAt - clickedAt).count());

  // Workers the sign-in started end before the process does.
  GetUserObj().StopWorkThread();
  StopServerStateQueryAgent();
  toolkit::SetWindowHostFactory(nullptr);
  Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
}

// "" when the toast's white text lies inside its dark picture, within
// the margins the toast keeps around it; else what is wrong. Window
// coordinates; the rounded corners are left out.
std::string TextFitsItsBox(GdkPixbuf* picture) {
  const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
  auto white = [&](int x, int y) { return (uitest::PixelAt(picture, x, y) & 0xE0E0E0) == 0xE0E0E0; };
  const unsigned background = uitest::PixelAt(picture, 8, height / 2);
  if ((background >> 16) > 0x50 || ((background >> 8) & 0xFF) > 0x50) return "no dark picture; ";
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 4; y < height - 4; ++y)
    for (int x = 4; x < width - 4; ++x)
      if (white(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return "no white text; ";
  const int marginX = CAutoMsgBox::kPaddingX / 2 - 3, marginY = CAutoMsgBox::kPaddingY / 2 - 3;
  if (left < marginX || right >= width - marginX || top < marginY || bottom >= height - marginY)
    return "the text runs into the edge of its box; ";
  return "";
}

// "" when the toast lies within the sign-in window's width and the window
// shows its input page under it, the typed password's dots on the screen;
// else what is wrong. Keeps the two as login_refusal_over_window_gtk.png.
std::string ToastLiesOverTheInputPage(ZLoginDlg& dlg, CAutoMsgBox& toast) {
  const RECT window = dlg.GetWindowRect(), shown = toast.GetWindowRect();
  std::string failure;
  if (shown.left < window.left || shown.right > window.right) failure += "the toast sticks out of the window; ";
  auto* pages = static_cast<CTabLayoutUI*>(dlg.GetPaintManager().FindControl("CTabLayoutUI_登录页面"));
  if (!pages || pages->GetCurSel() != ZLoginDlg::kInputPage) failure += "the window is not on its input page; ";
  const RECT both{std::min(window.left, shown.left), std::min(window.top, shown.top),
                  std::max(window.right, shown.right), std::max(window.bottom, shown.bottom)};
  if (!Screenshot(both, "login_refusal_over_window_gtk.png")) failure += "no screenshot over the window; ";
  CControlUI* password = dlg.GetPaintManager().FindControl("CEditUI_用户密码");
  RECT field = password ? password->GetPos() : RECT{};
  GdkPixbuf* shot = xinput::Screenshot(OffsetRect(field, window.left, window.top));
  if (!shot || xinput::InkIn(shot, {0, 0, field.Width(), field.Height()}) == 0)
    failure += "no password field under the toast; ";
  if (shot) g_object_unref(shot);
  return failure;
}

// The offline refusal on the screen: the real window signs in with the
// service gone and no record of the account here. Its toast is kept as
// login_refusal_toast_gtk.png, and with the window under it; it lies within
// the window, which shows its input page again; on the test's clock it is
// still up 3 s after it appeared and has closed by itself by the longest
// time of a toast.
TEST(LoginDlgOnScreen, TheOfflineRefusalShowsWithinTheWindowOverTheInputPageLongEnoughToRead) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  standin::testing::StandinServiceProcess standin;
  ASSERT_TRUE(standin.IsRunning()) << standin.error();
  standin.Stop();
  ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  toolkit::testing::ScopedManualClock clock;

  ZLoginDlg dlg;
  std::string failure;
  std::string shownText;
  bool signInClicked = false;
  bool upAfterThreeSeconds = false;
  bool goneByTheLongestTime = false;
  auto centre = [&](const char* name) {
    RECT rc = dlg.GetWindowRect();
    dlg.GetPaintManager().UpdateLayout();
    CControlUI* control = dlg.GetPaintManager().FindControl(name);
    RECT pos = control ? control->GetPos() : RECT{};
    return POINT{rc.left + pos.left + pos.Width() / 2, rc.top + pos.top + pos.Height() / 2};
  };
  guint script = xinput::RunEvery(50, [&] {
    if (!dlg.GetHWND() || !Viewable(dlg)) return false;
    if (!signInClicked) {
      xinput::Settle();
      xinput::Click(centre("CEditUI_用户账号"));
      TypeText("20001");
      xinput::Click(centre("CEditUI_用户密码"));
      TypeText("pw");
      xinput::Click(centre("CButtonUI_登录"));
      xinput::Sync();
      signInClicked = true;
      return false;
    }
    HWND toast = win::FindWindow("CAutoMsgBox", nullptr);
    auto* box = dynamic_cast<CAutoMsgBox*>(CWindowWnd::FromHandle(toast));
    if (!box || !Viewable(*box)) return false;
    shownText = box->GetText();
    failure += uitest::SnapshotShownWindow(*box, "login_refusal_toast_gtk", TextFitsItsBox);
    failure += ToastLiesOverTheInputPage(dlg, *box);
    clock.Advance(3000);
    upAfterThreeSeconds = win::IsWindow(toast) && Viewable(*box);
    clock.Advance(CAutoMsgBox::kLongestMs - 3000);
    win::PumpMessages();
    goneByTheLongestTime = !win::IsWindow(toast);
    if (!goneByTheLongestTime) box->Close(0);
    dlg.Close(0);
    return true;
  });
  guint guard = xinput::CloseAfter(dlg, 30000);
  dlg.DoModal();
  g_source_remove(guard);
  if (shownText.empty()) g_source_remove(script);

  EXPECT_EQ(shownText, "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。");
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(upAfterThreeSeconds);
  EXPECT_TRUE(goneByTheLongestTime);

  GetUserObj().StopWorkThread();
  toolkit::SetWindowHostFactory(nullptr);
  Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
}

}  // namespace
