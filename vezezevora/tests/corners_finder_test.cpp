// The finder-pattern route to the corner marks: the pattern test, the scan,
// the selection of four, the module-size check, the global-histogram
// binariser, the luminance source and DecodeCornerMarks itself.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/corners/corner_mark_reader.h"
#include "vezezevora/corners/global_histogram_binarizer.h"
#include "vezezevora/corners/opencv_bitmap_source.h"
#include "vezezevora/corners/reader_exception.h"
#include "vezezevora/corners/vezezevora_detector.h"
#include "vezezevora/corners/vezezevora_finder_pattern_finder.h"
#include "vezezevora/tests/corners_test_drawing.h"

namespace {

using zxing::BitMatrix;
using zxing::DecodeHints;
using zxing::qrcode::FinderPattern;
using zxing::qrcode::VezezevoraDetector;
using zxing::qrcode::VezezevoraFinderPatternFinder;

// Pixels darker than 128 become set (black) bits and all others stay clear; the image must be
// 8-bit single-channel.
std::shared_ptr<BitMatrix> ToBits(const cv::Mat& grey) {
  auto bits = std::make_shared<BitMatrix>(grey.cols, grey.rows);
  for (int y = 0; y < grey.rows; ++y) {
    for (int x = 0; x < grey.cols; ++x) {
      if (grey.at<uint8_t>(y, x) < 128) bits->set(x, y);
    }
  }
  return bits;
}

// Marks of module 4 centred on whole pixels land on whole pixels exactly.
const std::vector<cv::Point2f> kMarks = {{60, 60}, {340, 64}, {56, 440}, {344, 436}};

// A white 400 x 500 sheet with one corner mark drawn at each centre; the module defaults to 4,
// matching kMarks.
cv::Mat SheetWithMarks(const std::vector<cv::Point2f>& centres, float module = 4) {
  cv::Mat sheet(500, 400, CV_8UC1, cv::Scalar(255));
  for (const cv::Point2f& c : centres) testdraw::DrawCornerMark(sheet, c, module);
  return sheet;
}

// A ready-made candidate for the selection tests; count is the number of times it was confirmed,
// and it defaults to 1.
std::shared_ptr<FinderPattern> Candidate(float x, float y, float module, int count = 1) {
  return std::make_shared<FinderPattern>(x, y, module, count);
}

// Five run lengths along one scan line, and whether they must pass as a 1:1:3:1:1 pattern.
struct CrossCase {
  int runs[5];
  bool pattern;
};

// Scaled runs pass, for example 4, 4, 12, 4, 4 with a module of 4, and so does the looser 2, 2, 4,
// 2, 2; the failing rows each break one rule, as their notes say.
TEST(FoundPatternCross, ProportionsOneOneThreeOneOne) {
  const CrossCase cases[] = {
      {{1, 1, 3, 1, 1}, true},  {{4, 4, 12, 4, 4}, true}, {{2, 2, 4, 2, 2}, true},
      {{1, 1, 1, 1, 1}, false},  // fewer than 7 pixels
      {{0, 2, 6, 2, 2}, false},  // a missing run
      {{4, 1, 3, 1, 1}, false},  // an outer run too long
      {{4, 4, 4, 4, 4}, false},  // the centre too short
      {{1, 1, 9, 1, 1}, false},  // the centre too long
  };
  for (const CrossCase& c : cases) {
    EXPECT_EQ(VezezevoraFinderPatternFinder::foundPatternCross(c.runs), c.pattern)
        << c.runs[0] << " " << c.runs[1] << " " << c.runs[2] << " " << c.runs[3] << " " << c.runs[4];
  }
}

TEST(VezezevoraFinderPatternFinder, FourMarksComeBackInScanOrder) {
  VezezevoraFinderPatternFinder finder(ToBits(SheetWithMarks(kMarks)), nullptr);
  auto info = finder.Find(DecodeHints(DecodeHints::TRYHARDER_HINT));
  // Rows top to bottom, left to right within a row.
  const cv::Point2f expected[4] = {kMarks[0], kMarks[1], kMarks[3], kMarks[2]};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(info->getSlot(k)->getX(), expected[k].x, 0.5) << "slot " << k;
    EXPECT_NEAR(info->getSlot(k)->getY(), expected[k].y, 0.5) << "slot " << k;
    EXPECT_NEAR(info->getSlot(k)->getEstimatedModuleSize(), 4.0, 0.5);
    // Counts of at least 2 show that repeated crossings of one mark merge into a single candidate
    // instead of making new ones.
    EXPECT_GE(info->getSlot(k)->getCount(), 2) << "every mark is crossed by several scanned rows";
  }
}

