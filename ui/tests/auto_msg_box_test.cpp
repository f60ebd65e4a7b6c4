// The toast: sized to its text in the font it is drawn with, broken into
// lines where its owner is too narrow for it, centred on its owner, closed
// by its timer after the given time, or the time its text takes to read
// when that is longer, with 1, no task-bar button, and a background that
// cannot be decoded leaves only the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// The white ink of each row of the picture.
std::vector<InkBox> WhiteInkRows(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<InkBox> rows(height);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = row[x];
      // Bright and nearly opaque: text, not the dark background.
      if ((p >> 24) > 200 && ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) {
        rows[y].left = std::min(rows[y].left, x);
        rows[y].right = std::max(rows[y].right, x + 1);
        rows[y].top = y;
        rows[y].bottom = y + 1;
      }
    }
  }
  return rows;
}

InkBox Merged(InkBox a, const InkBox& b) {
  if (b.Empty()) return a;
  a.left = std::min(a.left, b.left);
  a.right = std::max(a.right, b.right);
  a.top = std::min(a.top, b.top);
  a.bottom = std::max(a.bottom, b.bottom);
  return a;
}

InkBox WhiteInk(cairo_surface_t* surface) {
  InkBox box;
  for (const InkBox& row : WhiteInkRows(surface)) box = Merged(box, row);
  return box;
}

// The lines of white text, top to bottom: runs of rows with ink between
// rows without.
std::vector<InkBox> WhiteTextLines(cairo_surface_t* surface) {
  std::vector<InkBox> lines;
  bool inLine = false;
  for (const InkBox& row : WhiteInkRows(surface)) {
    if (!row.Empty() && !inLine) lines.emplace_back();
    if (!row.Empty()) lines.back() = Merged(lines.back(), row);
    inLine = !row.Empty();
  }
  return lines;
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

// On a wide owner every text keeps one line; on the sign-in window's width
// the offline refusals break into lines that stay within the owner, short
// notices as they were.
TEST_F(ToastTest, TheWindowIsTheTextOutlinePlusFortyByTwentyWithinItsOwnersWidth) {
  struct Case {
    int ownerWidth;
    std::string text;
    bool broken;
  };
  const Case cases[] = {
      {800, "导出Excel成功", false},
      {800, "保存成功", false},
      {800, "作业已发布，学生将在作业列表中看到这份作业和它的全部题目", false},
      {320, "密码不能为空！", false},
      {320, "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。", true},
      {320, "此账号在U盘上没有可用的登录记录，请在电脑上联网登录一次，再拷贝到U盘。", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ownerWidth) + " " + c.text);
    owner_.ResizeClient(c.ownerWidth, 560);
    const RECT owner = owner_.GetWindowRect();
    ScopedManualClock clock;
    CAutoMsgBox toast;
    Show(toast, c.text, 1000, [&](CAutoMsgBox& shown) {
      SIZE oneLine = CAutoMsgBox::MeasureText(shown.GetPaintManager(), c.text, 4);
      RECT rc = shown.GetWindowRect();
      std::vector<InkBox> lines = WhiteTextLines(shown.GetPicture());
      if (c.broken) {
        EXPECT_LT(rc.Width(), oneLine.cx + 40);
        EXPECT_GE(lines.size(), 2u);
        // About even: no line is left with a character or two.
        int widest = 0;
        for (const InkBox& line : lines) widest = std::max(widest, line.right - line.left);
        for (const InkBox& line : lines) EXPECT_GT(2 * (line.right - line.left), widest);
      } else {
        EXPECT_EQ(rc.Width(), oneLine.cx + 40);
        EXPECT_EQ(rc.Height(), oneLine.cy + 20);
        EXPECT_EQ(lines.size(), 1u);
      }
      // Measured at the font it is drawn with: wider than at 14 pixels.
      EXPECT_GT(oneLine.cx, CAutoMsgBox::MeasureText(shown.GetPaintManager(), c.text, 3).cx);
      // Centred on the owner, within its width less the margins.
      EXPECT_NEAR(rc.left + rc.Width() / 2, owner.left + owner.Width() / 2, 1);
      EXPECT_NEAR(rc.top + rc.Height() / 2, owner.top + owner.Height() / 2, 1);
      EXPECT_GE(rc.left, owner.left + CAutoMsgBox::kOwnerMarginX);
      EXPECT_LE(rc.right, owner.right - CAutoMsgBox::kOwnerMarginX);
      // The drawn text keeps its margins: nothing overflows.
      InkBox drawn = WhiteInk(shown.GetPicture());
      EXPECT_FALSE(drawn.Empty());
      EXPECT_GE(drawn.left, 17);
      EXPECT_LE(drawn.right, rc.Width() - 17);
      EXPECT_GE(drawn.top, 7);
      EXPECT_LE(drawn.bottom, rc.Height() - 7);
      EXPECT_NEAR(drawn.left, rc.Width() - drawn.right, 2);
      shown.Close(1);
    });
  }
}

