// Images of every odd size and content through the whole corner road:
// location, order, straightening, resizing, version mark and the
// finder-pattern search, with no fault and only documented results.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/corner_mark_reader.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/tests/corners_test_drawing.h"

namespace {

// A labelled odd input. The image is built by a function, so every test gets a fresh Mat.
struct OddImage {
  std::string name;
  cv::Mat (*make)();
};

// gtest calls PrintTo to show a parameter, so failures print the image's name instead of raw
// bytes.
void PrintTo(const OddImage& odd, std::ostream* os) { *os << odd.name; }

// Takes width then height, while cv::Mat takes rows then columns.
cv::Mat Filled(int width, int height, int grey) { return cv::Mat(height, width, CV_8UC1, cv::Scalar(grey)); }

cv::Mat Noise(int width, int height, int seed) {
  cv::Mat image(height, width, CV_8UC1);
  cv::RNG rng(seed);
  rng.fill(image, cv::RNG::UNIFORM, 0, 256);
  return image;
}

cv::Mat Checkerboard(int width, int height, int cell) {
  cv::Mat image(height, width, CV_8UC1);
  for (int y = 0; y < height; ++y) {
    // With cell 1, neighbouring pixels alternate black and white.
    for (int x = 0; x < width; ++x) image.at<uint8_t>(y, x) = ((x / cell + y / cell) % 2) ? 255 : 0;
  }
  return image;
}

// Mark-like shapes packed everywhere: many candidates for both searches.
cv::Mat MarksEverywhere(int width, int height, float module) {
  cv::Mat image = Filled(width, height, 255);
  float step = 8 * module;
  // Marks sit on a grid 8 modules apart, starting half a step in from the top left.
  for (float y = step / 2; y < height; y += step) {
    for (float x = step / 2; x < width; x += step) testdraw::DrawCornerMark(image, {x, y}, module);
  }
  return image;
}

const OddImage kOddImages[] = {
    {"Empty", [] { return cv::Mat(); }},
    {"OnePixelBlack", [] { return Filled(1, 1, 0); }},
    {"OnePixelWhite", [] { return Filled(1, 1, 255); }},
    {"TwoByTwo", [] { return Filled(2, 2, 0); }},
    {"SevenBySevenNoise", [] { return Noise(7, 7, 1); }},
    {"OnePixelWide", [] { return Noise(1, 5000, 2); }},
    {"OnePixelHigh", [] { return Noise(5000, 1, 3); }},
    {"ThreeWideWithMarks", [] { return MarksEverywhere(3, 4000, 1); }},
    {"AllBlack", [] { return Filled(900, 1200, 0); }},
    {"AllWhite", [] { return Filled(900, 1200, 255); }},
    {"MidGrey", [] { return Filled(640, 480, 128); }},
    {"Noise", [] { return Noise(700, 900, 4); }},
    {"CheckerboardOf1", [] { return Checkerboard(300, 300, 1); }},
    {"CheckerboardOf3", [] { return Checkerboard(601, 799, 3); }},
    {"MarksEverywhere", [] { return MarksEverywhere(800, 1000, 4); }},
    {"TinyMarksEverywhere", [] { return MarksEverywhere(400, 400, 1); }},
    {"HugeWhite", [] { return Filled(4000, 5600, 255); }},
    {"HugeBlack", [] { return Filled(5600, 4000, 0); }},
    {"HugeNoise", [] { return Noise(2000, 2600, 6); }},
    // Longer than OpenCV's warp can address.
    {"LongStrip", [] { return Noise(40000, 16, 5); }},
};

class OddImages : public testing::TestWithParam<OddImage> {};

// Allows one pixel beyond each edge and rejects NaN and infinite coordinates.
bool InsideOrNear(cv::Point2f p, const cv::Mat& image) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= -1 && p.y >= -1 && p.x <= image.cols + 1 &&
         p.y <= image.rows + 1;
}

void RunCornerRoad(const cv::Mat& image) {
  RecognitionContext context;
  std::vector<cv::Point2f> corners;
  int found = FindCornerMarks(corners, context, image);
  // Only 0 and -1 are allowed, with four points on success and none on failure.
  ASSERT_TRUE(found == 0 || found == -1);
  ASSERT_EQ(corners.size(), found == 0 ? 4u : 0u);
  for (const cv::Point2f& p : corners) EXPECT_TRUE(InsideOrNear(p, image)) << p;

  std::vector<cv::Point2f> ordered;
  OrderCornerPoints(corners, ordered);
  EXPECT_LE(ordered.size(), corners.size());
  // When ordering does not give four points, the image's own corners are used; for an empty image
  // these are all (0, 0).
  if (ordered.size() != 4) {
    // Points the driver might be handed by a caller.
    float w = static_cast<float>(image.cols), h = static_cast<float>(image.rows);
    ordered = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  }
  for (int angle : {0, 90}) {
    // ordered is top left, top right, bottom right, bottom left, so the third and fourth corners
    // are passed swapped.
    cv::Mat straight = StraightenCard(image, ordered[0], ordered[1], ordered[3], ordered[2], angle);
    if (image.empty()) {
      EXPECT_TRUE(straight.empty());
      continue;
    }
    // The straightened card is as wide as the image's shorter side.
    ASSERT_EQ(straight.cols, std::min(image.cols, image.rows));
    cv::Mat card = ResizeCardTo680x800(straight);
    ASSERT_EQ(card.size(), cv::Size(680, 800));
    std::string version;
    unsigned char flip = 0;
    int32_t rowY = 0, rowHeight = 0;
    // The result is not checked; the call only has to leave the card at 680 x 800.
    ReadVersionMark(context, card, version, flip, rowY, rowHeight);
    EXPECT_EQ(card.size(), cv::Size(680, 800));
  }
}

TEST_P(OddImages, CornerRoadNeverFaults) { RunCornerRoad(GetParam().make()); }

TEST_P(OddImages, FinderSearchAndVersionMarkOnTheImageItself) {
  const cv::Mat odd = GetParam().make();
  RecognitionContext context;
  // A stale point checks that the list is replaced: four points on success, empty on failure.
  std::vector<cv::Point2f> corners = {{3, 3}};
  int found = DecodeCornerMarks(context, odd, corners);
  ASSERT_TRUE(found == 0 || found == -1);
  EXPECT_EQ(corners.size(), found == 0 ? 4u : 0u);
  for (const cv::Point2f& p : corners) EXPECT_TRUE(InsideOrNear(p, odd)) << p;

  cv::Mat image = odd.clone();
  std::string version = "unset";
  unsigned char flip = 0;
  int32_t rowY = 0, rowHeight = 0;
  ReadVersionMark(context, image, version, flip, rowY, rowHeight);
  // version must be overwritten even when no mark is read.
  EXPECT_NE(version, "unset");
  EXPECT_EQ(image.size(), odd.size());
  EXPECT_EQ(BinarizeLocalMean(odd, 5).size(), odd.size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, OddImages, testing::ValuesIn(kOddImages),
                         [](const testing::TestParamInfo<OddImage>& info) { return info.param.name; });

}  // namespace