TEST(VezezevoraFinderPatternFinder, ScanGoesOnUntilFourAreConfirmed) {
  // Three marks are confirmed long before the scan reaches the fourth; a
  // scan content with three (as for QR symbols) would stop short of it.
  const std::vector<cv::Point2f> marks = {{60, 60}, {340, 60}, {60, 200}, {340, 440}};
  VezezevoraFinderPatternFinder finder(ToBits(SheetWithMarks(marks)), nullptr);
  auto info = finder.Find(DecodeHints(DecodeHints::TRYHARDER_HINT));
  EXPECT_NEAR(info->getSlot(3)->getX(), 340, 0.5);
  EXPECT_NEAR(info->getSlot(3)->getY(), 440, 0.5);
}

// With only three marks the search has to throw; the test pins the exception's exact message text.
TEST(VezezevoraFinderPatternFinder, ThreeMarksAreNotEnough) {
  VezezevoraFinderPatternFinder finder(ToBits(SheetWithMarks({kMarks[0], kMarks[1], kMarks[2]})), nullptr);
  try {
    finder.Find(DecodeHints(DecodeHints::TRYHARDER_HINT));
    FAIL() << "three marks gave a result";
  } catch (const zxing::ReaderException& e) {
    EXPECT_STREQ(e.what(), "Could not find three finder patterns");
  }
}

// The callback is told only of new candidates: four marks give four calls, although each mark is
// crossed by several rows.
TEST(VezezevoraFinderPatternFinder, CallbackHearsOfEveryNewCandidate) {
  struct Counter : zxing::ResultPointCallback {
    void foundPossibleResultPoint(const zxing::ResultPoint&) override { ++found; }
    int found = 0;
  };
  auto counter = std::make_shared<Counter>();
  VezezevoraFinderPatternFinder finder(ToBits(SheetWithMarks(kMarks)), counter);
  finder.Find(DecodeHints(DecodeHints::TRYHARDER_HINT));
  EXPECT_EQ(counter->found, 4);
}

// Module sizes of the chosen candidates in their order, so a selection can be compared by size
// alone.
std::vector<float> SizesOf(const std::vector<std::shared_ptr<FinderPattern>>& patterns) {
  std::vector<float> sizes;
  for (const auto& p : patterns) sizes.push_back(p->getEstimatedModuleSize());
  return sizes;
}

TEST(SelectBestPatterns, ExactlyFourKeepTheirOrder) {
  // A 1 x 1 matrix suffices: selection works only on the candidate list set through
  // setPossibleCenters and scans nothing.
  VezezevoraFinderPatternFinder finder(std::make_shared<BitMatrix>(1, 1), nullptr);
  auto a = Candidate(1, 1, 5), b = Candidate(2, 2, 9), c = Candidate(3, 3, 4), d = Candidate(4, 4, 7);
  finder.setPossibleCenters({a, b, c, d});
  EXPECT_EQ(finder.SelectBestPatterns(), (std::vector<std::shared_ptr<FinderPattern>>{a, b, c, d}));
}

// The size-2 candidate is pruned even though its count of 7 is the highest; the four that are left
// come back in their original order, and the stored list itself shrinks to four.
TEST(SelectBestPatterns, ASmallerFifthIsPrunedAndTheRestKeepTheirOrder) {
  VezezevoraFinderPatternFinder finder(std::make_shared<BitMatrix>(1, 1), nullptr);
  auto a = Candidate(1, 1, 5), small = Candidate(9, 9, 2, 7), b = Candidate(2, 2, 5.1f), c = Candidate(3, 3, 4.9f),
       d = Candidate(4, 4, 5);
  finder.setPossibleCenters({a, small, b, c, d});
  EXPECT_EQ(finder.SelectBestPatterns(), (std::vector<std::shared_ptr<FinderPattern>>{a, b, c, d}));
  EXPECT_EQ(finder.getPossibleCenters().size(), 4u) << "the list itself is shortened";
}

