// The toast: sized to its text in the font it is drawn with, centred on its
// owner, closed by its timer after the given time with 1, no task-bar
// button, a background that cannot be decoded leaves only the text, and
// the time a text takes to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"

namespace {

using toolkit::testing::MatchesGolden;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Where the picture's opaque white text lies, in device pixels.
struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

InkBox WhiteInk(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  InkBox box;
  int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = row[x];
      // Bright and nearly opaque: text, not the dark background.
      if ((p >> 24) > 200 && ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
  }
  return box;
}

class ToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ASSERT_TRUE(owner_.CreateSized(800, 600));
    owner_.ShowWindow(true, true);
  }

  UINT Show(CAutoMsgBox& toast, const std::string& text, UINT ms, const std::function<void(CAutoMsgBox&)>& inside) {
    win::PostTask(owner_.GetHWND(), [&toast, inside] { inside(toast); });
    return toast.ShowMessage(text, owner_.GetHWND(), ms);
  }

  TestWindow owner_{[](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner"};
};

TEST_F(ToastTest, TheWindowIsTheTextOutlineInTheDrawingFontPlusFortyByTwenty) {
  for (std::string text : {"导出Excel成功", "保存成功", "作业已发布，学生将在作业列表中看到这份作业和它的全部题目"}) {
    SCOPED_TRACE(text);
    ScopedManualClock clock;
    CAutoMsgBox toast;
    Show(toast, text, 1000, [&](CAutoMsgBox& shown) {
      SIZE ink = CAutoMsgBox::MeasureText(shown.GetPaintManager(), text, 4);
      RECT rc = shown.GetWindowRect();
      EXPECT_EQ(rc.Width(), ink.cx + 40);
      EXPECT_EQ(rc.Height(), ink.cy + 20);
      // Measured at the font it is drawn with: wider than at 14 pixels.
      EXPECT_GT(ink.cx, CAutoMsgBox::MeasureText(shown.GetPaintManager(), text, 3).cx);
      // Centred on the owner.
      EXPECT_NEAR(rc.left + rc.Width() / 2, 400, 1);
      EXPECT_NEAR(rc.top + rc.Height() / 2, 300, 1);
      // The drawn text keeps its margins: nothing overflows.
      InkBox drawn = WhiteInk(shown.GetPicture());
      ASSERT_FALSE(drawn.Empty());
      EXPECT_GE(drawn.left, 17);
      EXPECT_LE(drawn.right, rc.Width() - 17);
      EXPECT_GE(drawn.top, 7);
      EXPECT_LE(drawn.bottom, rc.Height() - 7);
      EXPECT_NEAR(drawn.left, rc.Width() - drawn.right, 2);
      shown.Close(1);
    });
  }
}

TEST_F(ToastTest, ItClosesItselfAfterTheGivenTimeAndAnswersOne) {
  for (UINT ms : {1000u, 1500u}) {
    SCOPED_TRACE(ms);
    ScopedManualClock clock;
    CAutoMsgBox toast;
    bool openBeforeTime = false;
    UINT result = Show(toast, "导出Excel成功", ms, [&](CAutoMsgBox& shown) {
      clock.Clock().Advance(ms - 1);
      win::PumpMessages();
      openBeforeTime = shown.GetHWND() != nullptr && win::IsWindowVisible(shown.GetHWND());
      clock.Clock().Advance(1);
    });
    EXPECT_TRUE(openBeforeTime);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(toast.GetHWND(), nullptr);
  }
}

TEST_F(ToastTest, ItHasNoTaskBarButtonAndDrawsWithAlpha) {
  ScopedManualClock clock;
  CAutoMsgBox toast;
  Show(toast, "保存成功", 1000, [](CAutoMsgBox& shown) {
    DWORD ex = shown.GetWindowExStyle();
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    WindowDriver driver(shown);
    // Rounded corners of the background leave the very corner transparent.
    EXPECT_EQ(driver.PixelAt({0, 0}) >> 24, 0u);
    EXPECT_GT(driver.PixelAt({3, shown.GetWindowRect().Height() / 2}) >> 24, 180u);
    shown.Close(1);
  });
}

TEST_F(ToastTest, ABackgroundThatCannotBeDecodedLeavesOnlyTheText) {
  std::string folder = testenv::MakeTempDir() + "/";
  std::filesystem::create_directories(folder + "homework");
  testenv::WriteFile(folder + "homework/msgbox_tip.png", "GIF89a but not really");
  CPaintManagerUI::SetResourcePath(folder);
  ScopedManualClock clock;
  CAutoMsgBox toast;
  Show(toast, "导出Excel成功", 1000, [](CAutoMsgBox& shown) {
    cairo_surface_t* picture = shown.GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(WhiteInk(picture).Empty());
    WindowDriver driver(shown);
    RECT rc = shown.GetWindowRect();
    EXPECT_EQ(driver.PixelAt({2, rc.Height() / 2}), 0u);
    EXPECT_EQ(driver.PixelAt({rc.Width() / 2, 1}), 0u);
    shown.Close(1);
  });
}

// Short notices keep their second, counted in characters (a Chinese one is
// three bytes); long instructions stay longer, up to the longest time.
TEST(ToastReadingTime, GrowsWithTheCharactersBetweenTheShortestAndTheLongest) {
  const std::string refusal = "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。";
  EXPECT_EQ(CAutoMsgBox::ReadingMs(""), CAutoMsgBox::kShortestMs);
  EXPECT_EQ(CAutoMsgBox::ReadingMs("保存成功"), CAutoMsgBox::kShortestMs);
  EXPECT_EQ(CAutoMsgBox::ReadingMs("密码不能为空！"), CAutoMsgBox::kShortestMs);
  EXPECT_GT(CAutoMsgBox::ReadingMs(refusal), 3000u);
  EXPECT_GT(CAutoMsgBox::ReadingMs(refusal + "再拷贝到U盘。"), CAutoMsgBox::ReadingMs(refusal));
  EXPECT_EQ(CAutoMsgBox::ReadingMs(refusal + refusal + refusal), CAutoMsgBox::kLongestMs);
}

// At 100 % and at 200 %: the text is drawn at the device scale, sharp.
TEST(ToastPicture, LooksLikeTheReference) {
  const std::pair<double, std::string> cases[] = {{1.0, testenv::SourcePath(UI_GOLDEN_DIR "/toast.png")},
                                                  {2.0, testenv::SourcePath(UI_GOLDEN_DIR "/toast_2x.png")}};
  for (const auto& [scale, golden] : cases) {
    SCOPED_TRACE(scale);
    OffscreenHost::SetScreen({0, 0, 1920, 1040}, scale);
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ScopedManualClock clock;
    TestWindow owner([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner");
    ASSERT_TRUE(owner.CreateSized(800, 600));
    owner.ShowWindow(true, true);
    CAutoMsgBox toast;
    win::PostTask(owner.GetHWND(), [&toast, golden = std::string(golden)] {
      WindowDriver driver(toast);
      EXPECT_TRUE(MatchesGolden(driver.Render(), golden, {24, 40}));
      toast.Close(1);
    });
    toast.ShowMessage("导出Excel成功", owner.GetHWND(), 1000);
  }
  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
}

}  // namespace
