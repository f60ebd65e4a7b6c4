// Perspective correction: which mark lands on which corner of the result for
// each angle, the portrait size of the result, and points it cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/corners/perspective_correction.h"

namespace {

using Points = std::vector<cv::Point2f>;

// Four distinct points, so each slot of a result shows which input slot it came from.
const cv::Point2f A(1, 1), B(2, 2), C(3, 3), D(4, 4);

struct TurnCase {
  int value;
  cv::Point2f out[4];
};

// Each case turns A..D and compares all four slots. By the table, a value under a full quarter
// (89) keeps the order, values repeat every 360 (450 as 90, 630 as 270), and -90 and -450 are
// expected to give the same order as 90.
TEST(RotateCornerOrder, EachQuarterMovesAlongTheCycle) {
  // Points in as A..D at positions 0..3; the cycle is 0 -> 1 -> 3 -> 2 -> 0.
  const TurnCase cases[] = {
      {0, {A, B, C, D}},     {89, {A, B, C, D}},    {90, {C, A, D, B}},   {180, {D, C, B, A}},
      {270, {B, D, A, C}},   {360, {A, B, C, D}},   {450, {C, A, D, B}},  {540, {D, C, B, A}},
      {-90, {C, A, D, B}},   {-450, {C, A, D, B}},  {630, {B, D, A, C}},
  };
  for (const TurnCase& c : cases) {
    cv::Point2f out[4];
    EXPECT_TRUE(RotateCornerOrder(c.value, {A, B, C, D}, out));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], c.out[k]) << "value " << c.value << " slot " << k;
  }
}

// A portrait scan in four grey quadrants, top-left 40, top-right 100,
// bottom-right 160, bottom-left 220.
cv::Mat QuadrantScan(int width, int height) {
  // Each quadrant holds one grey level; the right and bottom parts take width - width / 2 and
  // height - height / 2, so an odd size leaves no row or column unset.
  cv::Mat scan(height, width, CV_8UC1);
  scan(cv::Rect(0, 0, width / 2, height / 2)).setTo(40);
  scan(cv::Rect(width / 2, 0, width - width / 2, height / 2)).setTo(100);
  scan(cv::Rect(width / 2, height / 2, width - width / 2, height - height / 2)).setTo(160);
  scan(cv::Rect(0, height / 2, width / 2, height - height / 2)).setTo(220);
  return scan;
}

struct AngleCase {
  int angle;
  int topLeft, topRight, bottomRight, bottomLeft;
};

// Angle 90 brings the top-right quadrant (100) to the top-left, a quarter turn counter-clockwise.
// Angles between quarters drop toward zero (45 and -45 as 0, 135 as 90), and -90 expects the 270
// result, unlike the corner-order table above where it matches 90.
TEST(StraightenCard, AnglesTurnTheContentCounterClockwise) {
  const AngleCase cases[] = {
      {0, 40, 100, 160, 220},   {90, 100, 160, 220, 40},  {180, 160, 220, 40, 100}, {270, 220, 40, 100, 160},
      {360, 40, 100, 160, 220}, {-90, 220, 40, 100, 160}, {45, 40, 100, 160, 220},  {-45, 40, 100, 160, 220},
      {135, 100, 160, 220, 40}, {450, 100, 160, 220, 40},
  };
  const int w = 300, h = 400;
  cv::Mat scan = QuadrantScan(w, h);
  // The points go top-left, top-right, bottom-left, bottom-right, and lie on the outer edges of
  // the 300 x 400 scan.
  const cv::Point2f p0(0, 0), p1(w, 0), p2(0, h), p3(w, h);
  for (const AngleCase& c : cases) {
    cv::Mat card = StraightenCard(scan, p0, p1, p2, p3, c.angle);
    // The size stays 300 x 400 at every angle, 90 and 270 included, so a turned result is never
    // landscape.
    ASSERT_EQ(card.size(), cv::Size(w, h));
    // Samples sit at the quadrant centres, 75 or 100 pixels from any boundary, so blending along
    // quadrant edges cannot reach them.
    EXPECT_EQ(card.at<uint8_t>(h / 4, w / 4), c.topLeft) << "angle " << c.angle;
    EXPECT_EQ(card.at<uint8_t>(h / 4, 3 * w / 4), c.topRight) << "angle " << c.angle;
    EXPECT_EQ(card.at<uint8_t>(3 * h / 4, 3 * w / 4), c.bottomRight) << "angle " << c.angle;
    EXPECT_EQ(card.at<uint8_t>(3 * h / 4, w / 4), c.bottomLeft) << "angle " << c.angle;
  }
}