// Sizes 10, 20, 10, 10, 10 have a mean of 12; the 20 lies 8 away from it, far beyond the others'
// 2, so it goes despite its count of 5.
TEST(SelectBestPatterns, OutlierIsDroppedEvenWhenBestConfirmed) {
  // The 20 survives the pruning (it is the largest), but lies far beyond
  // the deviation from the mean; ordered by count alone it would have won.
  VezezevoraFinderPatternFinder finder(std::make_shared<BitMatrix>(1, 1), nullptr);
  finder.setPossibleCenters(
      {Candidate(0, 0, 10), Candidate(1, 0, 20, 5), Candidate(2, 0, 10), Candidate(3, 0, 10), Candidate(4, 0, 10)});
  EXPECT_EQ(SizesOf(finder.SelectBestPatterns()), (std::vector<float>{10, 10, 10, 10}));
}

// With equal sizes the count decides: 3 comes first, then both 2s and then one of the 1s; the
// order among equal counts is not fixed.
TEST(SelectBestPatterns, BetterConfirmedWinAmongEquals) {
  VezezevoraFinderPatternFinder finder(std::make_shared<BitMatrix>(1, 1), nullptr);
  auto once1 = Candidate(0, 0, 6, 1), thrice = Candidate(1, 0, 6, 3), twice1 = Candidate(2, 0, 6, 2),
       once2 = Candidate(3, 0, 6, 1), twice2 = Candidate(4, 0, 6, 2);
  finder.setPossibleCenters({once1, thrice, twice1, once2, twice2});
  auto best = finder.SelectBestPatterns();
  ASSERT_EQ(best.size(), 4u);
  EXPECT_EQ(best[0], thrice);
  EXPECT_TRUE((best[1] == twice1 && best[2] == twice2) || (best[1] == twice2 && best[2] == twice1));
  EXPECT_TRUE(best[3] == once1 || best[3] == once2);
}

// Five candidates alike still give exactly four.
TEST(SelectBestPatterns, FiveEqualGiveFour) {
  VezezevoraFinderPatternFinder finder(std::make_shared<BitMatrix>(1, 1), nullptr);
  finder.setPossibleCenters(
      {Candidate(0, 0, 3), Candidate(1, 0, 3), Candidate(2, 0, 3), Candidate(3, 0, 3), Candidate(4, 0, 3)});
  EXPECT_EQ(finder.SelectBestPatterns().size(), 4u);
}

// Fewer than four candidates make selection throw instead of returning a short list.
TEST(SelectBestPatterns, FewerThanFourThrow) {
  VezezevoraFinderPatternFinder finder(std::make_shared<BitMatrix>(1, 1), nullptr);
  finder.setPossibleCenters({Candidate(0, 0, 3), Candidate(1, 0, 3), Candidate(2, 0, 3)});
  EXPECT_THROW(finder.SelectBestPatterns(), zxing::ReaderException);
}

// Measured module sizes may fall up to half a pixel short of the drawn module or a quarter pixel
// over it, for modules 2, 4 and 6.
TEST(VezezevoraDetector, ModuleSizeFromTheRunsBetweenMarks) {
  for (float module : {2.0f, 4.0f, 6.0f}) {
    std::vector<cv::Point2f> centres = {{80, 80}, {320, 80}, {320, 420}, {80, 420}};
    VezezevoraDetector detector(ToBits(SheetWithMarks(centres, module)));
    auto info = detector.Detect(DecodeHints(DecodeHints::TRYHARDER_HINT));
    float size = detector.calculateModuleSize(*info);
    EXPECT_GE(size, module - 0.5f) << "module " << module;
    EXPECT_LE(size, module + 0.25f) << "module " << module;
  }
}

// An all-clear matrix holds no black-white-black run between the points, so both measures answer
// NaN instead of a size.
TEST(VezezevoraDetector, NoRunBetweenPointsIsNotANumber) {
  VezezevoraDetector detector(std::make_shared<BitMatrix>(50, 50));
  EXPECT_TRUE(std::isnan(detector.sizeOfBlackWhiteBlackRun(10, 10, 40, 30)));
  EXPECT_TRUE(std::isnan(detector.calculateModuleSizeOneWay(zxing::ResultPoint(10, 10), zxing::ResultPoint(40, 30))));
}

