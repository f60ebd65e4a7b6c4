// The built-in sheet layouts and the resize to the working card size.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "vezezevora/layout/sheet_layout.h"

namespace {

// Builds points row by row, with each x of columns for every y of rows, so the order is row-major.
// For example, Grid({21, 234, 450}, {318, 427, 538, 648}) gives (21, 318), (234, 318), (450, 318),
// (21, 427) and so on, 12 points in all.
std::vector<cv::Point> Grid(std::initializer_list<int> columns, std::initializer_list<int> rows) {
  std::vector<cv::Point> points;
  for (int y : rows) {
    for (int x : columns) points.emplace_back(x, y);
  }
  return points;
}

TEST(SheetLayout, Card680x800) {
  SheetLayout layout;
  ASSERT_EQ(InitSheetLayout680x800(layout), 0);
  EXPECT_EQ(layout.width, 680);
  EXPECT_EQ(layout.height, 800);
  // blockRect, boxSize and blockOrigins are checked as exact pixel values, so any change to the
  // built-in 680 x 800 numbers shows up here.
  EXPECT_EQ(layout.blockRect, cv::Rect(39, 25, 212, 110));
  EXPECT_EQ(layout.boxSize, cv::Size(21, 8));
  EXPECT_EQ(layout.blockOrigins, Grid({21, 234, 450}, {318, 427, 538, 648}));
  EXPECT_EQ(layout.blockOrigins.front(), cv::Point(21, 318));
  EXPECT_EQ(layout.blockOrigins.back(), cv::Point(450, 648));
  EXPECT_EQ(layout.optionCount, 4);
  EXPECT_EQ(layout.questionCount, 5);
  // 290 + 450 reaches x 740, past the 680-pixel width; the clipping test below covers how that
  // region is cut.
  EXPECT_EQ(layout.answerCodeRect, cv::Rect(290, 43, 450, 250));
  // A zero-size corner window in this layout, unlike the 640 x 945 one.
  EXPECT_EQ(layout.cornerWindowRect, cv::Rect(0, 0, 0, 0));
}

TEST(SheetLayout, Card640x945) {
  SheetLayout layout;
  ASSERT_EQ(InitSheetLayout640x945(layout), 0);
  EXPECT_EQ(layout.width, 640);
  EXPECT_EQ(layout.height, 945);
  EXPECT_EQ(layout.blockRect, cv::Rect(39, 25, 153, 130));
  // Four columns by four rows, 16 origins, where the 680 x 800 layout has three by four.
  EXPECT_EQ(layout.blockOrigins, Grid({15, 168, 321, 474}, {375, 505, 635, 765}));
  EXPECT_EQ(layout.answerCodeRect, cv::Rect(290, 43, 420, 250));
  EXPECT_EQ(layout.cornerWindowRect, cv::Rect(0, 10, 110, 110));
}

TEST(SheetLayout, CopyOwnsItsOrigins) {
  SheetLayout layout;
  InitSheetLayout680x800(layout);
  SheetLayout copy = layout;
  // Writing through the copy must leave the original's first origin at (21, 318), so the copy
  // holds its own vector of 12 origins.
  copy.blockOrigins[0] = cv::Point(-1, -1);
  EXPECT_EQ(layout.blockOrigins[0], cv::Point(21, 318));
  EXPECT_EQ(copy.blockOrigins.size(), 12u);
}

TEST(SheetLayout, AnswerCodeRegionIsClippedAtTheRightEdge) {
  SheetLayout layout;
  InitSheetLayout680x800(layout);
  // Intersecting with the card rectangle cuts the width from 450 to 680 - 290 = 390, and leaves x,
  // y and height as they were.
  cv::Rect clipped = layout.answerCodeRect & cv::Rect(0, 0, layout.width, layout.height);
  EXPECT_EQ(clipped, cv::Rect(290, 43, 390, 250));
}

TEST(ResizeCardTo680x800, AnySizeGivesTheWorkingCard) {
  // The sizes include one-pixel images, extreme aspect ratios and a near-swap of the working size.
  // Each must still give a single-channel 680 x 800 card.
  const cv::Size sizes[] = {{680, 800}, {2480, 3508}, {1, 1}, {3000, 1}, {1, 3000}, {799, 681}};
  for (const cv::Size& size : sizes) {
    cv::Mat image(size, CV_8UC1, cv::Scalar(77));
    cv::Mat before = image.clone();
    cv::Mat card = ResizeCardTo680x800(image);
    ASSERT_EQ(card.size(), cv::Size(680, 800)) << size;
    ASSERT_EQ(card.type(), CV_8UC1);
    // The value 77 must survive the resize everywhere, and the source image must be left as it
    // was.
    EXPECT_EQ(cv::countNonZero(card != 77), 0) << "a flat image stays flat, " << size;
    EXPECT_EQ(cv::countNonZero(image != before), 0);
  }
}

TEST(ResizeCardTo680x800, AreaInterpolationAveragesBlocks) {
  // 1360 x 1600 in 2 x 2 blocks of 0 and 100: each output pixel is a mean.
  cv::Mat image(1600, 1360, CV_8UC1, cv::Scalar(0));
  for (int y = 0; y < image.rows; ++y) {
    // Every even column is 100 and every odd one 0. Halving both axes puts two 100s and two 0s
    // under each output pixel, which gives 50.
    for (int x = 0; x < image.cols; x += 2) image.at<uint8_t>(y, x) = 100;
  }
  cv::Mat card = ResizeCardTo680x800(image);
  EXPECT_EQ(cv::countNonZero(card != 50), 0);
}

TEST(ResizeCardTo680x800, EmptyGivesBlackCardAndColourIsRefused) {
  // An empty input gives an all-zero 680 x 800 card, while a three-channel input throws
  // cv::Exception.
  cv::Mat card = ResizeCardTo680x800(cv::Mat());
  ASSERT_EQ(card.size(), cv::Size(680, 800));
  EXPECT_EQ(cv::countNonZero(card), 0);
  EXPECT_THROW(ResizeCardTo680x800(cv::Mat(10, 10, CV_8UC3)), cv::Exception);
}

}  // namespace
