// The readers' own filters against the OpenCV calls they stand for, pixel
// for pixel. The median: every window size, images smaller than the window,
// cut-outs of a larger image (whose surroundings must not count), in place,
// and the counts at their limit (a window all of one value, values at both
// ends of the range). The local means: every constant, saturation at both
// ends, rows shorter than a vector.
#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/local_means.h"
#include "vezezevora/common/median_filter.h"

namespace {

// Random pixels as a card's regions look: noise, smooth shading, and the
// hard black-and-white edges of print.
cv::Mat Pixels(cv::RNG& rng, cv::Size size, int kind) {
  cv::Mat image(size, CV_8UC1);
  rng.fill(image, cv::RNG::UNIFORM, 0, 256);
  if (kind == 1) cv::GaussianBlur(image, image, cv::Size(7, 7), 0);
  if (kind == 2) cv::threshold(image, image, 200, 255, cv::THRESH_BINARY);
  return image;
}

void ExpectSameAsOpenCv(const cv::Mat& image, int k, const std::string& what) {
  cv::Mat expected, got;
  cv::medianBlur(image, expected, k);
  MedianBlur(image, got, k);
  ASSERT_EQ(got.size(), image.size()) << what;
  ASSERT_EQ(got.type(), CV_8UC1) << what;
  EXPECT_EQ(cv::countNonZero(got != expected), 0) << what << ", window " << k;
}

TEST(MedianBlur, GivesOpenCvsPixelsForEveryWindowAndShape) {
  cv::RNG rng(20261215);
  const cv::Size sizes[] = {{1, 1}, {1, 37}, {37, 1}, {6, 6}, {15, 15}, {16, 9}, {61, 44}, {133, 97}};
  for (const cv::Size& size : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      const cv::Mat image = Pixels(rng, size, kind);
      for (int k = 3; k <= 21; k += 2) {
        ExpectSameAsOpenCv(image, k, cv::format("%dx%d kind %d", size.width, size.height, kind));
      }
    }
  }
}

TEST(MedianBlur, ACutOutIsFilteredAsAnImageOfItsOwn) {
  cv::RNG rng(7);
  cv::Mat page = Pixels(rng, cv::Size(120, 90), 1);
  // Bright surroundings that would pull the edge medians up if they counted.
  page.setTo(255);
  cv::Mat inside = page(cv::Rect(30, 20, 50, 40));
  Pixels(rng, inside.size(), 2).copyTo(inside);
  for (int k : {7, 11, 15}) ExpectSameAsOpenCv(inside, k, "cut-out");
}

TEST(MedianBlur, FullWindowsOfOneValueAndBothEndsOfTheRange) {
  for (int value : {0, 1, 15, 16, 128, 254, 255}) {
    ExpectSameAsOpenCv(cv::Mat(40, 40, CV_8UC1, cv::Scalar(value)), 15, cv::format("flat %d", value));
  }
  cv::Mat stripes(64, 64, CV_8UC1);
  for (int y = 0; y < stripes.rows; ++y) stripes.row(y).setTo(y % 2 == 0 ? 0 : 255);
  for (int k : {7, 9, 13, 15}) ExpectSameAsOpenCv(stripes, k, "stripes");
}

TEST(MedianBlur, WorksInPlace) {
  cv::RNG rng(3);
  const cv::Mat image = Pixels(rng, cv::Size(80, 60), 0);
  cv::Mat expected;
  cv::medianBlur(image, expected, 11);
  cv::Mat inPlace = image.clone();
  MedianBlur(inPlace, inPlace, 11);
  EXPECT_EQ(cv::countNonZero(inPlace != expected), 0);
}

TEST(LocalMeans, GivesOpenCvsInvertedMeanThresholdAtEveryConstant) {
  cv::RNG rng(11);
  const cv::Size sizes[] = {{1, 1}, {15, 3}, {70, 1}, {97, 61}};
  for (const cv::Size& size : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      cv::Mat image = Pixels(rng, size, kind);
      // Pure black and white patches: means of 0 and 255, sums that saturate.
      image(cv::Rect(0, 0, std::min(8, size.width), std::min(2, size.height))).setTo(255);
      image(cv::Rect(size.width / 2, size.height / 2, std::min(8, size.width - size.width / 2), 1)).setTo(0);
      for (int block : {3, 11, 51}) {
        const LocalMeans means(image, block);
        for (int constant : {-300, -5, 0, 1, 2, 5, 15, 40, 128, 254, 255, 256, 400}) {
          cv::Mat expected;
          cv::adaptiveThreshold(image, expected, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block,
                                constant);
          const cv::Mat got = means.Binarize(constant);
          ASSERT_EQ(got.size(), image.size());
          EXPECT_EQ(cv::countNonZero(got != expected), 0)
              << size << " kind " << kind << " block " << block << " constant " << constant;
        }
      }
    }
  }
}

}  // namespace