// At x 20 the score is 17^2 * 8 = 2312, against 2304 at 19 and 2268 at 21; the bucket index is
// shifted left 3 to give a luminance of 160.
TEST(GlobalHistogramBinarizer, BlackPointInTheValleyNearerTheLightPeak) {
  zxing::GlobalHistogramBinarizer::Histogram buckets{};
  buckets[3] = 100;
  buckets[28] = 100;
  // Valley score (x - 3)^2 * (28 - x) is largest at x = 20.
  EXPECT_EQ(zxing::GlobalHistogramBinarizer::estimateBlackPoint(buckets), 20 << 3);
}

// Peaks in buckets 10 and 12 lie too close together to separate ink from paper, and an empty
// histogram has no peaks at all; both throw NotFoundException.
TEST(GlobalHistogramBinarizer, CloseOrMissingPeaksAreTooLittleRange) {
  zxing::GlobalHistogramBinarizer::Histogram close{};
  close[10] = 50;
  close[12] = 40;
  EXPECT_THROW(zxing::GlobalHistogramBinarizer::estimateBlackPoint(close), zxing::NotFoundException);
  zxing::GlobalHistogramBinarizer::Histogram empty{};
  EXPECT_THROW(zxing::GlobalHistogramBinarizer::estimateBlackPoint(empty), zxing::NotFoundException);
}

// Left half at grey 20 and right half at 230; for odd widths the middle column counts as light.
cv::Mat TwoToneImage(int width, int height) {
  cv::Mat image(height, width, CV_8UC1, cv::Scalar(230));
  image(cv::Rect(0, 0, width / 2, height)).setTo(20);
  return image;
}

TEST(GlobalHistogramBinarizer, SetsExactlyTheDarkPixels) {
  // Also on a very wide image, where counts times distances overflow an int.
  const cv::Size sizes[] = {{40, 30}, {3000000, 1}};
  // Each pixel must come out black exactly when it lies in the dark half, with none wrong.
  for (const cv::Size& size : sizes) {
    cv::Mat image = TwoToneImage(size.width, size.height);
    auto source = std::make_shared<OpenCVBitmapSource>(image);
    zxing::BinaryBitmap bitmap(std::make_shared<zxing::GlobalHistogramBinarizer>(source));
    auto bits = bitmap.getBlackMatrix();
    ASSERT_EQ(bits->getWidth(), size.width);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) wrong += bits->get(x, y) != (x < size.width / 2);
    }
    EXPECT_EQ(wrong, 0) << size;
  }
}

TEST(GlobalHistogramBinarizer, UniformImages) {
  // All black: both peaks at bucket 0, too little range.
  auto black = std::make_shared<OpenCVBitmapSource>(cv::Mat(60, 60, CV_8UC1, cv::Scalar(0)));
  zxing::BinaryBitmap blackBitmap(std::make_shared<zxing::GlobalHistogramBinarizer>(black));
  EXPECT_THROW(blackBitmap.getBlackMatrix(), zxing::NotFoundException);
  // Light or mid grey: the second peak stays at bucket 0, far enough from
  // the first, and the black point falls below every pixel.
  for (int grey : {128, 255}) {
    auto source = std::make_shared<OpenCVBitmapSource>(cv::Mat(60, 60, CV_8UC1, cv::Scalar(grey)));
    zxing::BinaryBitmap bitmap(std::make_shared<zxing::GlobalHistogramBinarizer>(source));
    auto bits = bitmap.getBlackMatrix();
    int dark = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) dark += bits->get(x, y);
    }
    EXPECT_EQ(dark, 0) << "grey " << grey;
  }
  // Too narrow to sample: an empty histogram.
  auto narrow = std::make_shared<OpenCVBitmapSource>(cv::Mat(60, 1, CV_8UC1, cv::Scalar(0)));
  EXPECT_THROW(zxing::GlobalHistogramBinarizer(narrow).getBlackMatrix(), zxing::NotFoundException);
}

