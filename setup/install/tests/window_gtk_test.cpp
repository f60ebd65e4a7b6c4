// The installer's wizard in the GTK host on the test display (Xvfb in CI):
// every page, the licence window and the boxes as the screen shows them,
// kept as screenshots with a few pixels checked so that a blank window
// fails; and the running-program prompt while a peer holds brelo's lock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/message_box.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/named_mutex.h"
#include "setup/install/window/install_app.h"
#include "setup/install/window/install_window.h"
#include "setup/install/window/license_window.h"
#include "shell/project_module_controller.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/tests/gtk_snapshot.h"

namespace install {
namespace {

bool Greenish(guint32 rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return g > 120 && g > r + 50 && g > b + 50;
}

bool White(guint32 rgb) { return rgb == 0xFFFFFF; }

// Pixels by where they are and whether they should be green (else white).
std::function<std::string(GdkPixbuf*)> Check(std::vector<std::pair<POINT, bool>> green) {
  return [green](GdkPixbuf* shot) {
    std::string failure;
    for (const auto& [pt, wanted] : green) {
      guint32 rgb = xinput::PixelOf(shot, pt.x, pt.y);
      if (wanted ? !Greenish(rgb) : !White(rgb))
        failure += "pixel (" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ") is not as drawn; ";
    }
    return failure;
  };
}

class InstallWindowGtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = uitest::OpenSnapshotDisplay();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kInstallerResourceId));
    ASSERT_TRUE(update::InstallUpdateSkin());
  }

  ZMainFrame::Hooks Hooks() {
    ZMainFrame::Hooks hooks = ZMainFrame::PathHooks(1 << 20);
    hooks.defaultRoot = [] { return std::string("/home/teacher/.local/share"); };
    hooks.start = [](const InstallChoice&, HWND) { return true; };
    hooks.lastFailure = [] { return std::string("无法写入文件: vuRaduviv/tasklane"); };
    return hooks;
  }

  // Shows the frame as the program does and runs `step` from its modal
  // loop until it answers true; the window's result.
  static UINT Run(ZMainFrame& frame, std::function<bool()> step) {
    EXPECT_TRUE(frame.Create(nullptr, ZMainFrame::Title(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE));
    frame.CenterWindow();
    frame.AttachWindowShadow();
    guint guard = xinput::CloseAfter(frame, 30000);
    xinput::RunEvery(50, [&frame, step] { return xinput::Viewable(frame) && step(); });
    UINT result = frame.ShowModal();
    g_source_remove(guard);
    return result;
  }

  static void ClickControl(CWindowWnd& window, CPaintManagerUI& manager, const std::string& name) {
    RECT rc = window.GetWindowRect();
    RECT pos = manager.FindControl(name)->GetPos();
    xinput::Click({rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2});
  }
};