// Whatever time a caller asks, a text stays until it can be read: short
// notices keep the time asked, a long one asked for a second stays its
// reading time.
TEST_F(ToastTest, ItClosesItselfAfterTheGivenTimeOrItsReadingTimeAndAnswersOne) {
  const std::string longText = "此账号在U盘上没有可用的登录记录，请在电脑上联网登录一次，再拷贝到U盘。";
  struct Case {
    std::string text;
    UINT askedMs;
    UINT closesAfterMs;
  };
  const Case cases[] = {
      {"导出Excel成功", 1000, 1000},
      {"导出Excel成功", 1500, 1500},
      {longText, 1000, CAutoMsgBox::ReadingMs(longText)},
      {longText, CAutoMsgBox::kLongestMs + 1000, CAutoMsgBox::kLongestMs + 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " asked " + std::to_string(c.askedMs));
    ScopedManualClock clock;
    CAutoMsgBox toast;
    bool openBeforeTime = false;
    bool closedOnTime = false;
    UINT result = Show(toast, c.text, c.askedMs, [&](CAutoMsgBox& shown) {
      clock.Clock().Advance(c.closesAfterMs - 1);
      win::PumpMessages();
      openBeforeTime = shown.GetHWND() != nullptr && win::IsWindowVisible(shown.GetHWND());
      clock.Clock().Advance(1);
      win::PumpMessages();
      closedOnTime = shown.GetHWND() == nullptr;
      if (!closedOnTime) shown.Close(0);  // the test fails instead of waiting for ever
    });
    EXPECT_TRUE(openBeforeTime);
    EXPECT_TRUE(closedOnTime);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(toast.GetHWND(), nullptr);
  }
  EXPECT_GT(CAutoMsgBox::ReadingMs(longText), 3000u) << "the long text is one a teacher cannot read in a second";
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
// three bytes), a Latin word as one; long instructions stay longer, up to
// the longest time.
TEST(ToastReadingTime, GrowsWithTheCharactersBetweenTheShortestAndTheLongest) {
  const std::string refusal = "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。";
  EXPECT_EQ(CAutoMsgBox::ReadingMs(""), CAutoMsgBox::kShortestMs);
  EXPECT_EQ(CAutoMsgBox::ReadingMs("保存成功"), CAutoMsgBox::kShortestMs);
  EXPECT_EQ(CAutoMsgBox::ReadingMs("密码不能为空！"), CAutoMsgBox::kShortestMs);
  EXPECT_EQ(CAutoMsgBox::ReadingMs("导出Excel成功"), CAutoMsgBox::kShortestMs);
  EXPECT_EQ(CAutoMsgBox::ReadingMs("请把Excel文件拷贝到U盘后再打开"), CAutoMsgBox::ReadingMs("请把表文件拷贝到U盘后再打开"));
  EXPECT_EQ(CAutoMsgBox::ReadingMs("Unit 3 score 86 saved to the class list"), 9 * CAutoMsgBox::kMsPerCharacter);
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
