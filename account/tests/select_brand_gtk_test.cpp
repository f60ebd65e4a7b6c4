// The service selection window in the GTK host on the test display (Xvfb in
// CI), worked through the X server against the stand-in service. Screenshots
// are kept under $BRELO_TEST_ARTIFACTS: account_select_brand_two_gtk.png (the
// demo teacher's two services, the one in use selected) and
// account_select_brand_five_gtk.png (five services in two rows, none in
// use). With five, a click on the last option and on "确定" makes it the
// service in use, behind the real toast. A few pixels say that each picture
// shows what it should.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/select_brand_wnd.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/window_host.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "userdata/tests/user_obj_login_support.h"

namespace {

namespace demo = standin::demo;
constexpr DWORD kPopupStyle = 0x96C80000;

bool Bluish(unsigned rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x80; }
bool Dark(unsigned rgb) { return (rgb >> 16) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80; }

POINT ScreenCentre(CWindowWnd& window, CControlUI* control) {
  RECT rc = window.GetWindowRect();
  RECT pos = control->GetPos();
  return {rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2};
}

int DarkPixels(GdkPixbuf* shot, const RECT& rc) {
  int dark = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) dark += Dark(uitest::PixelAt(shot, x, y)) ? 1 : 0;
  return dark;
}

class SelectBrandOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { signin_test::LoadLinkedBrand(); }

  void SetUp() override {
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
  }

  void TearDown() override {
    GetUserObj().StopWorkThread();
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

TEST_F(SelectBrandOnScreen, TwoAndFiveServicesAndAChoiceMadeWithTheMouse) {
  struct Case {
    const char* artifact;
    const char* account;
    const char* password;
    int services;
    int selected;  // option of the service in use, -1 none
    int choose;    // option clicked before 确定, -1 none
  };
  const Case cases[] = {
      {"account_select_brand_two_gtk", demo::kTeacherAccount, demo::kTeacherPassword, 2, 0, -1},
      {"account_select_brand_five_gtk", demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, 5, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.artifact);
    signin_test::FreshClient();
    std::optional<signin_test::Outcome> outcome = signin_test::SignIn(c.account, c.password);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->msg, ZUserObj::kMsgLoginSucceeded);

    auto* window = new SelectBrandWnd(GetUserObj().GetCurrentService().id);
    ASSERT_NE(window->Create(nullptr, "", kPopupStyle & ~WS_VISIBLE, 0), nullptr);
    ASSERT_EQ(window->GetServiceCount(), c.services);
    CPaintManagerUI& manager = window->GetPaintManager();
    auto find = [&](const std::string& name) { return manager.FindControl(name); };
    auto option = [&](int i) { return dynamic_cast<COptionUI*>(find(SelectBrandWnd::OptionName(i))); };
    std::string chosenName = c.choose >= 0 ? option(c.choose)->GetText() : std::string();

    std::string failure;
    int step = 0;
    int snapshots = 0;
    bool finished = false;
    guint script = xinput::RunEvery(40, [&] {
      if (!window->GetHWND() || !xinput::Viewable(*window)) return false;
      manager.UpdateLayout();
      xinput::Settle();
      if (step == 0) {
        const std::string faults = uitest::SnapshotShownWindow(*window, c.artifact, [&](GdkPixbuf* shot) {
          std::string wrong;
          if (gdk_pixbuf_get_width(shot) != SelectBrandWnd::kWidth) wrong += "not 600 wide; ";
          if (uitest::PixelAt(shot, 10, 200) != 0xFFFFFF) wrong += "no white page; ";
          if (DarkPixels(shot, {150, 50, 450, 80}) < 100) wrong += "no title; ";
          RECT ok = find(SelectBrandWnd::kOkButton)->GetPos();
          if (!Bluish(uitest::PixelAt(shot, ok.left + 5, ok.top + ok.Height() / 2))) wrong += "no blue 确定; ";
          for (int i = 0; i < c.services; ++i) {
            RECT pos = option(i)->GetPos();
            const std::string which = "option " + std::to_string(i);
            if (DarkPixels(shot, {pos.left + 4, pos.top + 4, pos.right - 4, pos.bottom - 4}) < 40)
              wrong += which + " without its name; ";
            const bool blueEdge = Bluish(uitest::PixelAt(shot, pos.left + 1, pos.top + pos.Height() / 2));
            if (blueEdge != (i == c.selected)) wrong += which + (blueEdge ? " looks selected; " : " not selected; ");
          }
          return wrong;
        });
        // On a loaded machine the first frames can come before the texts
        // are drawn: only a picture that stays wrong for a second fails.
        if (!faults.empty() && ++snapshots < 25) return false;
        failure += faults;
        ++step;
        if (c.choose < 0) {
          xinput::Click(ScreenCentre(*window, find(SelectBrandWnd::kOkButton)));
          finished = true;
          return true;
        }
        xinput::Click(ScreenCentre(*window, option(c.choose)));
        return false;
      }
      if (!option(c.choose)->IsSelected()) return false;
      xinput::Click(ScreenCentre(*window, find(SelectBrandWnd::kOkButton)));
      finished = true;
      return true;
    });
    guint guard = xinput::CloseAfter(*window, 60000);
    const UINT result = ShowSelectBrandWnd(window, nullptr);
    g_source_remove(guard);
    // The window deleted itself when it closed.
    if (!finished) g_source_remove(script);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(result, 1u) << "closed by 确定, not by the guard";
    if (c.choose >= 0) {
      EXPECT_EQ(GetUserObj().GetCurrentService().name, chosenName);
    }
    GetUserObj().StopWorkThread();
  }
}

}  // namespace