// The settings, the custom options, the licence, the progress and the
// finish, in the order a teacher sees them.
TEST_F(InstallWindowGtkTest, EveryPageOnTheScreen) {
  ZMainFrame frame(Hooks());
  std::vector<std::string> failures;
  int stage = 0;
  UINT result = Run(frame, [&] {
    switch (stage) {
      case 0:
        // Header green, the green button, white below the agreement row.
        failures.push_back(uitest::SnapshotShownWindow(
            frame, "install_page_settings", Check({{{20, 20}, true}, {{280, 290}, true}, {{280, 250}, false}})));
        ClickControl(frame, frame.GetPaintManager(), "CButtonUI_自定义选项");
        stage = 1;
        return false;
      case 1:
        if (frame.GetWindowRect().Height() != ZMainFrame::kCustomHeight) return false;
        failures.push_back(uitest::SnapshotShownWindow(
            frame, "install_page_custom_options", Check({{{20, 20}, true}, {{280, 290}, true}, {{25, 335}, false}})));
        ClickControl(frame, frame.GetPaintManager(), "CButtonUI_软件许可使用协议");
        stage = 2;
        return false;
      case 2: {
        CLicenseAgreementWnd* licence = CLicenseAgreementWnd::Shown();
        if (!licence || !xinput::Viewable(*licence)) return false;
        failures.push_back(uitest::SnapshotShownWindow(*licence, "install_licence_window",
                                                       Check({{{200, 10}, true}, {{545, 520}, false}})));
        ClickControl(*licence, licence->GetPaintManager(), "ui_ctrl_btn_btnClose");
        stage = 3;
        return false;
      }
      case 3:
        if (CLicenseAgreementWnd::Shown()) return false;
        ClickControl(frame, frame.GetPaintManager(), "CButtonUI_立即安装");
        stage = 4;
        return false;
      case 4:
        if (frame.GetWindowRect().Height() != ZMainFrame::kInstallingHeight) return false;
        frame.SendMessage(ZMainFrame::kMsgProgress, 187, 499);
        // The frame, the bar green to 37% of 520 px, its grey rest.
        failures.push_back(uitest::SnapshotShownWindow(
            frame, "install_page_progress",
            Check({{{20, 20}, true}, {{100, 412}, true}, {{200, 440}, false}})));
        frame.PostMessage(ZMainFrame::kMsgDone, 0, 0);
        stage = 5;
        return false;
      case 5:
        if (frame.GetWindowRect().Height() != ZMainFrame::kFinishedHeight) return false;
        failures.push_back(uitest::SnapshotShownWindow(
            frame, "install_page_finish", Check({{{20, 20}, true}, {{280, 290}, true}, {{40, 330}, false}})));
        ClickControl(frame, frame.GetPaintManager(), "CButtonUI_完成安装");
        return true;
    }
    return true;
  });
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(stage, 5);
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// A bad folder, then a failed install: the boxes that name them.
TEST_F(InstallWindowGtkTest, TheBoxesOnTheScreen) {
  ZMainFrame frame(Hooks());
  std::vector<std::string> texts;
  std::vector<std::string> failures;
  int stage = 0;
  // A click that lands while the screen is busy elsewhere may be lost: one
  // that changed nothing within three seconds is made again.
  std::function<void()> lastClick;
  auto clickedAt = std::chrono::steady_clock::now();
  auto click = [&](CWindowWnd& window, CPaintManagerUI& manager, const char* name) {
    lastClick = [&window, &manager, name] { ClickControl(window, manager, name); };
    lastClick();
    clickedAt = std::chrono::steady_clock::now();
  };
  auto waiting = [&] {
    if (lastClick && std::chrono::steady_clock::now() - clickedAt > std::chrono::seconds(3)) {
      lastClick();
      clickedAt = std::chrono::steady_clock::now();
    }
    return false;
  };
  auto install = [&](const std::string& folder) {
    xinput::Settle();
    frame.GetPaintManager().FindControl("CEditUI_安装路径")->SetText(folder);
    click(frame, frame.GetPaintManager(), "CButtonUI_立即安装");
  };
  auto answerBox = [&](ZNoticeBox& box, const char* picture) {
    texts.push_back(box.Text());
    failures.push_back(uitest::SnapshotShownWindow(box, picture, [](GdkPixbuf* shot) {
      return xinput::InkIn(shot, RECT{30, 72, 290, 132}) < 20 ? std::string("no text") : std::string();
    }));
    click(box, box.GetPaintManager(), "CButtonUI_确定");
  };
  UINT result = Run(frame, [&] {
    ZNoticeBox* box = frame.NoticeBox();
    const bool boxShown = box && xinput::Viewable(*box);
    switch (stage) {
      case 0:  // a relative folder
        install("teacher/Brelo");
        stage = 1;
        return false;
      case 1:
        if (!boxShown) return waiting();
        answerBox(*box, "install_box_bad_folder");
        stage = 2;
        return false;
      case 2:
        if (box) return waiting();
        install(testenv::MakeTempDir());
        stage = 3;
        return false;
      case 3:
        if (frame.GetWindowRect().Height() != ZMainFrame::kInstallingHeight) return waiting();
        lastClick = nullptr;
        frame.PostMessage(ZMainFrame::kMsgDone, 1, 0);
        stage = 4;
        return false;
      case 4:
        if (!boxShown) return false;
        answerBox(*box, "install_box_failed");
        stage = 5;
        return false;
      default:  // the failure's OK ends the wizard
        return box ? waiting() : false;
    }
  });
  EXPECT_EQ(result, 1u) << "stage " << stage;
  EXPECT_EQ(texts, (std::vector<std::string>{"请选择有效的安装路径", "安装失败：无法写入文件: vuRaduviv/tasklane"}));
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// While a peer holds brelo's lock the real box asks again after Retry, and
// Cancel ends the wait: the installer then opens no window.
TEST_F(InstallWindowGtkTest, ThePromptStaysWhileBreloRunsUntilCancel) {
  const std::string name = CProjectModuleController::GetInstance()->projectname + "@Instance";
  ASSERT_EQ(name, "Brelo@Instance");
  testenv::PeerProcess brelo({testenv::BuildPath(MUTEX_HOLDER), name, "60000"});
  for (int i = 0; i < 500 && !win::NamedMutex::Exists(name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(win::NamedMutex::Exists(name));

  auto answers = xinput::AnswerMessageBoxes({desktop::IDRETRY, desktop::IDCANCEL},
                                            toolkit::testing::ArtifactPath("install_prompt_brelo_running.png"));
  EXPECT_FALSE(WaitForRunningPrograms());
  if (answers->texts.size() < 2) g_source_remove(answers->source);
  EXPECT_EQ(answers->texts, std::vector<std::string>(2, "请关闭贝乐英语程序后再安装!"));
  brelo.KillNow();
}

}  // namespace
}  // namespace install
