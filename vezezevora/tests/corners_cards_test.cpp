// The corner road on generated answer cards: corner marks found as closely
// as the contour search on a reduced card allows, every quarter turn
// straightened to the same upright card, and every version mark read.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_sets.h"
#include "vezezevora/tests/upright_card.h"

namespace {

using Reading = uprightcard::UprightCard;
using uprightcard::Generate;

// Every test reads its generated card through this one call, so the straightened card, its
// corners, version, turn, flip and row position all come from uprightcard::Straighten.
Reading ReadCard(const cv::Mat& image) { return uprightcard::Straighten(image); }

// The contour search answers in pixels of a copy reduced by this factor.
double ReductionFactor(const cv::Mat& image) { return std::max(1.0, std::min(image.cols, image.rows) / 800.0); }

// Largest distance between a found corner and the true corner at the same index, so one bad corner
// fails the card however good the other three are; e.g. errors of 0.5, 1.2, 0.3 and 2.0 pixels
// give 2.0. It reads four entries, so callers assert the size first.
double WorstCornerError(const Reading& reading, const cardgen::CardTruth& truth) {
  double worst = 0;
  for (size_t k = 0; k < 4; ++k) {
    worst = std::max(worst, cv::norm(cv::Point2d(reading.ordered[k]) - truth.cornersInImageOrder[k]));
  }
  return worst;
}

// The row's centre on the 680 x 800 working card, from the card-unit truth.
double ExpectedRowY(const cardgen::CardTruth& truth) {
  // Cards of the "640x945" layout are 945 units high and every other layout 800, so the truth is
  // scaled by 800 / unitsHigh; e.g. a row at y 100, 20 high, on a 640x945 card gives (100 + 10) *
  // 800 / 945, about 93.1.
  double unitsHigh = truth.layout == "640x945" ? 945.0 : 800.0;
  return (truth.versionRow.y + truth.versionRow.height / 2) * 800.0 / unitsHigh;
}

// One clean card to generate: the version string the generator and the reader both use, and the
// scan resolution.
struct CleanCase {
  const char* version;
  int dpi;
};

// Lets gtest name a failing case as, say, "v2.1 150 dpi" instead of dumping its bytes.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << "v" << c.version << " " << c.dpi << " dpi"; }

class CleanCards : public testing::TestWithParam<CleanCase> {};

// The seed is fixed, so every run draws the same card. The corner tolerance is the reduction
// factor plus one pixel: below 800 pixels on the shorter side the factor stays 1, giving 2 pixels;
// a shorter side of 1600 would give 2 + 1 = 3.
TEST_P(CleanCards, CornersVersionAndRow) {
  cardgen::CardRequest request;
  request.version = GetParam().version;
  request.dpi = GetParam().dpi;
  request.seed = 11;
  cardgen::GeneratedCard card;
  ASSERT_TRUE(Generate(request, &card));
  Reading reading = ReadCard(card.image);
  ASSERT_EQ(reading.ordered.size(), 4u);
  EXPECT_LE(WorstCornerError(reading, card.truth), ReductionFactor(card.image) + 1.0);
  EXPECT_EQ(reading.version, card.truth.version);
  EXPECT_EQ(reading.turn, 0);
  EXPECT_EQ(reading.flip, 0);
  EXPECT_NEAR(reading.rowY, ExpectedRowY(card.truth), 2.0);
}

// Five versions at 150 and 300 dpi, ten cards in all, so each version is read both where the
// reduced copy is at or near full size and where it is shrunk further.
INSTANTIATE_TEST_SUITE_P(Versions, CleanCards,
                         testing::Values(CleanCase{"1", 150}, CleanCase{"2", 150}, CleanCase{"2.1", 150},
                                         CleanCase{"3", 150}, CleanCase{"5", 150}, CleanCase{"1", 300},
                                         CleanCase{"2", 300}, CleanCase{"2.1", 300}, CleanCase{"3", 300},
                                         CleanCase{"5", 300}),
                         [](const testing::TestParamInfo<CleanCase>& info) {
                           std::string name = std::string("V") + info.param.version + "At" + std::to_string(info.param.dpi);
                           // Test names may hold only letters, digits and underscores, so the dot
                           // goes; version "2.1" at 150 dpi becomes V2_1At150.
                           for (char& c : name) c = c == '.' ? '_' : c;
                           return name;
                         });

// Blurred, so that a pixel's worth of misregistration of fine print does
// not count, only where the card's content lies.
cv::Mat Smoothed(const cv::Mat& card) {
  cv::Mat smooth;
  cv::GaussianBlur(card, smooth, cv::Size(), 2.0);
  return smooth;
}

// Mean absolute grey-level difference of the blurred cards; absdiff needs both of the same size
// and type, which holds because every quarter turn straightens to the same working card.
double MeanDifference(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat difference;
  cv::absdiff(Smoothed(a), Smoothed(b), difference);
  return cv::mean(difference)[0];
}

// Phase correlation of the blurred cards as floats gives the translation between them, and its
// length is returned; e.g. a shift of (1.2, 1.6) pixels gives 2.0.
double Shift(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat fa, fb;
  Smoothed(a).convertTo(fa, CV_32F);
  Smoothed(b).convertTo(fb, CV_32F);
  cv::Point2d shift = cv::phaseCorrelate(fa, fb);
  return std::hypot(shift.x, shift.y);
}

class QuarterTurns : public testing::TestWithParam<const char*> {};

TEST_P(QuarterTurns, AllStraightenToTheSameUprightCard) {
  cv::Mat upright;
  // The 0 turn must come first in this list: it stores the upright card that every later turn is
  // compared with.
  for (int rotate : {0, 90, 180, 270}) {
    SCOPED_TRACE("turned " + std::to_string(rotate));
    cardgen::CardRequest request;
    request.version = GetParam();
    request.dpi = 150;
    request.seed = 5;
    request.degrade.rotate = rotate;
    cardgen::GeneratedCard card;
    ASSERT_TRUE(Generate(request, &card));
    Reading reading = ReadCard(card.image);
    ASSERT_EQ(reading.version, card.truth.version);
    // Quarter turns are read after the 90-degree turn; upside down the
    // version mark turns the card.
    EXPECT_EQ(reading.turn, rotate % 180 == 0 ? 0 : 1);
    // Turns of 180 and 270 leave the card upside down after any quarter turn, so only those two
    // need the version mark's flip.
    EXPECT_EQ(reading.flip, rotate >= 180 ? 1 : 0);
    EXPECT_NEAR(reading.rowY, ExpectedRowY(card.truth), 2.0);
    if (rotate == 0) {
      upright = reading.card;
      continue;
    }
    // Two checks against the upright card: it must be no more than 2 pixels away, and its mean
    // difference must stay under 10.
    EXPECT_LE(Shift(reading.card, upright), 2.0);
    EXPECT_LE(MeanDifference(reading.card, upright), 10.0);
    cv::Mat upsideDown;
    // The upright card turned half way round: a mean difference of at least 20 from it shows the
    // measure really tells orientations apart, so passing the 10 above is not just a flat card.
    cv::flip(upright, upsideDown, -1);
    EXPECT_GE(MeanDifference(reading.card, upsideDown), 20.0) << "the comparison must see a wrong orientation";
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, QuarterTurns, testing::Values("1", "2", "2.1", "3", "5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = std::string("V") + info.param;
                           for (char& c : name) c = c == '.' ? '_' : c;
                           return name;
                         });

// A named scan defect: apply changes the request after version, resolution and seed are set, so a
// case only states what it damages.
struct DegradedCase {
  const char* name;
  const char* version;
  int dpi;
  void (*apply)(cardgen::CardRequest&);
};

void PrintTo(const DegradedCase& c, std::ostream* os) { *os << c.name; }

class DegradedCards : public testing::TestWithParam<DegradedCase> {};

// Damaged scans get twice the clean tolerance; the version must still read exactly, but turn, flip
// and row are not checked here.
TEST_P(DegradedCards, CornersWithinTwiceTheCleanTolerance) {
  cardgen::CardRequest request;
  request.version = GetParam().version;
  request.dpi = GetParam().dpi;
  request.seed = 23;
  GetParam().apply(request);
  cardgen::GeneratedCard card;
  ASSERT_TRUE(Generate(request, &card));
  Reading reading = ReadCard(card.image);
  ASSERT_EQ(reading.ordered.size(), 4u);
  EXPECT_LE(WorstCornerError(reading, card.truth), 2 * (ReductionFactor(card.image) + 1.0));
  EXPECT_EQ(reading.version, card.truth.version);
}

// Each name becomes a test name through the instantiation below, so names must be unique and made
// only of letters, digits and underscores.
const DegradedCase kDegradedCases[] = {
    {"Skew", "1", 150, [](cardgen::CardRequest& r) { r.degrade.skewDegrees = 2.5; }},
    {"SkewBack", "3", 300,
     [](cardgen::CardRequest& r) {
       r.degrade.skewDegrees = -2.5;
       r.degrade.scale = 0.95;
     }},
    {"Perspective", "2", 150, [](cardgen::CardRequest& r) { r.degrade.perspective = 0.025; }},
    {"Scale", "2.1", 150, [](cardgen::CardRequest& r) { r.degrade.scale = 0.8; }},
    {"Blur", "5", 150, [](cardgen::CardRequest& r) { r.degrade.blurSigma = 1.8; }},
    {"Noise", "1", 150, [](cardgen::CardRequest& r) { r.degrade.noiseSigma = 14; }},
    {"Jpeg", "3", 300,
     [](cardgen::CardRequest& r) {
       r.format = cardgen::ImageFormat::kJpeg;
       r.jpegQuality = 25;
     }},
    {"Lighting", "2", 150, [](cardgen::CardRequest& r) { r.degrade.lighting = 0.45; }},
    {"Streaks", "5", 150, [](cardgen::CardRequest& r) { r.degrade.streaks = 8; }},
    {"Dither", "1", 150, [](cardgen::CardRequest& r) { r.degrade.dither = true; }},
    {"SkewBlurAndNoise", "2.1", 150,
     [](cardgen::CardRequest& r) {
       r.degrade.skewDegrees = -2;
       r.degrade.blurSigma = 1.2;
       r.degrade.noiseSigma = 8;
     }},
    {"MildMix1", "1", 150, [](cardgen::CardRequest& r) { r.degrade = cardgen::RandomDegradation(1, false); }},
    {"MildMix2", "2", 300, [](cardgen::CardRequest& r) { r.degrade = cardgen::RandomDegradation(2, false); }},
    {"MildMix3", "5", 150, [](cardgen::CardRequest& r) { r.degrade = cardgen::RandomDegradation(3, false); }},
    {"MildMix4", "3", 150, [](cardgen::CardRequest& r) { r.degrade = cardgen::RandomDegradation(4, false); }},
};

INSTANTIATE_TEST_SUITE_P(Scans, DegradedCards, testing::ValuesIn(kDegradedCases),
                         [](const testing::TestParamInfo<DegradedCase>& info) { return info.param.name; });

// Generates a clean version-3 card, erases its version row, and checks that the corners are still
// found while no turn yields a known version.
TEST(VersionMarkOnCards, ErasedBarsReadAsNoVersion) {
  cardgen::CardRequest request;
  request.version = "3";
  request.dpi = 150;
  request.seed = 8;
  cardgen::GeneratedCard card;
  ASSERT_TRUE(Generate(request, &card));
  // Paint the version row over with the paper around it.
  const cardgen::CardRect& row = card.truth.versionRow;
  // The version row, widened by 4 card units on each side, is mapped through the card-to-image
  // homography and divided by the third coordinate, giving its corners in image pixels.
  std::vector<cv::Point> quad;
  for (cv::Point2d corner : {cv::Point2d(row.x - 4, row.y - 4), cv::Point2d(row.Right() + 4, row.y - 4),
                             cv::Point2d(row.Right() + 4, row.Bottom() + 4), cv::Point2d(row.x - 4, row.Bottom() + 4)}) {
    cv::Vec3d mapped = card.truth.cardToImage * cv::Vec3d(corner.x, corner.y, 1.0);
    quad.emplace_back(cvRound(mapped[0] / mapped[2]), cvRound(mapped[1] / mapped[2]));
  }
  // The grey just outside the row's top-left corner is taken as the paper, so the fill matches the
  // card around it; this reads one byte and assumes an 8-bit single-channel image.
  cv::Scalar paper = card.image.at<uint8_t>(quad[0]);
  cv::fillConvexPoly(card.image, quad, paper);

  Reading reading = ReadCard(card.image);
  ASSERT_EQ(reading.ordered.size(), 4u) << "the marks are still there";
  // A turn of -1 is the reading's answer when no orientation gives a version it knows.
  EXPECT_EQ(reading.turn, -1) << "no turn reads a known version; read " << reading.version;
}

}  // namespace
