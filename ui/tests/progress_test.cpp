// The progress bar: the bar's width as a table, then the control's value,
// range and bar placement alone, and its picture in an offscreen window.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_progress.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

TEST(ProgressBarWidth, IsTheValuesShareOfTheWidth) {
  struct Case {
    int width;
    std::uint32_t value;
    std::uint32_t range;
    int bar;
  };
  const Case cases[] = {{200, 50, 100, 100},  {200, 0, 100, 0},      {200, 100, 100, 200},
                        {200, 150, 100, 200}, {3, 1, 2, 1},          {200, 35, 100, 70},
                        {99, 1, 3, 33},       {200, 7, 0, 200},      {0, 50, 100, 0},
                        {-5, 50, 100, 0},     {1000, 4000000000u, 4000000000u, 1000},
                        {1000, 3000000000u, 4000000000u, 750}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.value << " / " << c.range);
    EXPECT_EQ(ProgressBarWidth(c.width, c.value, c.range), c.bar);
  }
}

TEST(ZProgress, StartsEmptyWithTheTrackUnderAFloatingGreenBar) {
  ZProgress progress;
  EXPECT_EQ(progress.GetClass(), "ZProgress");
  EXPECT_EQ(progress.GetInterface("ZProgress"), &progress);
  EXPECT_NE(progress.GetInterface("HorizontalLayout"), nullptr);
  EXPECT_EQ(progress.GetRange(), 10000u);
  EXPECT_EQ(progress.GetValue(), 0u);
  ASSERT_EQ(progress.GetCount(), 2);
  EXPECT_EQ(progress.GetItemAt(0), progress.GetTrack()) << "the track first, so the bar paints over it";
  EXPECT_EQ(progress.GetItemAt(1), progress.GetBar());
  EXPECT_TRUE(progress.GetBar()->IsFloat());
  EXPECT_EQ(progress.GetBar()->GetBkColor(), 0xff00ff00u);
}

TEST(ZProgress, ValueRangeAndBar) {
  ZProgress progress;
  progress.SetRange(100);
  progress.SetPos({10, 5, 210, 20});
  EXPECT_EQ(progress.GetTrack()->GetPos(), (RECT{10, 5, 210, 20}));
  EXPECT_EQ(progress.GetBar()->GetPos().Width(), 0);

  progress.SetValue(50);
  EXPECT_EQ(progress.GetBar()->GetPos(), (RECT{10, 5, 110, 20})) << "half the width";
  progress.SetValue(150);
  EXPECT_EQ(progress.GetValue(), 100u) << "kept within the range";
  EXPECT_EQ(progress.GetBar()->GetPos(), (RECT{10, 5, 210, 20}));

  // A new range is stored as it is; the bar follows at the next change of
  // value, and setting the same value again is no change.
  progress.SetValue(50);
  progress.SetRange(200);
  progress.SetValue(50);
  EXPECT_EQ(progress.GetBar()->GetPos().Width(), 100);
  progress.SetValue(60);
  EXPECT_EQ(progress.GetBar()->GetPos().Width(), 60);

  // ... or at the next layout, which also brings the value into a smaller
  // range.
  progress.SetRange(40);
  progress.SetPos({0, 0, 100, 15});
  EXPECT_EQ(progress.GetValue(), 40u);
  EXPECT_EQ(progress.GetBar()->GetPos(), (RECT{0, 0, 100, 15}));
  progress.SetRange(0);
  EXPECT_EQ(progress.GetRange(), 1u);
}

TEST(ZProgress, TheBarPaintsItsShareOfTheTrack) {
  ZProgress* progress = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    auto* root = new ZVerticalBox;
    root->SetBkColor(0xffffffff);
    root->SetInset({10, 10, 10, 10});
    progress = new ZProgress;
    progress->SetFixedHeight(15);
    progress->GetTrack()->SetBkColor(0xffeff0f1);
    progress->SetRange(100);
    root->Add(progress);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(220, 40));
  WindowDriver driver(window);
  driver.Render();
  progress->SetValue(35);  // 200 x 35 / 100 = 70 pixels from x 10
  EXPECT_EQ(driver.PixelAt({10, 17}), 0xff00ff00u);
  EXPECT_EQ(driver.PixelAt({79, 17}, false), 0xff00ff00u);
  EXPECT_EQ(driver.PixelAt({80, 17}, false), 0xffeff0f1u);
  EXPECT_EQ(driver.PixelAt({209, 24}, false), 0xffeff0f1u);
  EXPECT_EQ(driver.PixelAt({80, 5}, false), 0xffffffffu);
}

}  // namespace
