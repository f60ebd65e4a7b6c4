// The registration, phone-binding and password recovery windows in the GTK
// host on the X display the tests run with (Xvfb in CI): each opens with
// its Chinese form, a phone number typed through the X server lands in the
// phone edit, a screenshot is kept, and a click on the close button in the
// X server ends the window with 2. The screenshots are kept under
// $BRELO_TEST_ARTIFACTS (default: the folder of this executable) as
// account_register_gtk.png, account_bind_phone_gtk.png and
// account_forget_password_gtk.png.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "account/forget_password_wnd.h"
#include "account/register_account_wnd.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::ArtifactPath;
using xinput::PixelOf;
using xinput::SavePng;
using xinput::Viewable;

// Pixels of the control's rectangle darker than the page and the edit frame:
// drawn text.
int DarkPixels(GdkPixbuf* shot, RECT rc) {
  int dark = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      guint32 p = PixelOf(shot, x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0xD0) ++dark;
    }
  }
  return dark;
}

POINT ScreenCentre(CWindowWnd& window, CControlUI* control) {
  RECT rc = window.GetWindowRect();
  RECT pos = control->GetPos();
  return {rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2};
}

class AccountWindowsOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  }

  void SetUp() override {
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  void TearDown() override { toolkit::SetWindowHostFactory(nullptr); }

  // Runs the window modally; once it shows, types the digits into the phone
  // edit through X, keeps the screenshot, checks that the edit shows them,
  // and clicks "btnClose". Answers the modal result.
  UINT ShowTypeShootAndClose(ZBaseDialog& window, const std::string& phoneEdit, const std::string& shotName,
                             std::string& failure) {
    bool clicked = false;
    int stage = 0;
    guint script = xinput::RunEvery(20, [&] {
      if (!window.GetHWND() || !Viewable(window)) return false;
      CPaintManagerUI& manager = window.GetPaintManager();
      manager.UpdateLayout();
      CControlUI* edit = manager.FindControl(phoneEdit);
      CControlUI* close = manager.FindControl("btnClose");
      if (!edit || !close) {
        failure += "no phone edit or close button; ";
        window.Close(0);
        return true;
      }
      if (stage == 0) {
        xinput::Settle();
        xinput::Click(ScreenCentre(window, edit));
        for (char digit : std::string("13812345678")) {
          xinput::Key(GDK_KEY_0 + (digit - '0'), true);
          xinput::Key(GDK_KEY_0 + (digit - '0'), false);
        }
        xinput::Settle();
        stage = 1;
        return false;
      }
      if (edit->GetText() != "13812345678") failure += "typed digits did not reach the edit: '" + edit->GetText() + "'; ";
      // Leave the edit so the screenshot shows the form as a teacher sees it.
      manager.SetFocus(nullptr);
      xinput::Settle();
      RECT rc = window.GetWindowRect();
      GdkPixbuf* shot = xinput::Screenshot(rc);
      if (!shot) {
        failure += "no screenshot; ";
      } else {
        if (!SavePng(shot, ArtifactPath(shotName))) failure += "screenshot not saved; ";
        if (rc.Width() != 1024 || rc.Height() != 700) failure += "not 1024 x 700; ";
        if (PixelOf(shot, 6, rc.Height() - 6) != 0xFFFFFF) failure += "no white page; ";
        RECT editRect = edit->GetPos();
        if (DarkPixels(shot, editRect) < 40) failure += "no digits drawn in the phone edit; ";
        g_object_unref(shot);
      }
      xinput::Click(ScreenCentre(window, close));
      clicked = true;
      return true;
    });
    guint guard = xinput::CloseAfter(window, 15000);

    window.Create(nullptr, "", 0x96C80000 & ~WS_VISIBLE, 0);
    window.CenterWindow();
    UINT result = window.ShowModal();
    g_source_remove(guard);
    if (!clicked) g_source_remove(script);
    if (!clicked) failure += "the window never showed; ";
    return result;
  }
};

TEST_F(AccountWindowsOnScreen, TheRegistrationWindowTakesTypedDigitsAndClosesWithTwo) {
  CRegisterAccountWnd window(CRegisterAccountWnd::kRegisterMode);
  std::string failure;
  UINT result = ShowTypeShootAndClose(window, "CEditUI_CRegisterAccountWnd_手机号码输入框",
                                      "account_register_gtk.png", failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST_F(AccountWindowsOnScreen, TheBindingWindowTakesTypedDigitsAndClosesWithTwo) {
  CRegisterAccountWnd window(CRegisterAccountWnd::kBindPhoneMode);
  std::string failure;
  UINT result =
      ShowTypeShootAndClose(window, "EditName_BindPhoneNmb_绑定页手机号", "account_bind_phone_gtk.png", failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
}

TEST_F(AccountWindowsOnScreen, TheRecoveryWindowTakesTypedDigitsAndClosesWithTwo) {
  CForgetPasswordWnd window;
  std::string failure;
  UINT result = ShowTypeShootAndClose(window, "CEditUI_CForgetPasswordWnd_手机号码输入框",
                                      "account_forget_password_gtk.png", failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
}

}  // namespace
