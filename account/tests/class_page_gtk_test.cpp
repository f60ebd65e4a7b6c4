// The class page, the modify-class window and the delete confirmation in the
// GTK host on the test display (Xvfb in CI), with the demo teacher signed in
// against the stand-in service. Screenshots are kept under
// $BRELO_TEST_ARTIFACTS as class_page_gtk.png, class_modify_gtk.png and
// class_delete_gtk.png; a few pixels are checked so an empty window fails.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "account/class_detail_panel.h"
#include "account/class_page.h"
#include "account/class_window_openers.h"
#include "account/del_student_wnd.h"
#include "account/modify_class_info.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "ui/base_dialog.h"
#include "ui/loading_page.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"

namespace {

namespace demo = standin::demo;
// Both dialogs are created with this style minus WS_VISIBLE, so each stays hidden until
// ShootDialog centres it and ShowModal shows it.
constexpr DWORD kPopupStyle = 0x96C80000;

// Reads rgb as 0xRRGGBB: the blue byte must be above 0xC0 and everything above the green byte
// below 0x80. For example, 0x3C8CE6 gives blue 0xE6 and red 0x3C, so it counts as bluish, while
// white 0xFFFFFF fails on red.
bool Bluish(unsigned rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x80; }

class ClassWindowsOnScreen : public ::testing::Test {
 protected:
  // Runs once per suite, so the module resources are loaded before the first case creates a
  // window.
  static void SetUpTestSuite() { ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource()); }

