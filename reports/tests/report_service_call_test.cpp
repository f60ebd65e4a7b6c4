// A report's service call: the waiting animation covers the view only once
// the call has taken 300 ms, and goes with the call.
#include "reports/report_service_call.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/toolkit/testing/window_driver.h"
#include "testing/tree_paths.h"
#include "ui/loading_page.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Checks that a report call's loading page stays hidden until the manual clock reaches 300 ms,
// then covers the view, and stops when the cover is destroyed. Each test builds a 400 x 300 window
// with a 40-high spacer above the view, so the view does not sit at the window's origin.
class ReportServiceCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    window_ = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new ZVerticalBox;
      AddFixedHeightSpace(root, 40);
      view_ = new ZVerticalBox;
      root->Add(view_);
      return root;
    });
    ASSERT_TRUE(window_->CreateSized(400, 300));
    driver_ = std::make_unique<WindowDriver>(*window_);
    driver_->Render();
  }

  ScopedManualClock clock_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver_;
  ZVerticalBox* view_ = nullptr;
};

TEST_F(ReportServiceCallTest, TheCoverComesAfterThreeHundredMillisecondsOverTheViewAndGoesWithTheCall) {
  std::optional<ReportLoadingCover> cover(view_);
  // One millisecond short of the 300 ms delay, so the page must still be hidden.
  clock_.Advance(299);
  ZLoadingPage* page = ReportLoadingCover::LoadingPageOf(view_);
  EXPECT_FALSE(page->IsVisible()) << "a quick answer shows no animation";
  clock_.Advance(1);
  EXPECT_TRUE(page->IsVisible());
  EXPECT_TRUE(page->IsRunning());
  // Because of the spacer, an equal position shows the page lies over the view rather than at the
  // window's origin.
  EXPECT_EQ(page->GetPos(), view_->GetPos());
  EXPECT_EQ(ReportLoadingCover::LoadingPageOf(view_), page) << "one page a view, made once";
  // Destroying the cover ends the call, so the page must hide and stop at once.
  cover.reset();
  EXPECT_FALSE(page->IsVisible());
  EXPECT_FALSE(page->IsRunning());
  // Far past 300 ms, a timer left running would show the page again.
  clock_.Advance(1000);
  EXPECT_FALSE(page->IsVisible()) << "no timer outlives the call";
}

TEST_F(ReportServiceCallTest, TheCallsResultComesBack) {
  // The lambda returns at once, well under the delay, so its value passes through and the page
  // never shows.
  EXPECT_EQ(RunReportCall(view_, [] { return 42; }), 42);
  EXPECT_FALSE(ReportLoadingCover::LoadingPageOf(view_)->IsVisible());
}

}  // namespace