// The view starts at column 5, row 3 of the whole image, whose rows are 30 bytes apart. Clearing
// the whole image after building the source must not change what it reads: row 2 of the view is
// row 5 of the whole, so it starts at 5 * 30 + 5 = 155.
TEST(OpenCVBitmapSource, ReadsAViewRowByRowAndKeepsItsOwnCopy) {
  cv::Mat whole(20, 30, CV_8UC1);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) whole.at<uint8_t>(y, x) = static_cast<uint8_t>(y * 30 + x);
  }
  cv::Mat view = whole(cv::Rect(5, 3, 10, 4));  // rows 30 bytes apart
  OpenCVBitmapSource source(view);
  whole.setTo(0);
  ASSERT_EQ(source.getWidth(), 10);
  ASSERT_EQ(source.getHeight(), 4);
  std::vector<uint8_t> row = source.getRow(2, {});
  ASSERT_EQ(row.size(), 10u);
  EXPECT_EQ(row[0], static_cast<uint8_t>(5 * 30 + 5));
  std::vector<uint8_t> all = source.getMatrix();
  ASSERT_EQ(all.size(), 40u);
  // The matrix packs the view's rows without the 30-byte stride, so index 10 starts the view's row
  // 1, which is row 4 of the whole image: 4 * 30 + 5 = 125.
  EXPECT_EQ(all[10], static_cast<uint8_t>(4 * 30 + 5)) << "second row starts at its own start";
  // The view is 4 rows high, so row 4 lies outside it and is rejected.
  EXPECT_THROW(source.getRow(4, {}), zxing::IllegalArgumentException);
}

TEST(DecodeCornerMarks, FourMarksGiveTheirCentresInScanOrder) {
  cv::Mat sheet = SheetWithMarks(kMarks);
  RecognitionContext context;
  // The vector is pre-filled with a stray point to show that success replaces its contents with
  // exactly four corners.
  std::vector<cv::Point2f> corners = {{1, 2}};
  ASSERT_EQ(DecodeCornerMarks(context, sheet, corners), 0);
  ASSERT_EQ(corners.size(), 4u);
  const cv::Point2f expected[4] = {kMarks[0], kMarks[1], kMarks[3], kMarks[2]};
  for (int k = 0; k < 4; ++k) EXPECT_LE(cv::norm(corners[k] - expected[k]), 1.0) << "slot " << k;
}

struct FailingSheet {
  const char* name;
  cv::Mat image;
};

// Each failure, an empty or one-pixel image included, must return -1 and clear the two stray
// points already in the vector.
TEST(DecodeCornerMarks, FailuresGiveMinusOneAndNoCorners) {
  const FailingSheet sheets[] = {
      {"blank", cv::Mat(300, 300, CV_8UC1, cv::Scalar(255))},
      {"black", cv::Mat(300, 300, CV_8UC1, cv::Scalar(0))},
      {"three marks", SheetWithMarks({kMarks[0], kMarks[1], kMarks[2]})},
      {"empty", cv::Mat()},
      {"one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0))},
  };
  for (const FailingSheet& s : sheets) {
    RecognitionContext context;
    std::vector<cv::Point2f> corners = {{1, 2}, {3, 4}};
    EXPECT_EQ(DecodeCornerMarks(context, s.image, corners), -1) << s.name;
    EXPECT_TRUE(corners.empty()) << s.name;
  }
}

TEST(DecodeCornerMarks, NoiseGivesNothingOrFourPointsInside) {
  // Random pixels hold chance 1:1:3:1:1 crossings; whatever is found must
  // lie in the image.
  for (int seed = 1; seed <= 5; ++seed) {
    cv::Mat noise(300, 300, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    RecognitionContext context;
    std::vector<cv::Point2f> corners;
    // Any result may come back, but only 0 with four corners or -1 with none, and every corner
    // must lie inside the 300 x 300 image.
    int result = DecodeCornerMarks(context, noise, corners);
    ASSERT_TRUE(result == 0 || result == -1);
    EXPECT_EQ(corners.size(), result == 0 ? 4u : 0u);
    for (const cv::Point2f& p : corners) EXPECT_TRUE(cv::Rect2f(0, 0, 300, 300).contains(p)) << p;
  }
}

// A three-channel image is not turned away by a return code; the call throws an OpenCV exception.
TEST(DecodeCornerMarks, ColourImageIsAnOpenCvError) {
  RecognitionContext context;
  std::vector<cv::Point2f> corners;
  EXPECT_THROW(DecodeCornerMarks(context, cv::Mat(50, 50, CV_8UC3), corners), cv::Exception);
}

}  // namespace
