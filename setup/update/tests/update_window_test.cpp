// The updater's window on the offscreen host with its linked skin: the page
// each check result opens, the update start (size, page, item lines, the
// worker), the progress messages, the buttons' results, the end the worker
// reports (the failure box on a failed flow), and the skin's pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "setup/update/window/update_app.h"
#include "setup/update/window/update_window.h"
#include "shell/project_module_controller.h"
#include "ui/message_box.h"

namespace {

using toolkit::testing::WindowDriver;
using update::sUpdateInfo;
using update::ZMainFrame;

std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("改进" + std::to_string(i + 1));
  return lines;
}

class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kUpdaterResourceId));
    ASSERT_TRUE(update::InstallUpdateSkin());
  }
  void TearDown() override { CPaintManagerUI::SetResourceSource(nullptr); }

  // A frame whose check answers `result` with `lines`, counting checks and
  // worker starts.
  ZMainFrame::Hooks Hooks(int result, std::vector<std::string> lines = {}) {
    ZMainFrame::Hooks hooks;
    hooks.check = [this, result, lines](sUpdateInfo& info) {
      ++checks_;
      info.DescribeList = lines;
      return result;
    };
    hooks.startWorker = [this](HWND window) { workerStarts_.push_back(window); };
    return hooks;
  }

  static bool Open(ZMainFrame& frame) {
    return frame.Create(nullptr, ZMainFrame::Title(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE) !=
           nullptr;
  }

  // Runs the frame modally; `inside` runs once the loop is up.
  static UINT RunModal(ZMainFrame& frame, std::function<void()> inside) {
    win::PostTask(frame.GetHWND(), std::move(inside));
    return frame.ShowModal();
  }

  static int Page(const WindowDriver& driver) {
    return driver.Find<CTabLayoutUI>("CTabLayoutUI_框架页面标签")->GetCurSel();
  }

  int checks_ = 0;
  std::vector<HWND> workerStarts_;
};