  void SetUp() override {
    // OpenSnapshotDisplay reports problems as text, so an empty string is the only success.
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    // Drops the shared web API object so that the token below is requested through the instance
    // GetInstance hands out next, not one left by an earlier case.
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    TokenRecord token;
    ASSERT_EQ(ZWebApiObj::GetInstance()->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token),
              "success");
    sUserInfo info;
    info.userId = demo::kTeacherUserId;
    GetUserObj().SetUserInfo(info);
    GetUserObj().SetBoundMobile(demo::kTeacherMobile);
    // The relation store is opened for this user before the classes are loaded into the user
    // object.
    ASSERT_TRUE(OpenUserRelationDb(demo::kTeacherUserId));
    GetUserObj().DeleteClassObjects();
    GetUserObj().LoadSchoolsAndClasses();
    // The class cache is emptied after loading, so the page and LoadClassCache fill it from the
    // freshly loaded user object.
    ClearClassCache();
    // Nothing modal opens by itself here.
    GetClassWindowOpeners().toast = [](HWND, const std::string&, UINT) {};
  }

  // Each of these is process-wide state that SetUp or the windows change; leaving any of it set
  // would carry into the next case.
  void TearDown() override {
    ResetClassWindowOpeners();
    ClearClassCache();
    GetUserObj().StopWorkThread();
    SetMainFrameWindow(nullptr);
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  // Runs the dialog modally, keeps its screenshot and closes it with 2.
  template <typename Window>
  std::string ShootDialog(Window& window, const std::string& name, std::function<std::string(GdkPixbuf*)> check) {
    std::string failure;
    bool done = false;
    // Polls every 20 ms and returns false until the window exists and is viewable. It then settles
    // input, lays the window out, takes the snapshot and closes the window with 2, which ends
    // ShowModal below.
    guint script = xinput::RunEvery(20, [&] {
      if (!window.GetHWND() || !xinput::Viewable(window)) return false;
      xinput::Settle();
      window.GetPaintManager().UpdateLayout();
      failure += uitest::SnapshotShownWindow(window, name, check);
      done = true;
      window.Close(2);
      return true;
    });
    // Closes the window after 15 s if the script never gets to it, so ShowModal cannot block the
    // suite forever.
    guint guard = xinput::CloseAfter(window, 15000);
    window.CenterWindow();
    const UINT result = window.ShowModal();
    g_source_remove(guard);
    // Once the script has run it has returned true and is finished. Only an unfinished script is
    // still attached and must be removed before its captured locals go out of scope.
    if (!done) g_source_remove(script);
    if (!done) failure += "the window never showed; ";
    // The script always closes with 2, so any other result means something else closed the window,
    // such as the guard.
    if (result != 2) failure += "closed with " + std::to_string(result) + "; ";
    return failure;
  }

  // Built anew for every case, each with its own temporary directory, so the service's state and
  // recorded requests never cross cases.
  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

TEST_F(ClassWindowsOnScreen, ThePageWithTheDemoTeachersClassesAndStudents) {
  ZClassPage* page = nullptr;
  const std::string failure = uitest::SnapshotWindow(
      "class_page_gtk", 1040, 640,
      [&](CPaintManagerUI& manager) {
        ZBaseDialog::AddStandardFonts(manager);
        page = new ZClassPage;
        return page;
      },
      [&](toolkit::testing::TestWindow& window) {
        SetMainFrameWindow(window.GetHWND());
        // Waits up to 60 s for the page's loading overlay to disappear, which marks the end of the
        // first class load.
        win::PumpMessagesUntil([&] { return !page->GetLoadingPage()->IsVisible(); }, 60000);
        window.GetPaintManager().UpdateLayout();
      },
      [&](GdkPixbuf* shot) {
        std::string wrong;
        // Checked alongside the pixels, so a page that draws its columns but loaded no class still
        // fails.
        if (GetCachedClassCount() == 0) wrong += "no classes loaded; ";
        if (uitest::PixelAt(shot, 100, 600) != 0xF6F6F6) wrong += "no grey class column; ";
        if (uitest::PixelAt(shot, 700, 20) != 0xFFFFFF) wrong += "no white detail side; ";
        if (uitest::PixelAt(shot, 199, 300) != 0xDDDDDD) wrong += "no border right of the class column; ";
        return wrong;
      });
  EXPECT_EQ(failure, "");
}

TEST_F(ClassWindowsOnScreen, TheModifyWindow) {
  // Fills the cache without a refresh, so the window opens on the first class the teacher already
  // has.
  ASSERT_TRUE(LoadClassCache(false).ok);
  ClassRecord first;
  ASSERT_TRUE(GetCachedClassAt(0, first));
  ModifyClassInfo window(first.classId);
  ASSERT_NE(window.Create(nullptr, "", kPopupStyle & ~WS_VISIBLE, 0), nullptr);
  EXPECT_EQ(ShootDialog(window, "class_modify_gtk",
                        [&](GdkPixbuf* shot) {
                          std::string wrong;
                          if (uitest::PixelAt(shot, 275, 200) != 0xFFFFFF) wrong += "no white page; ";
                          // The OK button is sampled 6 pixels inside its left edge at mid-height,
                          // where the point falls inside the button's rectangle.
                          RECT ok = window.GetPaintManager().FindControl(ModifyClassInfo::kOkButton)->GetPos();
                          if (!Bluish(uitest::PixelAt(shot, ok.left + 6, ok.top + ok.Height() / 2)))
                            wrong += "no blue OK button; ";
                          return wrong;
                        }),
            "");
}

TEST_F(ClassWindowsOnScreen, TheDeleteConfirmation) {
  // The code source always returns 4321, so the shown code is fixed at 4321 % 8999 + 1000 = 5321
  // and the snapshot is the same on every run.
  CDelStuentWnd window([] { return 4321u; });
  window.SetQuestion("确定删除该学生:李明华吗？");
  ASSERT_NE(window.Create(nullptr, "", kPopupStyle & ~WS_VISIBLE, 0), nullptr);
  EXPECT_EQ(ShootDialog(window, "class_delete_gtk",
                        [&](GdkPixbuf* shot) {
                          std::string wrong;
                          // The code box is probed 3 pixels inside its top-left corner, where a
                          // grey 0xAAAAAA is expected.
                          RECT code = window.GetPaintManager().FindControl(CDelStuentWnd::kCodeName)->GetPos();
                          if (uitest::PixelAt(shot, code.left + 3, code.top + 3) != 0xAAAAAA)
                            wrong += "no grey code box; ";
                          RECT ok = window.GetPaintManager().FindControl(CDelStuentWnd::kOkName)->GetPos();
                          if (!Bluish(uitest::PixelAt(shot, ok.left + 6, ok.top + ok.Height() / 2)))
                            wrong += "no blue OK button; ";
                          return wrong;
                        }),
            "");
}

}  // namespace
