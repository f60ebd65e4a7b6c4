// Local-mean binarisation: the neighbourhood size from the image size, ink
// black on white, and images of odd shapes.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/binarize_local_mean.h"

namespace {

struct BlockCase {
  int shortSide;
  int block;
};

TEST(LocalMeanBlockSize, FollowsTheShorterSide) {
  // The divisor is the double 16.666666666666668, a hair above 50/3, so
  // multiples of 50/3 fall just below the integer and truncate down.
  const BlockCase cases[] = {{1, 15},    {110, 15}, {250, 15}, {251, 15}, {267, 17}, {300, 19},
                             {680, 41},  {1000, 59}, {2000, 119}, {3508, 211}};
  for (const BlockCase& c : cases) {
    EXPECT_EQ(LocalMeanBlockSize(c.shortSide), c.block) << "short side " << c.shortSide;
  }
}

TEST(BinarizeLocalMean, InkIsBlackAndPaperWhite) {
  cv::Mat page(800, 680, CV_8UC1, cv::Scalar(200));
  cv::rectangle(page, cv::Rect(100, 100, 8, 8), cv::Scalar(30), cv::FILLED);
  cv::Mat before = page.clone();
  cv::Mat binary = BinarizeLocalMean(page, 5);
  ASSERT_EQ(binary.size(), page.size());
  ASSERT_EQ(binary.type(), CV_8UC1);
  EXPECT_EQ(cv::countNonZero(page != before), 0) << "the input must stay as it was";
  EXPECT_EQ(cv::countNonZero(binary(cv::Rect(100, 100, 8, 8))), 0) << "ink is 0";
  // Everything but the ink square is paper.
  EXPECT_EQ(cv::countNonZero(binary), 680 * 800 - 64);
}

TEST(BinarizeLocalMean, UniformImageIsAllWhiteForPositiveOffsets) {
  for (int offset : {1, 5, 40}) {
    cv::Mat flat(110, 212, CV_8UC1, cv::Scalar(137));
    cv::Mat binary = BinarizeLocalMean(flat, offset);
    EXPECT_EQ(cv::countNonZero(binary == 255), flat.rows * flat.cols) << "offset " << offset;
  }
}

TEST(BinarizeLocalMean, OffsetDecidesFaintMarks) {
  // A faint mark 8 levels below the paper: dark with offset 5, paper with 12.
  cv::Mat page(300, 300, CV_8UC1, cv::Scalar(180));
  cv::rectangle(page, cv::Rect(140, 140, 4, 4), cv::Scalar(172), cv::FILLED);
  EXPECT_EQ(BinarizeLocalMean(page, 5).at<uint8_t>(141, 141), 0);
  EXPECT_EQ(BinarizeLocalMean(page, 12).at<uint8_t>(141, 141), 255);
}

TEST(BinarizeLocalMean, OddShapesKeepTheirSize) {
  const cv::Size sizes[] = {{1, 1}, {1, 500}, {500, 1}, {2, 3}, {15, 15}, {16, 4000}};
  for (const cv::Size& size : sizes) {
    cv::Mat image(size, CV_8UC1);
    cv::randu(image, 0, 256);
    cv::Mat binary = BinarizeLocalMean(image, 5);
    EXPECT_EQ(binary.size(), size);
    EXPECT_EQ(cv::countNonZero((binary != 0) & (binary != 255)), 0) << "only 0 and 255";
  }
}

TEST(BinarizeLocalMean, EmptyGivesEmptyAndColourIsRefused) {
  EXPECT_TRUE(BinarizeLocalMean(cv::Mat(), 5).empty());
  cv::Mat colour(50, 50, CV_8UC3, cv::Scalar(10, 20, 30));
  EXPECT_THROW(BinarizeLocalMean(colour, 5), cv::Exception);
}

}  // namespace
