// The inspection record and the display hook: nothing is shown without a
// display or with it switched off, and the record shows only when asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vezezevora/common/inspection_context.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/tests/recording_display.h"

namespace {

using marksight_test::RecordingDisplay;

class InspectionTest : public testing::Test {
 protected:
  void SetUp() override {
    recorder_ = std::make_shared<RecordingDisplay>();
    previous_ = InstallInspectionDisplay(recorder_);
  }
  void TearDown() override { InstallInspectionDisplay(previous_); }

  std::shared_ptr<RecordingDisplay> recorder_;
  std::shared_ptr<InspectionDisplay> previous_;
};

TEST(InspectionContext, NeverFilledRecordIsDestroyedQuietly) {
  auto* context = new InspectionContext;
  EXPECT_FALSE(context->display);
  EXPECT_TRUE(context->overlayImage.empty());
  EXPECT_TRUE(context->canvasImage.empty());
  EXPECT_TRUE(context->sourceImage.empty());
  delete context;
}

TEST(InspectionContext, FillFromCopiesOverlayAndZeroesCanvas) {
  cv::Mat examined(40, 60, CV_8UC1, cv::Scalar(90));
  InspectionContext context;
  context.FillFrom(examined);
  ASSERT_EQ(context.overlayImage.size(), examined.size());
  ASSERT_EQ(context.canvasImage.size(), examined.size());
  EXPECT_EQ(cv::countNonZero(context.canvasImage), 0);
  EXPECT_EQ(context.sourceImage.data, examined.data) << "the source is the examined image itself";
  // Drawing on the overlay must not touch the examined image.
  context.overlayImage.setTo(255);
  EXPECT_EQ(examined.at<uint8_t>(0, 0), 90);
}

TEST_F(InspectionTest, RecordShowsOnlyWithItsSwitchOn) {
  InspectionContext context;
  context.FillFrom(cv::Mat(10, 20, CV_8UC1, cv::Scalar(1)));
  context.ShowAndWait("boxes", context.overlayImage);
  EXPECT_TRUE(recorder_->windows.empty());
  EXPECT_EQ(recorder_->keyWaits, 0);

  context.display = true;
  context.ShowAndWait("boxes", context.overlayImage);
  ASSERT_EQ(recorder_->windows, std::vector<std::string>{"boxes"});
  EXPECT_EQ(recorder_->images[0].size(), cv::Size(20, 10));
  EXPECT_EQ(recorder_->keyWaits, 1);
}

TEST_F(InspectionTest, ShorthandsReachTheInstalledDisplay) {
  ShowInspectionImage("Image", cv::Mat(3, 4, CV_8UC1));
  EXPECT_EQ(WaitInspectionKey(), 'q');
  CloseInspectionWindows();
  EXPECT_EQ(recorder_->windows, std::vector<std::string>{"Image"});
  EXPECT_EQ(recorder_->closes, 1);
  EXPECT_EQ(CurrentInspectionDisplay(), recorder_);
}

TEST(InspectionDisplayDefault, WithoutScreenNothingIsShownAndNoKeyIsAwaited) {
  // Would abort the process (no display to connect to) if it tried a window.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("MARKSIGHT_INSPECTION");
  InstallInspectionDisplay(nullptr);
  ShowInspectionImage("Image", cv::Mat(30, 30, CV_8UC1, cv::Scalar(0)));
  EXPECT_EQ(WaitInspectionKey(), -1);
  CloseInspectionWindows();
}

TEST(InspectionDisplayDefault, UnreachableDisplayShowsNothing) {
  // A display name nobody serves: OpenCV's windows would abort here.
  setenv("DISPLAY", ":9999", 1);
  unsetenv("MARKSIGHT_INSPECTION");
  InstallInspectionDisplay(nullptr);
  ShowInspectionImage("Image", cv::Mat(30, 30, CV_8UC1, cv::Scalar(0)));
  EXPECT_EQ(WaitInspectionKey(), -1);
}

}  // namespace