TEST_F(UpdateWindowTest, TheCheckResultChoosesThePage) {
  struct Case {
    int result;
    int page;
    bool laterShown;
  };
  const Case cases[] = {{0, 0, true}, {1, 1, true}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    checks_ = 0;
    ZMainFrame frame(Hooks(c.result));
    ASSERT_TRUE(Open(frame));
    WindowDriver driver(frame);
    EXPECT_EQ(checks_, 1);
    EXPECT_EQ(frame.CheckResult(), c.result);
    EXPECT_EQ(Page(driver), c.page);
    // Controls of a page that is not selected read as hidden.
    EXPECT_EQ(driver.Find("CButtonUI_立即更新")->IsVisible(), c.page == 1);
    EXPECT_EQ(driver.Find("CButtonUI_无需升级")->IsVisible(), c.page == 0);
    if (c.page == 1) {
      EXPECT_EQ(driver.Find("CButtonUI_下次再说")->IsVisible(), c.laterShown);
    }
    driver.SavePng(toolkit::testing::ArtifactPath("update_window_check_" + std::to_string(c.result) + ".png"));
    EXPECT_EQ(frame.GetClientRect().Width(), 560);
    EXPECT_EQ(frame.GetClientRect().Height(), 400);
    EXPECT_TRUE(workerStarts_.empty());
    // No caption or frame of the system: the window draws its own.
    EXPECT_EQ(frame.GetWindowStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
  }
}

TEST_F(UpdateWindowTest, StartingTheUpdateShowsEightNumberedLinesAndStartsTheWorker) {
  ZMainFrame frame(Hooks(1, Lines(10)));
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  ASSERT_TRUE(driver.Click("CButtonUI_立即更新"));
  driver.Pump();

  EXPECT_EQ(Page(driver), 2);
  EXPECT_EQ(frame.GetClientRect().Width(), 560);
  EXPECT_EQ(frame.GetClientRect().Height(), 460);
  EXPECT_EQ(checks_, 2);
  ASSERT_EQ(workerStarts_.size(), 1u);
  EXPECT_EQ(workerStarts_[0], frame.GetHWND());
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(driver.Find("CLabelUI_更新项:" + std::to_string(i))->GetText(),
              std::to_string(i + 1) + ".改进" + std::to_string(i + 1));
  // Lines nine and ten have no label.
  EXPECT_EQ(frame.GetPaintManager().FindControl("CLabelUI_更新项:8"), nullptr);
  EXPECT_EQ(driver.Find("CLabelUI_进度文本")->GetText(), "0%");
  frame.SendMessage(ZMainFrame::kMsgProgress, 3, 8);
  driver.SavePng(toolkit::testing::ArtifactPath("update_window_updating.png"));
}

TEST_F(UpdateWindowTest, FewerLinesLeaveTheOtherLabelsEmpty) {
  ZMainFrame frame(Hooks(2, Lines(3)));
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  frame.StartUpdate();
  EXPECT_EQ(driver.Find("CLabelUI_更新项:2")->GetText(), "3.改进3");
  EXPECT_EQ(driver.Find("CLabelUI_更新项:3")->GetText(), "");
}

TEST_F(UpdateWindowTest, ProgressMovesTheFillAndTheTextButNeverPastTheBar) {
  ZMainFrame frame(Hooks(2, Lines(1)));
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  frame.StartUpdate();
  struct Case {
    WPARAM done;
    LPARAM total;
    int fill;
    const char* text;
  };
  const Case cases[] = {
      {0, 4, 0, "0%"},     {1, 4, 130, "25%"},  {2, 4, 260, "50%"},        {3, 4, 390, "75%"},
      {4, 4, 515, "100%"}, {6, 4, 515, "150%"}, {1, 3, 173, "33%"},        {2, 3, 346, "67%"},
      // Bytes of a package.
      {52428800, 136314880, 200, "38%"},
      // Nothing known: nothing changes.
      {3, 0, 200, "38%"},  {3, static_cast<LPARAM>(-1), 200, "38%"},
  };
  auto* page = driver.Find<update::ZUpDatingPage>("ZUpDatingPage_更新进度页");
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    frame.SendMessage(ZMainFrame::kMsgProgress, c.done, c.total);
    EXPECT_EQ(page->Progress()->Fill()->GetFixedWidth(), c.fill);
    EXPECT_EQ(driver.Find("CLabelUI_进度文本")->GetText(), c.text);
    // Laid out, fill and point stay inside the bar.
    driver.Manager().UpdateLayout();
    RECT bar = page->Progress()->GetPos();
    RECT point = page->Progress()->Point()->GetPos();
    EXPECT_EQ(bar.Width(), 520);
    // A width of 0 is no fixed width: the fill takes the 2 px the rest
    // leaves.
    EXPECT_EQ(point.left - bar.left, c.fill == 0 ? 2 : c.fill);
    EXPECT_LE(point.right, bar.right);
  }
}

