// The phone change window and the change-password dialog in the GTK host on
// the test display (Xvfb in CI), each opened the way the teacher's page opens
// it (DoModal: centred, with its picture shadow) with the demo teacher's
// token from the stand-in service, worked through the X server, and closed
// by a click on its close button (result 2). Screenshots are kept under
// $BRELO_TEST_ARTIFACTS: user_dialogs_mobile_gtk.png (a number typed, a code
// sent, the button counting down) and user_dialogs_password_gtk.png (the old
// password typed, the new field focused, the repeat field's prompt). A few
// pixels say that each shows what it should.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/set_password_dlg.h"
#include "account/update_mobile_wnd.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/window_host.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

bool Bluish(unsigned rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x80; }

// Pixels of a rectangle darker than light grey: drawn text or glyphs.
int DarkPixels(GdkPixbuf* shot, RECT rc) {
  int dark = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      unsigned p = uitest::PixelAt(shot, x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0xC0) ++dark;
    }
  return dark;
}

POINT ScreenCentre(CWindowWnd& window, CControlUI* control) {
  RECT rc = window.GetWindowRect();
  RECT pos = control->GetPos();
  return {rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2};
}

void TypeKeys(const std::string& text) {
  for (char c : text) {
    guint key = c >= '0' && c <= '9' ? GDK_KEY_0 + (c - '0') : GDK_KEY_a + (c - 'a');
    xinput::Key(key, true);
    xinput::Key(key, false);
  }
  xinput::Settle();
}

// Runs the steps one after another once the window shows, while `open` runs
// it modally; a step answers true when it is done, false to be asked again.
// The last step closes the window. Answers what failed.
std::string RunSteps(ZBaseDialog& window, const std::function<UINT()>& open,
                     std::vector<std::function<bool()>> steps, UINT& result) {
  std::size_t next = 0;
  bool finished = false;
  guint script = xinput::RunEvery(40, [&] {
    if (!window.GetHWND() || !xinput::Viewable(window)) return false;
    window.GetPaintManager().UpdateLayout();
    if (next < steps.size() && steps[next]()) ++next;
    finished = next == steps.size();
    return finished;
  });
  guint guard = xinput::CloseAfter(window, 60000);
  result = open();
  g_source_remove(guard);
  if (finished) return "";
  g_source_remove(script);
  return "stopped at step " + std::to_string(next) + "; ";
}

class UserDialogsOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource()); }

  void SetUp() override {
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    GetUserObj().SetOfflineFlag(0);
    TokenRecord token;
    ASSERT_EQ(ZWebApiObj::GetInstance()->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token),
              "success");
    ASSERT_EQ(ZWebApiObj::GetInstance()->GetBindInfo(), 1);
  }

  void TearDown() override {
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

TEST_F(UserDialogsOnScreen, ThePhoneWindowSendsACodeCountsDownAndClosesWithTwo) {
  CUpdateMobileWnd window;
  CPaintManagerUI& manager = window.GetPaintManager();
  auto find = [&](const char* name) { return manager.FindControl(name); };
  std::string failure;
  std::vector<std::function<bool()>> steps = {
      [&] {
        xinput::Settle();
        xinput::Click(ScreenCentre(window, find(CUpdateMobileWnd::kPhoneEdit)));
        TypeKeys("13800138009");
        xinput::Click(ScreenCentre(window, find(CUpdateMobileWnd::kSmsButton)));
        return true;
      },
      // The countdown has started once the service answered.
      [&] { return !find(CUpdateMobileWnd::kSmsButton)->IsEnabled(); },
      [&] {
        manager.SetFocus(nullptr);
        xinput::Settle();
        failure += uitest::SnapshotShownWindow(window, "user_dialogs_mobile_gtk", [&](GdkPixbuf* shot) {
          std::string wrong;
          RECT notice = find(CUpdateMobileWnd::kNoticeLabel)->GetPos();
          if (uitest::PixelAt(shot, notice.left + 4, notice.top + 4) != 0xFFFEE8) wrong += "no notice band; ";
          if (DarkPixels(shot, find(CUpdateMobileWnd::kPhoneEdit)->GetPos()) < 40) wrong += "no typed number; ";
          RECT ok = find(CUpdateMobileWnd::kConfirmButton)->GetPos();
          if (!Bluish(uitest::PixelAt(shot, ok.left + 6, ok.top + ok.Height() / 2))) wrong += "no blue OK button; ";
          if (uitest::PixelAt(shot, 6, window.GetClientRect().Height() - 6) != 0xFFFFFF) wrong += "no white page; ";
          return wrong;
        });
        if (find(CUpdateMobileWnd::kPhoneEdit)->GetText() != "13800138009")
          failure += "typed digits did not reach the edit; ";
        if (service_.LatestSmsCode("13800138009", 1).empty()) failure += "no code was sent; ";
        xinput::Click(ScreenCentre(window, find(CUpdateMobileWnd::kCancelButton)));
        return true;
      },
  };
  UINT result = 0;
  failure += RunSteps(window, [&] { return window.DoModal(nullptr); }, steps, result);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(GetUserObj().GetBoundMobile(), demo::kTeacherMobile);
}

TEST_F(UserDialogsOnScreen, ThePasswordDialogTakesTypedTextShowsItsPromptsAndClosesWithTwo) {
  SetPassword dialog;
  CPaintManagerUI& manager = dialog.GetPaintManager();
  auto find = [&](const char* name) { return manager.FindControl(name); };
  std::string failure;
  std::vector<std::function<bool()>> steps = {
      [&] {
        xinput::Settle();
        TypeKeys("secret1");
        xinput::Click(ScreenCentre(dialog, find(SetPassword::kNewEdit)));
        xinput::Settle();
        return true;
      },
      [&] {
        failure += uitest::SnapshotShownWindow(dialog, "user_dialogs_password_gtk", [&](GdkPixbuf* shot) {
          std::string wrong;
          if (uitest::PixelAt(shot, 20, 150) != 0xFAFBFE) wrong += "no light page; ";
          if (DarkPixels(shot, find(SetPassword::kTitleLabel)->GetPos()) < 20) wrong += "no title; ";
          if (DarkPixels(shot, find(SetPassword::kOldEdit)->GetPos()) < 20) wrong += "no password dots; ";
          if (DarkPixels(shot, find(SetPassword::kRepeatEdit)->GetPos()) < 20) wrong += "no repeat prompt; ";
          // The caret alone is a thin line; a prompt is a word.
          if (DarkPixels(shot, find(SetPassword::kNewEdit)->GetPos()) > 40) wrong += "a prompt in the focused edit; ";
          RECT ok = find(SetPassword::kOkButton)->GetPos();
          if (!Bluish(uitest::PixelAt(shot, ok.left + 12, ok.top + ok.Height() / 2))) wrong += "no blue OK button; ";
          return wrong;
        });
        if (find(SetPassword::kOldEdit)->GetText() != "secret1") failure += "typed text did not reach the edit; ";
        xinput::Click(ScreenCentre(dialog, find("btnClose")));
        return true;
      },
  };
  UINT result = 0;
  failure += RunSteps(dialog, [&] { return dialog.DoModal(nullptr); }, steps, result);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
  EXPECT_FALSE(dialog.IsChanged());
  EXPECT_TRUE(service_.RequestsTo("/v2/user/set_pwd").empty());
}

}  // namespace
