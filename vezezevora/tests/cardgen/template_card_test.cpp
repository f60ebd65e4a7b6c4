// Blank template cards: the truth lies on the printed ink, quarter turns are
// exact pixel permutations, the version band holds the bars asked for, and
// requests that cannot be drawn are refused.
#include "vezezevora/tests/cardgen/template_card.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace cardgen {
namespace {

// Pixels at or below this grey count as ink; it lies between the generator's paper and ink greys,
// which leaves room for blur and noise.
constexpr int kInkLimit = 175;

// A refused request fails the test with its error and yields an empty card, which callers catch by
// asserting that the image is not empty.
TemplateCard Generate(const TemplateCardRequest& request) {
  std::string error;
  std::optional<TemplateCard> card = GenerateTemplateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : TemplateCard{};
}

// True when the brightest pixel of r is ink, which means every pixel is.
bool AllInk(const cv::Mat& image, const cv::Rect& r) {
  double highest = 0;
  cv::minMaxLoc(image(r), nullptr, &highest);
  return highest <= kInkLimit;
}

// True when the darkest pixel of r is paper, which means no pixel is ink.
bool NoInk(const cv::Mat& image, const cv::Rect& r) {
  double lowest = 0;
  cv::minMaxLoc(image(r), &lowest);
  return lowest > kInkLimit;
}

// Truth boxes are relative to the first mark's centre; adding that centre gives image coordinates.
cv::Rect InImage(const TemplateCardTruth& t, const std::array<int, 4>& box) {
  return cv::Rect(box[0], box[1], box[2], box[3]) + t.firstMarkCentre;
}

// The ink runs along one image row, as (start, length).
std::vector<std::pair<int, int>> InkRuns(const cv::Mat& image, int y, int x0, int x1) {
  std::vector<std::pair<int, int>> runs;
  for (int x = x0; x < x1; ++x) {
    const bool ink = image.at<uint8_t>(y, x) <= kInkLimit;
    if (ink && (runs.empty() || runs.back().first + runs.back().second != x)) runs.push_back({x, 0});
    if (ink) ++runs.back().second;
  }
  return runs;
}

// Noise is on, so the byte comparison also covers seeded noise; seed 5 must change the segments of
// at least one top row.
TEST(TemplateCard, SameRequestSameBytesAndTheSeedChoosesTheSegments) {
  TemplateCardRequest request;
  request.seed = 4;
  request.noiseSigma = 5;
  const TemplateCard a = Generate(request);
  const TemplateCard b = Generate(request);
  ASSERT_FALSE(a.image.empty());
  EXPECT_EQ(cv::norm(a.image, b.image, cv::NORM_INF), 0);
  request.seed = 5;
  const TemplateCard c = Generate(request);
  bool segmentsDiffer = false;
  for (size_t k = 0; k < a.truth.toplines.size(); ++k) segmentsDiffer |= a.truth.toplines[k] != c.truth.toplines[k];
  EXPECT_TRUE(segmentsDiffer);
}

TEST(TemplateCard, TruthLiesOnThePrintedInk) {
  for (double scale : {1.0, 1.5}) {
    TemplateCardRequest request;
    request.scale = scale;
    const TemplateCard card = Generate(request);
    const TemplateCardTruth& t = card.truth;
    ASSERT_FALSE(card.image.empty());
    SCOPED_TRACE(scale);
    // One-pixel rects at the mark centre, and at the far mark's centre reached through the anchor,
    // must be ink.
    EXPECT_TRUE(AllInk(card.image, {t.firstMarkCentre, cv::Size(1, 1)}));
    EXPECT_TRUE(AllInk(card.image, {t.firstMarkCentre + cv::Point(t.anchor[2], t.anchor[3]), cv::Size(1, 1)}));
    for (const auto& lines : {t.toplines, t.btlines}) {
      ASSERT_GE(lines.size(), 1u);
      for (const auto& line : lines) {
        ASSERT_GE(line.size(), 2u);
        for (const cv::Rect& s : line) {
          const cv::Rect r = s + t.firstMarkCentre;
          EXPECT_EQ(r.height, t.lwidth);
          EXPECT_TRUE(AllInk(card.image, r));
          // Each segment is exactly lwidth high, with blank pixels directly above it, directly
          // below it and to its left.
          EXPECT_TRUE(NoInk(card.image, cv::Rect(r.x, r.y - 1, r.width, 1)));
          EXPECT_TRUE(NoInk(card.image, cv::Rect(r.x, r.y + r.height, r.width, 1)));
          EXPECT_TRUE(NoInk(card.image, cv::Rect(r.x - 1, r.y, 1, r.height)));
        }
      }
    }
    // The boxes are blank inside the frame and bounded by lines of lwidth.
    for (const auto& box : {t.topbox, t.btbox}) {
      const cv::Rect r = InImage(t, box);
      // A box's first row and first column are blank, while the lwidth-thick bands above it, below
      // it and to its left are ink.
      EXPECT_TRUE(NoInk(card.image, cv::Rect(r.x, r.y, r.width, 1)));
      EXPECT_TRUE(AllInk(card.image, cv::Rect(r.x, r.y - t.lwidth, r.width, t.lwidth)));
      EXPECT_TRUE(AllInk(card.image, cv::Rect(r.x, r.y + r.height, r.width, t.lwidth)));
      EXPECT_TRUE(AllInk(card.image, cv::Rect(r.x - t.lwidth, r.y, t.lwidth, r.height)));
      EXPECT_TRUE(NoInk(card.image, cv::Rect(r.x, r.y, 1, r.height)));
    }
    const cv::Rect bar = InImage(t, t.verbar);
    // The default long and short bars give two runs along the band's top row, with blank rows
    // directly above and below them.
    EXPECT_EQ(InkRuns(card.image, bar.y, bar.x, bar.x + bar.width).size(), 2u);
    EXPECT_TRUE(InkRuns(card.image, bar.y - 1, bar.x, bar.x + bar.width).empty());
    EXPECT_TRUE(InkRuns(card.image, bar.y + bar.height, bar.x, bar.x + bar.width).empty());
  }
}

TEST(TemplateCard, VersionBandHoldsTheBarsAskedFor) {
  struct Case {
    TemplateBars bars;
    size_t count;
  };
  for (const Case& c : {Case{TemplateBars::kLongShort, 2}, Case{TemplateBars::kEqual, 2}, Case{TemplateBars::kOne, 1},
                        Case{TemplateBars::kThree, 3}}) {
    TemplateCardRequest request;
    request.bars = c.bars;
    const TemplateCard card = Generate(request);
    const cv::Rect bar = InImage(card.truth, card.truth.verbar);
    // Runs are counted along the middle row of the bar band.
    const auto runs = InkRuns(card.image, bar.y + bar.height / 2, bar.x, bar.x + bar.width);
    ASSERT_EQ(runs.size(), c.count) << static_cast<int>(c.bars);
    int inked = 0;
    for (const auto& run : runs) inked += run.second;
    // Bars and frame sides together make the band rows frame-like.
    EXPECT_GT(inked, 3 * (bar.width + 2 * card.truth.lwidth) / 4);
    if (c.bars == TemplateBars::kEqual) {
      EXPECT_EQ(runs[0].second, runs[1].second);
    }
    if (c.bars == TemplateBars::kLongShort) {
      // The long and short bars must differ by more than a quarter of their sum; with the defaults
      // the difference is 142 of 512.
      const double r = double(runs[0].second - runs[1].second) / (runs[0].second + runs[1].second);
      EXPECT_GT(r, 0.25);
    }
  }
}

// Blur and noise are on, so the check shows that the effects are applied before turning; the truth
// stays the upright card's.
TEST(TemplateCard, QuarterTurnsPermuteTheUprightPixels) {
  TemplateCardRequest request;
  request.noiseSigma = 6;
  request.blurSigma = 0.8;
  const TemplateCard upright = Generate(request);
  struct Case {
    int rotate;
    int code;
  };
  for (const Case& c : {Case{90, cv::ROTATE_90_CLOCKWISE}, Case{180, cv::ROTATE_180},
                        Case{270, cv::ROTATE_90_COUNTERCLOCKWISE}}) {
    request.rotate = c.rotate;
    const TemplateCard turned = Generate(request);
    cv::Mat expected;
    cv::rotate(upright.image, expected, c.code);
    ASSERT_EQ(turned.image.size(), expected.size()) << c.rotate;
    EXPECT_EQ(cv::norm(turned.image, expected, cv::NORM_INF), 0) << c.rotate;
    EXPECT_EQ(turned.truth.topbox, upright.truth.topbox) << "the truth is the upright card's";
  }
}

// Differences 40, 60 and 42 give a median of 42 for the top and a smallest of 40 for the bottom. A
// single row at 30 gives 15 and lies 30 below the top box's top.
TEST(TemplateCard, SpansFollowTheRowPositions) {
  TemplateCardRequest request;
  request.topRows = {20, 60, 120, 162};
  request.bottomRows = {20, 60, 120, 162};
  const TemplateCard card = Generate(request);
  EXPECT_EQ(card.truth.toprspan, 42);
  EXPECT_EQ(card.truth.btrspan, 40);
  request.topRows = {30};
  EXPECT_EQ(Generate(request).truth.toprspan, 15);
  EXPECT_EQ(Generate(request).truth.toplines[0][0].y, card.truth.topbox[1] + 30);
}

TEST(TemplateCard, RefusesRequestsItCannotDraw) {
  std::vector<std::pair<const char*, TemplateCardRequest>> cases;
  // Each case changes one field of the default request, which can be drawn, so the refusal comes
  // from that field alone: a line width of 1, marks of side 6 and bars 6 high break the pixel
  // limits, and rows 30 and 33 are closer than L + 3.
  auto add = [&cases](const char* name, auto change) {
    TemplateCardRequest r;
    change(r);
    cases.push_back({name, r});
  };
  add("rotation", [](TemplateCardRequest& r) { r.rotate = 45; });
  add("scale", [](TemplateCardRequest& r) { r.scale = 0; });
  add("line width", [](TemplateCardRequest& r) { r.lineWidth = 1; });
  add("marks", [](TemplateCardRequest& r) { r.markSide = 6; });
  add("blur", [](TemplateCardRequest& r) { r.blurSigma = 3; });
  add("row above its box", [](TemplateCardRequest& r) { r.topRows = {2}; });
  add("row below its box", [](TemplateCardRequest& r) { r.bottomRows = {r.bottomBoxHeight - 4}; });
  add("rows merge", [](TemplateCardRequest& r) { r.topRows = {30, 33}; });
  add("thin bars", [](TemplateCardRequest& r) { r.barHeight = 6; });
  for (const auto& [name, request] : cases) {
    std::string error;
    EXPECT_FALSE(GenerateTemplateCard(request, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

}  // namespace
}  // namespace cardgen
