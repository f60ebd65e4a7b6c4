// The message box: the flag table (icon and cancel button), the answers of
// its buttons, closing by itself after the given time, and its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/message_box.h"

namespace {

using toolkit::testing::MatchesGolden;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Skin image folder; the icon checks expect full paths under it.
const std::string kImages = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/");

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(kImages);
    // An 800 x 600 owner; the box is centred in it, which the window-rect check relies on.
    ASSERT_TRUE(owner_.CreateSized(800, 600));
    owner_.ShowWindow(true, true);
  }

  // Runs the box; `inside` runs within its modal loop, once it is up.
  UINT Show(ZMessageBoxDlg& box, UINT flags, const std::function<void(ZMessageBoxDlg&)>& inside,
            bool autoClose = false, UINT ms = 0) {
    // Posted before ShowMessage, which blocks in its modal loop; the box is captured by reference,
    // which holds because ShowMessage returns only after the box has closed.
    win::PostTask(owner_.GetHWND(), [&box, inside] { inside(box); });
    return box.ShowMessage(owner_.GetHWND(), "提示", "确定要删除这份作业吗？", flags, autoClose, ms);
  }

  TestWindow owner_{[](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner"};
};

struct FlagCase {
  UINT flags;
  // Besides the icon path, the expected value of IconForFlags, which returns the empty string when
  // there is no icon.
  const char* icon;  // empty: no icon row
  bool cancel;
};

TEST_F(MessageBoxTest, TheFlagsChooseTheIconAndTheCancelButton) {
  const FlagCase cases[] = {
      {9, "msgbox/icon_waring.png", false},   {10, "msgbox/icon_waring.png", true},
      {6, "msgbox/icon_unkonw..png", true},   {16, "msgbox/icon_error.png", false},
      {0x22, "msgbox/icon_right.png", true},  {0x0C, "msgbox/icon_unkonw..png", false},
      {0x30, "msgbox/icon_error.png", false}, {0, "", false},
      {1, "", false},                          {3, "", true},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(ZMessageBoxDlg::IconForFlags(c.flags), c.icon);
    ZMessageBoxDlg box;
    Show(box, c.flags, [&](ZMessageBoxDlg& shown) {
      WindowDriver driver(shown);
      bool hasIcon = *c.icon != '\0';
      EXPECT_EQ(driver.Find("ui_ctrl_hlayout_messagebox_icon")->IsVisible(), hasIcon);
      if (hasIcon) {
        EXPECT_EQ(shown.GetIconControl()->GetBkImage(), kImages + c.icon);
      }
      EXPECT_EQ(driver.Find("ui_ctrl_hlayout_messagebox_cancelhbox")->IsVisible(), c.cancel);
      EXPECT_EQ(driver.Find("CButtonUI_取消")->IsVisible(), c.cancel);
      // The OK button stays centred, alone or beside the cancel button.
      driver.Manager().UpdateLayout();
      RECT ok = driver.Find("CButtonUI_确定")->GetPos();
      int right = c.cancel ? driver.Find("CButtonUI_取消")->GetPos().right : ok.right;
      // The OK button, alone or with cancel, stays centred in the 300-wide box: its left edge
      // equals the gap right of the group, e.g. an OK spanning 110–190 gives 300 - 190 = 110.
      EXPECT_NEAR(ok.left, 300 - right, 1);
      // Without the icon row the text takes its height.
      RECT text = driver.Find("ui_ctrl_label_messagebox_context")->GetPos();
      // Without the icon row the text takes its 48 pixels as well, so its height is 155 instead of
      // 107; the width of 220 matches the wrap width tested below.
      EXPECT_EQ(text.Height(), hasIcon ? 107 : 155);
      EXPECT_EQ(text.Width(), 220);
      // Close(1) ends the modal loop so the next case can run.
      shown.Close(1);
    });
  }
}

TEST_F(MessageBoxTest, ButtonsAnswerOneForOkAndTwoForCancelAndClose) {
  const std::pair<const char*, UINT> cases[] = {{"CButtonUI_确定", 1}, {"CButtonUI_取消", 2}, {"btnClose", 2}};
  for (const auto& [button, result] : cases) {
    SCOPED_TRACE(button);
    ZMessageBoxDlg box;
    EXPECT_EQ(Show(box, 10, [name = std::string(button)](ZMessageBoxDlg& shown) {
                WindowDriver driver(shown);
                EXPECT_TRUE(driver.Click(name));
              }),
              result);
    EXPECT_EQ(box.GetHWND(), nullptr);
    // The owner is disabled while the box is modal and must be enabled again after each way of
    // closing.
    EXPECT_TRUE(owner_.IsWindowEnabled());
  }
}

TEST_F(MessageBoxTest, AClickElsewhereDoesNotCloseAndTheTextIsReadOnly) {
  ZMessageBoxDlg box;
  EXPECT_EQ(Show(box, 9,
                 [](ZMessageBoxDlg& shown) {
                   WindowDriver driver(shown);
                   driver.Click("ui_ctrl_label_messagebox_context");
                   driver.Pump();
                   EXPECT_NE(shown.GetHWND(), nullptr);
                   EXPECT_FALSE(shown.GetTextControl()->IsEnabled());
                   EXPECT_EQ(shown.GetTextControl()->GetText(), "确定要删除这份作业吗？");
                   // The box sits in the middle of its owner.
                   EXPECT_EQ(shown.GetWindowRect(), (RECT{250, 175, 550, 425}));
                   EXPECT_TRUE(driver.Click("CButtonUI_确定"));
                 }),
            1u);
}

TEST_F(MessageBoxTest, ALongMessageWrapsBetweenTheMarginsCentred) {
  ZMessageBoxDlg box;
  win::PostTask(owner_.GetHWND(), [&box] {
    CRichEditUI* text = dynamic_cast<CRichEditUI*>(box.GetTextControl());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetWinStyle() & (ES_CENTER | ES_MULTILINE), ES_CENTER | ES_MULTILINE);
    EXPECT_EQ(text->GetTextAlign(), DT_CENTER);
    SIZE oneLine = text->GetNaturalSize(0);
    SIZE wrapped = text->GetNaturalSize(220);
    EXPECT_LE(wrapped.cx, 220);
    EXPECT_GE(wrapped.cy, 2 * oneLine.cy);
    box.Close(1);
  });
  // Flags 10 give a warning box with a cancel button; the posted task closes it with 1.
  box.ShowMessage(owner_.GetHWND(), "提示", "本次作业还有十二位学生没有提交，现在结束作业后他们将无法再提交，确定要结束吗？", 10);
}

