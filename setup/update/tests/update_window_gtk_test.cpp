// The updater's window in the GTK host on the test display (Xvfb in CI):
// each page and the failure box as the screen shows them, kept as
// screenshots, with a few pixels checked so that a blank window fails.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "platform/desktop/message_box.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/gtk/window_picture.h"
#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/named_mutex.h"
#include "setup/update/window/update_app.h"
#include "testing/peer_process.h"
#include "testing/tree_paths.h"
#include "setup/update/window/update_window.h"
#include "shell/project_module_controller.h"
#include "ui/message_box.h"
#include "ui/tests/gtk_snapshot.h"

namespace update {
namespace {

bool Bluish(guint32 rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return b > 180 && b > r + 60 && b > g + 30;
}

class UpdateWindowGtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = uitest::OpenSnapshotDisplay();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kUpdaterResourceId));
    ASSERT_TRUE(InstallUpdateSkin());
  }

  static ZMainFrame::Hooks Hooks(int result) {
    ZMainFrame::Hooks hooks;
    hooks.check = [result](sUpdateInfo& info) {
      info.DescribeList = {"批改页面新增按题型筛选", "作业报告导出速度提升", "修复部分学生头像不显示的问题",
                           "优化登录时的网络重试"};
      return result;
    };
    hooks.startWorker = [](HWND) {};
    return hooks;
  }

  // Shows the frame as the program does and runs `step` from its modal
  // loop until it answers true; the window's result.
  static UINT Run(ZMainFrame& frame, std::function<bool()> step) {
    EXPECT_TRUE(frame.Create(nullptr, ZMainFrame::Title(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE));
    frame.CenterWindow();
    frame.AttachWindowShadow();
    guint guard = xinput::CloseAfter(frame, 15000);
    xinput::RunEvery(50, [&frame, step] { return xinput::Viewable(frame) && step(); });
    UINT result = frame.ShowModal();
    g_source_remove(guard);
    return result;
  }

  // The header picture, the button and the text colours where they belong.
  static std::function<std::string(GdkPixbuf*)> Check(std::vector<std::pair<POINT, bool>> blue) {
    return [blue](GdkPixbuf* shot) {
      std::string failure;
      for (const auto& [pt, wanted] : blue) {
        if (Bluish(xinput::PixelOf(shot, pt.x, pt.y)) != wanted)
          failure += "pixel (" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ") is not as drawn; ";
      }
      return failure;
    };
  }
};

TEST_F(UpdateWindowGtkTest, EachPageOnTheScreen) {
  struct Case {
    int result;
    const char* artifact;
  };
  for (const Case& c : {Case{0, "update_window_page0"}, Case{1, "update_window_page1"},
                        Case{2, "update_window_page1_forced"}}) {
    SCOPED_TRACE(c.artifact);
    ZMainFrame frame(Hooks(c.result));
    std::string failure = "not shown";
    UINT result = Run(frame, [&] {
      // Header blue, white below it, the blue button (centred on page 0,
      // left of centre on page 1).
      POINT button = c.result == 0 ? POINT{280, 315} : POINT{c.result == 2 ? 280 : 195, 315};
      failure = uitest::SnapshotShownWindow(frame, c.artifact,
                                            Check({{{20, 20}, true}, {{20, 300}, false}, {button, true}}));
      frame.Close(7);
      return true;
    });
    EXPECT_EQ(result, 7u);
    EXPECT_EQ(failure, "");
  }
}

// The icon the X server holds for the window is the brand's, as the main
// skin renders it for brelo's windows, pixel for pixel at its largest size.
TEST_F(UpdateWindowGtkTest, TheWindowShowsTheBrandsIcon) {
  ZMainFrame frame(Hooks(1));
  const std::string saved = toolkit::testing::ArtifactPath("update_window_icon.png");
  std::string why = "not shown";
  Run(frame, [&] {
    why.clear();
    toolkit_gtk::SaveWindowIcon(frame.GetHWND(), saved, why);
    frame.Close(7);
    return true;
  });
  ASSERT_EQ(why, "");
  cairo_surface_t* shown = cairo_image_surface_create_from_png(saved.c_str());
  cairo_surface_t* brand = cairo_image_surface_create_from_png(
      testenv::BuildPath(BRELO_SKIN_DIR "/Images1/brandRelatedImage/app_icon@2x.png").c_str());
  ASSERT_EQ(cairo_surface_status(shown), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_surface_status(brand), CAIRO_STATUS_SUCCESS);
  toolkit::testing::ImageDiff diff = toolkit::testing::CompareImages(shown, brand, 0);
  EXPECT_TRUE(diff.sameSize);
  EXPECT_EQ(diff.differingPixels, 0);
  cairo_surface_destroy(shown);
  cairo_surface_destroy(brand);
}

TEST_F(UpdateWindowGtkTest, TheUpdatingPageAndTheFailureBoxOnTheScreen) {
  ZMainFrame frame(Hooks(2));
  std::string failure = "not shown";
  std::string boxFailure = "no box";
  int stage = 0;
  UINT result = Run(frame, [&] {
    if (stage == 0) {
      frame.StartUpdate();
      frame.SendMessage(ZMainFrame::kMsgProgress, 3, 8);
      // The bar's fill is blue up to 3/8 of 520 px, grey after.
      failure = uitest::SnapshotShownWindow(
          frame, "update_window_updating",
          Check({{{20, 20}, true}, {{100, 418}, true}, {{400, 418}, false}, {{200, 440}, false}}));
      stage = 1;
      frame.PostMessage(ZMainFrame::kMsgFinished, 2, 0);
      return false;
    }
    ZMessageBoxDlg* box = frame.FailureBox();
    if (!box || !xinput::Viewable(*box)) return false;
    boxFailure = uitest::SnapshotShownWindow(*box, "update_failure_box", [](GdkPixbuf* shot) {
      // The text in the middle, the blue OK button below it.
      std::string why;
      if (xinput::InkIn(shot, RECT{40, 90, 260, 120}) < 20) why += "no text; ";
      if (!Bluish(xinput::PixelOf(shot, 150, 212))) why += "no OK button; ";
      return why;
    });
    RECT rc = box->GetWindowRect();
    RECT ok = box->GetPaintManager().FindControl("CButtonUI_确定")->GetPos();
    xinput::Click({rc.left + (ok.left + ok.right) / 2, rc.top + (ok.top + ok.bottom) / 2});
    return true;
  });
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(boxFailure, "");
}

// While a peer holds brelo's instance mutex the real box asks again after
// Retry, and Cancel ends the wait: the program then opens no window.
TEST_F(UpdateWindowGtkTest, ThePromptStaysWhileBreloRunsUntilCancel) {
  const std::string name = CProjectModuleController::GetInstance()->projectname + "@Instance";
  testenv::PeerProcess brelo({testenv::BuildPath(MUTEX_HOLDER), name, "60000"});
  for (int i = 0; i < 500 && !win::NamedMutex::Exists(name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(win::NamedMutex::Exists(name));

  auto answers = xinput::AnswerMessageBoxes({desktop::IDRETRY, desktop::IDCANCEL},
                                            toolkit::testing::ArtifactPath("update_prompt_brelo_running.png"));
  ProbeOptions options;
  options.firstGrace = std::chrono::milliseconds(200);
  EXPECT_FALSE(WaitForRunningPrograms(options));
  if (answers->texts.size() < 2) g_source_remove(answers->source);
  EXPECT_EQ(answers->texts, std::vector<std::string>(2, "请关闭贝乐英语程序后再更新!"));
  brelo.KillNow();
}

}  // namespace
}  // namespace update
