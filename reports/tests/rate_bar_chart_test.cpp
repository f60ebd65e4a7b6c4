// The report panels' bar chart: target heights and the animation step as
// plain functions; in an offscreen window the bars grow to their targets
// on the 1-ms timer of the shared table (a manual clock, nothing sleeps)
// and the timer leaves the table when the last one stands; the spacers
// follow the bar row's scroll bar; hovering a bar notifies the sender;
// in the rendered picture each bar's top lies on its value of the y axis,
// with and without the scroll bar.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "reports/rate_bar_chart.h"
#include "testing/tree_paths.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr DWORD kWhite = 0xffffffff;
constexpr DWORD kAxisGrey = 0xffaaaaaa;

TEST(RateBarTargetTest, TruncatesTheRateTimesTheFullBar) {
  struct Case {
    float fraction;
    int target;
  };
  const Case cases[] = {
      {0.0f, 0}, {0.25f, 95}, {1.0f, 381}, {1.0f / 3.0f, 127}, {0.5f, 190},
      {0.0026f, 0},  // 0.99 px
      {0.003f, 1},   // 1.14 px
      {2.0f / 3.0f, 254},
  };
  for (const Case& c : cases) EXPECT_EQ(RateBarTarget(c.fraction), c.target) << c.fraction;
  EXPECT_EQ(RateChartContentWidth(30), 1220);
  EXPECT_EQ(RateChartContentWidth(0), 20);
}

// Every target reaches its height, growing each tick and never past it,
// small targets included (a twentieth of them rounds down to 0).
TEST(GrowRateBarTest, EveryTargetIsReachedWithoutOvershoot) {
  struct Case {
    int target;
    int ticks;
  };
  const Case cases[] = {{1, 1}, {3, 3}, {19, 19}, {20, 20}, {21, 21}, {40, 20}, {95, 24}, {381, 21}};
  for (const Case& c : cases) {
    int height = 0;
    int ticks = 0;
    while (height < c.target && ticks < 1000) {
      const int next = GrowRateBar(height, c.target);
      ASSERT_GT(next, height) << c.target;
      ASSERT_LE(next, c.target) << c.target;
      height = next;
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks) << c.target;
    EXPECT_EQ(GrowRateBar(c.target, c.target), c.target);
  }
}

class RateBarChartTest : public ::testing::Test {
 protected:
  void Open(int width, int height = 540) {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    chart = std::make_unique<RateBarChart>();
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new ZVerticalBox;
      root->SetBkColor(kWhite);
      root->SetInset({20, 10, 20, 10});
      chart->Build(root, "错误率", "_test");
      sender = new CControlUI;
      sender->SetName("sender");
      root->Add(sender);
      return root;
    });
    ASSERT_TRUE(window->CreateSized(width, height));
    driver = std::make_unique<WindowDriver>(*window);
  }

  void TearDown() override {
    // The window's tree goes first; the chart's timer with it.
    driver.reset();
    if (window && window->GetHWND()) window->Close();
    driver.reset();
    window.reset();
    chart.reset();
  }

  // Ticks until the animation ends (bounded).
  int Animate() {
    int ticks = 0;
    while (chart->IsAnimating() && ticks < 500) {
      clock.Advance(kRateBarTimerMs);
      ++ticks;
    }
    return ticks;
  }

  ScopedManualClock clock;
  std::unique_ptr<RateBarChart> chart;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  CControlUI* sender = nullptr;
};

TEST_F(RateBarChartTest, BarsGrowToTheirTargetsAndTheTimerLeavesTheTable) {
  Open(800);
  const float fractions[] = {1.0f, 0.25f, 0.0f, 0.01f, 0.05f};
  for (float f : fractions) chart->AddBar("q", f, "tip");
  ASSERT_TRUE(chart->IsAnimating());
  const UINT_PTR id = chart->GetTimerId();
  ZTimer* entry = nullptr;
  ASSERT_TRUE(ZTimer::FindTimer(id, entry));

  // A chart started while one grows keeps the timer.
  chart->Clear();
  for (float f : fractions) chart->AddBar("q", f, "tip");
  EXPECT_EQ(chart->GetTimerId(), id);

  clock.Advance(kRateBarTimerMs);
  // After one tick: a twentieth of 381 (19), of 95 (4), at least a pixel.
  const std::vector<CRateBarUI*>& bars = chart->GetBars();
  ASSERT_EQ(bars.size(), 5u);
  EXPECT_EQ(bars[0]->GetCurrentHeight(), 19);
  EXPECT_EQ(bars[1]->GetCurrentHeight(), 4);
  EXPECT_EQ(bars[3]->GetCurrentHeight(), 1);

  EXPECT_LE(Animate(), 30);
  EXPECT_FALSE(chart->IsAnimating());
  EXPECT_FALSE(ZTimer::FindTimer(id, entry));
  const int targets[] = {381, 95, 1, 3, 19};
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i]->GetTargetHeight(), targets[i]) << i;
    EXPECT_EQ(bars[i]->GetCurrentHeight(), targets[i]) << i;
    EXPECT_EQ(bars[i]->GetFixedHeight(), targets[i]) << i;
    EXPECT_EQ(bars[i]->GetUserData(), "tip");
  }
  // A rate of 0 shows only its label.
  EXPECT_FALSE(bars[2]->IsVisible());
  EXPECT_TRUE(bars[1]->IsVisible());

  // Emptied, the next chart starts a timer again.
  chart->Clear();
  chart->AddBar("q", 0.5f);
  EXPECT_TRUE(chart->IsAnimating());
  Animate();
  EXPECT_EQ(chart->GetBars()[0]->GetCurrentHeight(), 190);
}