TEST_F(MessageBoxTest, WithAutoCloseTheBoxClosesItselfWithTwoWhenTheTimeIsUp) {
  // A manual clock, so the 1500 ms pass only when the test advances the clock and no real time is
  // spent waiting.
  ScopedManualClock clock;
  ZMessageBoxDlg box;
  bool openBeforeTime = false;
  UINT result = Show(
      box, 9,
      [&](ZMessageBoxDlg& shown) {
        // At 1499 ms the box must still be open and visible; one more millisecond reaches 1500 and
        // closes it with 2.
        clock.Clock().Advance(1499);
        win::PumpMessages();
        openBeforeTime = shown.GetHWND() != nullptr && win::IsWindowVisible(shown.GetHWND());
        clock.Clock().Advance(1);
      },
      true, 1500);
  EXPECT_TRUE(openBeforeTime);
  EXPECT_EQ(result, 2u);
}

TEST_F(MessageBoxTest, PicturesThatCannotBeDecodedPaintNothingAndTheBoxStillAnswers) {
  std::string folder = testenv::MakeTempDir() + "/";
  for (const char* file : {"msgbox/icon_waring.png", "msgbox/msgbox_shadow.png", "App/SysButton/btn_bkg_3.png"}) {
    std::filesystem::create_directories(std::filesystem::path(folder + file).parent_path());
    // Each file holds only the PNG signature followed by text, so it cannot be decoded as an
    // image.
    testenv::WriteFile(folder + file, std::string("\x89PNG\r\n\x1a\n", 8) + "truncated");
  }
  CPaintManagerUI::SetResourcePath(folder);
  ZMessageBoxDlg box;
  EXPECT_EQ(Show(box, 9,
                 [](ZMessageBoxDlg& shown) {
                   WindowDriver driver(shown);
                   POINT icon = {150, 35 + 24};
                   // The icon spot and a point 30 px left of the OK button's centre stay white,
                   // because the pictures that cannot be decoded paint nothing.
                   EXPECT_EQ(driver.PixelAt(icon), 0xFFFFFFFFu);
                   POINT ok = driver.CenterOf("CButtonUI_确定");
                   EXPECT_EQ(driver.PixelAt({ok.x - 30, ok.y}), 0xFFFFFFFFu);
                   EXPECT_TRUE(driver.Click("CButtonUI_确定"));
                 }),
            1u);
}

TEST_F(MessageBoxTest, TheBoxCarriesTheImageShadowEighteenPixelsWide) {
  ZMessageBoxDlg box;
  Show(box, 9, [](ZMessageBoxDlg& shown) {
    HWND shadow = shown.GetShadow().GetShadowHwnd();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(win::IsWindowVisible(shadow));
    RECT rc = CWindowWnd::FromHandle(shadow)->GetWindowRect();
    // 336 = 300 + 2 × 18 and 286 = 250 + 2 × 18: the shadow reaches 18 pixels past each edge of
    // the box.
    EXPECT_EQ(rc.Width(), 336);
    EXPECT_EQ(rc.Height(), 286);
    shown.Close(2);
  });
}

// At 100 % and at 200 % (the @2x skin), with the cancel button hot.
TEST(MessageBoxPicture, LooksLikeTheReferenceWithChineseText) {
  const std::pair<double, std::string> cases[] = {
      {1.0, testenv::SourcePath(UI_GOLDEN_DIR "/message_box_warning.png")},
      {2.0, testenv::SourcePath(UI_GOLDEN_DIR "/message_box_warning_2x.png")}};
  for (const auto& [scale, golden] : cases) {
    SCOPED_TRACE(scale);
    // Each case sets its screen scale before the box and owner are built; after the loop the scale
    // goes back to 1.0 for later tests.
    OffscreenHost::SetScreen({0, 0, 1920, 1040}, scale);
    CPaintManagerUI::SetResourcePath(kImages);
    ZMessageBoxDlg box;
    TestWindow owner([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner");
    ASSERT_TRUE(owner.CreateSized(800, 600));
    owner.ShowWindow(true, true);
    // The golden path is copied into the task, so it does not depend on the loop's binding.
    win::PostTask(owner.GetHWND(), [&box, golden = std::string(golden)] {
      WindowDriver driver(box);
      driver.Hover("CButtonUI_取消");
      EXPECT_TRUE(MatchesGolden(driver.Render(), golden, {24, 60}));
      box.Close(2);
    });
    box.ShowMessage(owner.GetHWND(), "提示", "确定要删除这份作业吗？", 10);
  }
  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
}

}  // namespace