TEST(StraightenCard, OuterCornersAtAngleZeroGiveTheScanItself) {
  cv::Mat scan(140, 100, CV_8UC1);
  cv::randu(scan, 0, 256);
  // Corners on the outer pixel edges (100 and 140 rather than 99 and 139) must map the scan onto
  // itself; random content makes any shift or resampling show, since NORM_INF 0 needs every pixel
  // equal.
  cv::Mat card = StraightenCard(scan, {0, 0}, {100, 0}, {0, 140}, {100, 140}, 0);
  EXPECT_EQ(cv::norm(card, scan, cv::NORM_INF), 0);
}

TEST(StraightenCard, MarkCentresGoToTheOuterCorners) {
  // Points inside the scan: the quadrilateral they span fills the result.
  cv::Mat scan(500, 400, CV_8UC1, cv::Scalar(255));
  // A 300 x 400 dark rectangle whose corners are exactly the four points, on a white 400 x 500
  // scan.
  scan(cv::Rect(50, 50, 300, 400)).setTo(0);
  cv::Mat card = StraightenCard(scan, {50, 50}, {350, 50}, {50, 450}, {350, 450}, 0);
  // The result keeps the scan's size, not the rectangle's, so the rectangle is stretched to fill
  // it.
  ASSERT_EQ(card.size(), cv::Size(400, 500));
  // A two-pixel border is left out, where the result may still blend in the white around the
  // rectangle.
  cv::Mat inner = card(cv::Rect(2, 2, 396, 496));
  EXPECT_EQ(cv::countNonZero(inner), 0) << "only the dark area remains";
}

TEST(StraightenCard, ResultIsAlwaysPortraitOfTheSourceType) {
  // Portrait, landscape and one-pixel-wide sizes; each must come back with the shorter side as
  // width, the longer as height, and the source type.
  const cv::Size sizes[] = {{1000, 1400}, {1400, 1000}, {1, 9}, {9, 1}};
  for (const cv::Size& size : sizes) {
    for (int type : {CV_8UC1, CV_8UC3}) {
      cv::Mat scan(size, type, cv::Scalar::all(9));
      float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
      cv::Mat card = StraightenCard(scan, {0, 0}, {w, 0}, {0, h}, {w, h}, 0);
      EXPECT_EQ(card.cols, std::min(size.width, size.height));
      EXPECT_EQ(card.rows, std::max(size.width, size.height));
      EXPECT_EQ(card.type(), type);
    }
  }
}

// An empty source yields an empty result.
TEST(StraightenCard, MissingSourceGivesNothing) {
  EXPECT_TRUE(StraightenCard(cv::Mat(), {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0).empty());
}

// result is the expected return code: 1 where the points are refused, 0 where a warp is drawn.
struct BadPointsCase {
  const char* name;
  Points points;
  int result;
};

TEST(WarpCardImage, PointsItCannotUse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Wrong counts and non-finite coordinates are refused; finite but degenerate points are still
  // accepted, and only the size of what they draw is checked.
  const BadPointsCase cases[] = {
      {"three points", {{0, 0}, {9, 0}, {0, 9}}, 1},
      {"five points", {{0, 0}, {9, 0}, {0, 9}, {9, 9}, {5, 5}}, 1},
      {"not a number", {{0, 0}, {nan, 0}, {0, 9}, {9, 9}}, 1},
      {"infinite", {{0, 0}, {9, 0}, {0, inf}, {9, 9}}, 1},
      // Degenerate but finite: drawn with whatever OpenCV computes.
      {"all equal", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 0},
      {"on one line", {{0, 0}, {3, 3}, {6, 6}, {9, 9}}, 0},
      {"far away", {{-1e30f, 0}, {1e30f, 0}, {0, 1e30f}, {1e30f, 1e30f}}, 0},
  };
  cv::Mat scan(20, 10, CV_8UC1, cv::Scalar(200));
  for (const BadPointsCase& c : cases) {
    // A fresh destination of 7s for each case, so an untouched one still holds only 7.
    cv::Mat destination(20, 10, CV_8UC1, cv::Scalar(7));
    EXPECT_EQ(WarpCardImage(0, c.points, scan, destination), c.result) << c.name;
    ASSERT_EQ(destination.size(), cv::Size(10, 20)) << c.name;
    if (c.result == 1) {
      EXPECT_EQ(cv::countNonZero(destination != 7), 0) << "untouched: " << c.name;
    }
  }
}

TEST(WarpCardImage, MissingImagesDoNothing) {
  cv::Mat scan(20, 10, CV_8UC1, cv::Scalar(200));
  cv::Mat none;
  const Points points = {{0, 0}, {10, 0}, {0, 20}, {10, 20}};
  // With an empty destination or an empty scan the call returns 1 and leaves the destination as it
  // was.
  EXPECT_EQ(WarpCardImage(0, points, scan, none), 1);
  EXPECT_TRUE(none.empty());
  cv::Mat destination(20, 10, CV_8UC1, cv::Scalar(7));
  EXPECT_EQ(WarpCardImage(0, points, cv::Mat(), destination), 1);
  EXPECT_EQ(cv::countNonZero(destination != 7), 0);
}

}  // namespace
