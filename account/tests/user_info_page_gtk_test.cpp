// The teacher's own page in the GTK host on the test display (Xvfb in CI),
// with the demo teacher signed in against the stand-in service and the head
// image downloaded. The screenshot is kept under $BRELO_TEST_ARTIFACTS as
// user_info_page_gtk.png; a few pixels are checked so an empty window fails.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "account/user_info_page.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "ui/base_dialog.h"
#include "ui/net_img_ui.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

// Only exact 0xFFFFFF counts as white, so any off-white pixel is taken as something painted there.
bool White(unsigned rgb) { return rgb == 0xFFFFFF; }

class UserInfoPageOnScreen : public ::testing::Test {
 protected:
  // The project's resources load once for the whole suite, before any page is built.
  static void SetUpTestSuite() { ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource()); }

  void SetUp() override {
    // An empty string means the display opened; otherwise the text is the reason it did not, and
    // it becomes the failure message.
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    // The web API singleton is released and fetched again so the sign-in below starts from a new
    // client, not one left by an earlier test.
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    ZWebApiObj* client = ZWebApiObj::GetInstance();
    ASSERT_EQ(client->GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, ""), "success");
    sUserInfo info = client->CopyUserInfo();
    GetUserObj().SetBoundMobile(demo::kTeacherMobile);
    // Classes and schools from an earlier sign-in are removed first, so InitUserData fills the
    // user object from this teacher alone.
    GetUserObj().DeleteClassObjects();
    GetUserObj().DeleteSchoolObjects();
    GetUserObj().InitUserData(info);
  }

  void TearDown() override {
    // The user object's work thread is stopped, and the window host factory and compositor probe
    // are reset to nullptr, so later tests start without them.
    GetUserObj().StopWorkThread();
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

TEST_F(UserInfoPageOnScreen, ThePageWithTheDemoTeacher) {
  ZUserInfoPage* page = nullptr;
  constexpr int kWidth = 1000;
  const std::string failure = uitest::SnapshotWindow(
      "user_info_page_gtk", kWidth, 600,
      [&](CPaintManagerUI& manager) {
        ZBaseDialog::AddStandardFonts(manager);
        page = new ZUserInfoPage;
        return page;
      },
      [&](toolkit::testing::TestWindow& window) {
        // Waits up to 30000 ms for the head image control to get a local path, then lays out again
        // so the shot shows the loaded state.
        win::PumpMessagesUntil([&] { return !page->GetAvatar()->GetLocalPathOfControl().empty(); }, 30000);
        window.GetPaintManager().UpdateLayout();
      },
      [&](GdkPixbuf* shot) {
        std::string wrong;
        // The content is 800 wide and centred, so with kWidth 1000 it starts at x = (1000 - 800) /
        // 2 = 100; 71 is the content's top below the header.
        const int left = (kWidth - 800) / 2;
        if (page->GetAvatar()->GetLocalPathOfControl().empty()) wrong += "the head image never came; ";
        if (uitest::PixelAt(shot, 20, 70) != 0xDBDDDD) wrong += "no line under the header; ";
        if (White(uitest::PixelAt(shot, left + 190, 71 + 190))) wrong += "no head image; ";
        // This point is the corner of the head image's square box, so it stays white only if the
        // image is clipped to a circle.
        if (!White(uitest::PixelAt(shot, left + 95, 71 + 95))) wrong += "the head image is not round; ";
        if (White(uitest::PixelAt(shot, left + 425, 71 + 402))) wrong += "no password button; ";
        if (uitest::PixelAt(shot, left + 350 + 200, 71 + 135) != 0xEAEAEA) wrong += "no row lines; ";
        return wrong;
      });
  // SnapshotWindow builds the page, waits, then checks; an empty returned string means every pixel
  // check and the download check passed.
  EXPECT_EQ(failure, "");
}

}  // namespace
