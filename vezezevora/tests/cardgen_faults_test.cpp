// Generated cards with printed faults, through the library's first steps:
// the corner marks and the version mark are still found and read, and on
// the binarised 680 x 800 working card the code readers cut from, a solid
// box is black up to its edge pixels and a cut frame side is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/toolkit/testing/artifacts.h"
#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/tests/cardgen/card_generator.h"

namespace {

struct Reading {
  std::vector<cv::Point2f> ordered;
  std::string version;
  int32_t rowY = 0;
  cv::Mat working;  // the straightened card binarised at its own size, resized to 680 x 800
};

Reading ReadCard(const cv::Mat& image) {
  Reading reading;
  RecognitionContext context;
  std::vector<cv::Point2f> corners;
  if (FindCornerMarks(corners, context, image) != 0) return reading;
  OrderCornerPoints(corners, reading.ordered);
  if (reading.ordered.size() != 4) return reading;
  const auto& p = reading.ordered;
  const cv::Mat straight = StraightenCard(image, p[0], p[1], p[3], p[2], 0);
  cv::Mat card = ResizeCardTo680x800(straight);
  unsigned char flip = 0;
  int32_t rowHeight = 0;
  ReadVersionMark(context, card, reading.version, flip, reading.rowY, rowHeight);
  cv::resize(BinarizeLocalMean(straight, 5), reading.working, cv::Size(680, 800), 0, 0, cv::INTER_AREA);
  return reading;
}

// Card units -> pixels of the 680 x 800 working card, whole pixels inside.
cv::Rect WorkingPixels(const cardgen::CardTruth& truth, const cardgen::CardRect& r) {
  const double sx = truth.layout == "640x945" ? 680.0 / 640 : 1.0;
  const double sy = truth.layout == "640x945" ? 800.0 / 945 : 1.0;
  const int x0 = static_cast<int>(std::ceil(r.x * sx)), y0 = static_cast<int>(std::ceil(r.y * sy));
  const int x1 = static_cast<int>(std::floor(r.Right() * sx)), y1 = static_cast<int>(std::floor(r.Bottom() * sy));
  return cv::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Longest run of ink (below 128) along any row of an area.
int LongestInkRun(const cv::Mat& area) {
  int longest = 0;
  for (int y = 0; y < area.rows; ++y)
    for (int x = 0, run = 0; x < area.cols; ++x) longest = std::max(longest, run = area.at<uchar>(y, x) < 128 ? run + 1 : 0);
  return longest;
}

struct FaultCase {
  const char* name;
  const char* version;
  int dpi;
  std::function<void(cardgen::CardRequest&)> apply;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultedCards : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultedCards, CornersAndVersionAreReadAndTheFaultReachesTheWorkingCard) {
  cardgen::CardRequest request;
  request.version = GetParam().version;
  request.dpi = GetParam().dpi;
  request.seed = 17;
  request.answerCode = "271828182";
  GetParam().apply(request);
  std::string error;
  const std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
  ASSERT_TRUE(card) << error;
  const cardgen::CardTruth& truth = card->truth;
  const Reading reading = ReadCard(card->image);
  ASSERT_EQ(reading.ordered.size(), 4u);
  const double tolerance = std::max(1.0, std::min(card->image.cols, card->image.rows) / 800.0) + 1.0;
  for (size_t k = 0; k < 4; ++k)
    EXPECT_LE(cv::norm(cv::Point2d(reading.ordered[k]) - truth.cornersInImageOrder[k]), tolerance) << "corner " << k;
  EXPECT_EQ(reading.version, truth.version);
  const double unitsHigh = truth.layout == "640x945" ? 945.0 : 800.0;
  EXPECT_NEAR(reading.rowY, (truth.versionRow.y + truth.versionRow.height / 2) * 800.0 / unitsHigh, 2.0);
  ASSERT_FALSE(reading.working.empty());

  for (const cardgen::StudentMark& m : truth.marks) {
    if (m.style != cardgen::MarkStyle::kSolid) continue;
    // A pixel in from each edge: straightening places the card to about a
    // pixel, and the edge rows are shared with the paper.
    cv::Rect box = WorkingPixels(truth, m.box);
    box = cv::Rect(box.x + 1, box.y + 1, box.width - 2, box.height - 2) & cv::Rect(0, 0, 680, 800);
    ASSERT_GE(box.area(), 10 * 8);
    double lightest = 0;
    cv::minMaxLoc(reading.working(box), nullptr, &lightest);
    EXPECT_EQ(lightest, 0) << "solid box of column " << m.index << " at " << box;
  }
  const std::optional<cardgen::CardLayout> layout = cardgen::MakeCardLayout(request.version, request.family);
  const cv::Rect inside = WorkingPixels(truth, layout->codeFrame->Inner());
  if (request.codeFaults.frameCut == "right") {
    // From the last box column to the card's edge, no side closes the frame.
    const cv::Rect edge(inside.br().x - 6, inside.y + 4, 680 - (inside.br().x - 6), inside.height - 8);
    EXPECT_EQ(cv::countNonZero(reading.working(edge) < 128), 0);
  }
  if (request.codeFaults.frameCut == "top") {
    // From the band's top at y 20 down to the title over the boxes, no line
    // runs across the frame.
    const cv::Rect band(290, 20, 680 - 290, 10);
    EXPECT_LT(LongestInkRun(reading.working(band)), 8);
  }
  if (HasFailure()) {
    const std::string base = toolkit::testing::ArtifactPath(std::string("cardgen_faults_") + GetParam().name);
    cv::imwrite(base + "_card.png", card->image);
    cv::imwrite(base + "_working.png", reading.working);
  }
}

void AllMarkFaults(cardgen::CardRequest& r) {
  r.codeFaults.solidColumns = {0, 5, 8};
  r.codeFaults.extraMarks = {{1, 0}, {6, 9}};
  r.codeFaults.mergedBoxes = {{2, 3}, {7, 0}};
  r.mergedFixedBlock = 1;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultedCards,
    testing::Values(FaultCase{"V1MarksAndRightCut", "1", 200,
                              [](cardgen::CardRequest& r) {
                                AllMarkFaults(r);
                                r.codeFaults.frameCut = "right";
                              }},
                    FaultCase{"V3MarksAt150", "3", 150, AllMarkFaults},
                    FaultCase{"V5MarksAndRightCut", "5", 200,
                              [](cardgen::CardRequest& r) {
                                AllMarkFaults(r);
                                r.codeFaults.frameCut = "right";
                              }},
                    FaultCase{"V1TopCutAt100", "1", 100, [](cardgen::CardRequest& r) { r.codeFaults.frameCut = "top"; }},
                    FaultCase{"V1TopCutAt300", "1", 300, [](cardgen::CardRequest& r) { r.codeFaults.frameCut = "top"; }},
                    FaultCase{"V3FamilyATopCut", "3", 200,
                              [](cardgen::CardRequest& r) {
                                r.family = "A";
                                r.codeFaults.frameCut = "top";
                              }},
                    FaultCase{"V5TopCut", "5", 200, [](cardgen::CardRequest& r) { r.codeFaults.frameCut = "top"; }}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