TEST_F(RateBarChartTest, NamesCarryTheSuffixAndTheSpacersFollowTheScrollBar) {
  Open(500);
  for (const char* name : {"ui_horbox_pshowhorlayer_showdetail_test", "ui_con_pconspace_test",
                           "ui_con_pconspace_1_test", "ui_con_pconspace_2_test"})
    EXPECT_NE(driver->Manager().FindControl(name), nullptr) << name;
  EXPECT_EQ(chart->GetCaption()->GetText(), "错误率");

  for (int i = 0; i < 30; ++i) chart->AddBar(std::to_string(i + 1), 0.5f);
  chart->SetScrollRange(300);
  EXPECT_EQ(chart->GetBarRow()->GetScrollRange().cx, 300);
  for (CControlUI* spacer : chart->GetSpacers()) EXPECT_TRUE(spacer->IsVisible());
  // The layout decides in the end: 30 columns do not fit 500 pixels.
  driver->Render();
  EXPECT_TRUE(chart->GetBarRow()->GetHorizontalScrollBar()->IsVisible());
  for (CControlUI* spacer : chart->GetSpacers()) EXPECT_TRUE(spacer->IsVisible());

  chart->Clear();
  chart->AddBar("1", 0.5f);
  chart->SetScrollRange(-200);
  for (CControlUI* spacer : chart->GetSpacers()) EXPECT_FALSE(spacer->IsVisible());
  driver->Render();
  EXPECT_FALSE(chart->GetBarRow()->GetHorizontalScrollBar()->IsVisible());
  for (CControlUI* spacer : chart->GetSpacers()) EXPECT_FALSE(spacer->IsVisible());
}

TEST_F(RateBarChartTest, HoverNotifiesTheSenderWithTheBar) {
  Open(800);
  chart->SetHoverSender(sender);
  CRateBarUI* bar = chart->AddBar("1", 0.5f, "knowledge");
  bar->SetName("bar");
  Animate();
  window->notifications.clear();
  std::vector<WPARAM> bars;
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.pSender == sender) bars.push_back(msg.wParam);
  };
  driver->Hover("bar");
  driver->Pump();
  driver->Leave();
  driver->Pump();
  const std::vector<std::string> expected = {"btn_MOUSEENTER:sender", "btn_MOUSELEAVE:sender"};
  std::vector<std::string> seen;
  for (const std::string& n : window->notifications)
    if (n.rfind("btn_", 0) == 0) seen.push_back(n);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(bars, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(bar), reinterpret_cast<WPARAM>(bar)}));
}

// The picture, read back from the PNG: the row of each y-axis value is the
// grid's tick (the x axis for 0) at the plot's left edge; a bar's top is its
// first painted row over the x axis.
class RateBarChartPictureTest : public RateBarChartTest, public ::testing::WithParamInterface<int> {};

DWORD Pixel(cairo_surface_t* picture, int x, int y) {
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) | 0xff000000;
}

TEST_P(RateBarChartPictureTest, BarTopsLieOnTheirAxisValues) {
  const int columns = GetParam();
  Open(columns > 10 ? 500 : 800);
  const float fractions[] = {1.0f, 0.5f, 0.3f, 0.1f};
  for (int i = 0; i < columns; ++i) chart->AddBar(std::to_string(i + 1), fractions[i % 4]);
  Animate();
  driver->Render();
  const std::string name = "rate_bar_chart_" + std::to_string(columns) + ".png";
  const std::string path = toolkit::testing::ArtifactPath(name);
  ASSERT_TRUE(driver->SavePng(path));
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(picture);
  // Logical points are pixels: the offscreen host renders at scale 1.
  ASSERT_EQ(cairo_image_surface_get_width(picture), columns > 10 ? 500 : 800);

  const RECT row = chart->GetBarRow()->GetPos();
  const bool scrolls = chart->GetBarRow()->GetHorizontalScrollBar()->IsVisible();
  EXPECT_EQ(scrolls, columns > 10);
  // The grid's ticks, top to bottom: 100, 90, ..., 10, then the x axis.
  // Above the scroll bar, whatever its picture holds.
  CScrollBarUI* scroll = chart->GetBarRow()->GetHorizontalScrollBar();
  const int plotBottom = scroll->IsVisible() ? scroll->GetPos().top : row.bottom;
  std::vector<int> ticks;
  for (int y = row.top; y < plotBottom; ++y)
    if (Pixel(picture, row.left, y) == kAxisGrey) ticks.push_back(y);
  ASSERT_EQ(ticks.size(), 11u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 38);
  const auto tickOf = [&](float fraction) { return ticks[10] - static_cast<int>(std::lround(fraction * 10)) * 38; };

  for (int i = 0; i < std::min(columns, 8); ++i) {
    CRateBarUI* bar = chart->GetBars()[i];
    const RECT pos = bar->GetPos();
    const int x = (pos.left + pos.right) / 2;
    // Only white above a bar: the first painted row from the top is its top.
    int top = row.top;
    while (top < ticks[10] && Pixel(picture, x, top) == kWhite) ++top;
    EXPECT_NEAR(top, tickOf(fractions[i % 4]), 1) << "bar " << i;
    // The bar stands on the x axis.
    EXPECT_NE(Pixel(picture, x, ticks[10] - 1), kWhite) << "bar " << i;
  }
  cairo_surface_destroy(picture);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutScrollBar, RateBarChartPictureTest, ::testing::Values(4, 30));

}  // namespace