TEST_F(UpdateWindowTest, TheButtonsEndTheWindowWithTheirResults) {
  struct Case {
    int result;
    const char* button;
    UINT ends;
  };
  const Case cases[] = {
      {0, "CButtonUI_无需升级", 1}, {1, "CButtonUI_下次再说", 1}, {0, "btnClose", 2}, {2, "btnClose", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ZMainFrame frame(Hooks(c.result));
    ASSERT_TRUE(Open(frame));
    WindowDriver driver(frame);
    EXPECT_EQ(RunModal(frame, [&] { EXPECT_TRUE(driver.Click(c.button)); }), c.ends);
    EXPECT_TRUE(workerStarts_.empty());
  }
}

TEST_F(UpdateWindowTest, TheWorkersEndClosesTheWindowAfterTheFailureBoxWhenTheFlowFailed) {
  struct Case {
    LPARAM outcome;
    std::string workerSays;  // the worker's failure text
    std::string box;         // empty: no box
  };
  const std::string room = "磁盘空间不足，更新需要82.5MB可用空间，现有40.0MB。请清理磁盘后重试。";
  const Case cases[] = {
      {1, "", ""},
      {0, "", "更新失败，请检查网络后重试。"},
      {0, room, room},
      {1, room, ""},  // a flow that did not fail shows nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outcome) + " " + c.workerSays);
    ZMainFrame::Hooks hooks = Hooks(2, Lines(2));
    hooks.failureText = [&] { return c.workerSays; };
    ZMainFrame frame(hooks);
    ASSERT_TRUE(Open(frame));
    frame.StartUpdate();
    std::string boxText;
    UINT result = RunModal(frame, [&] {
      frame.PostMessage(ZMainFrame::kMsgFinished, 2, c.outcome);
      // Runs inside the box's loop when there is one.
      win::PostTask(frame.GetHWND(), [&] {
        if (ZMessageBoxDlg* box = frame.FailureBox()) {
          boxText = box->GetTextControl()->GetText();
          WindowDriver boxDriver(*box);
          EXPECT_TRUE(boxDriver.Click("CButtonUI_确定"));
        }
      });
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(boxText, c.box);
    EXPECT_EQ(frame.FailureBox(), nullptr);
  }
}

TEST_F(UpdateWindowTest, TheWindowDragsByItsPicturesAndIsNeverMaximised) {
  ZMainFrame frame(Hooks(1));
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  RECT window = frame.GetWindowRect();
  auto hit = [&](POINT pt) {
    return frame.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + pt.x, window.top + pt.y));
  };
  EXPECT_EQ(hit({100, 100}), HTCAPTION);                         // the picture
  EXPECT_EQ(hit({280, 380}), HTCAPTION);                         // below the buttons
  EXPECT_EQ(hit(driver.CenterOf("CButtonUI_立即更新")), HTCLIENT);
  EXPECT_EQ(hit(driver.CenterOf("btnClose")), HTCLIENT);
  // The close button floats at the top right corner.
  RECT close = driver.Find("btnClose")->GetPos();
  EXPECT_EQ(close.right, 560 - 8);
  EXPECT_EQ(close.top, 5);
  EXPECT_EQ(close.Width(), 20);

  frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(win::IsZoomed(frame.GetHWND()));
  EXPECT_EQ(frame.GetClientRect().Width(), 560);
}

// Every picture the window names is in the linked archive, drawn at the
// size its control shows it (sprites with their states stacked).
TEST_F(UpdateWindowTest, TheLinkedSkinHoldsEveryPictureAtItsSize) {
  toolkit::ResourceSourcePtr skin = update::OpenSkinArchive();
  ASSERT_NE(skin, nullptr);
  struct Case {
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {
      {"btn_bkg_3.png", 50, 75},     {"cancleBtn.png", 160, 100},   {"close.png", 20, 40},
      {"pgbk.png", 8, 5},            {"pgfog.png", 8, 5},           {"point.png", 5, 5},
      {"shadow_bk1.png", 614, 454},  {"shadow_bk2.png", 614, 514},  {"u1.png", 560, 400},
      {"u2.png", 560, 230},          {"u3.png", 560, 230},
      // The failure box's own pictures.
      {"App/SysButton/btn_bkg_3.png", 50, 100}, {"App/SysButton/main_close.png", 30, 90},
      {"msgbox/icon_error.png", 48, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    ASSERT_TRUE(skin->Read(c.name, &bytes));
    toolkit::ImagePtr image = toolkit::DecodeImageBytes(bytes, std::nullopt);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
    // The shadow reads its picture by path.
    EXPECT_NE(toolkit::DecodeImageFile(update::SkinEntryPath(c.name), std::nullopt), nullptr);
  }
  EXPECT_EQ(update::SkinEntryPath("missing.png"), "");
}

}  // namespace
