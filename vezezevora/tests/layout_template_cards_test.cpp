// Template learning on generated blank cards: the learnt numbers match the
// printed ones, every quarter turn is brought upright, cards whose version
// band cannot tell up from down are refused, and the preview is shown once.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/toolkit/testing/artifacts.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/layout/template_learning.h"
#include "vezezevora/tests/cardgen/template_card.h"
#include "vezezevora/tests/recording_display.h"

namespace {

using cardgen::TemplateBars;
using cardgen::TemplateCard;
using cardgen::TemplateCardRequest;
using cardgen::TemplateCardTruth;

using marksight_test::RecordingDisplay;

TemplateCard Generate(const TemplateCardRequest& request) {
  std::string error;
  std::optional<TemplateCard> card = cardgen::GenerateTemplateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : TemplateCard{};
}

std::string Describe(const std::vector<CardTemplate::Line>& lines) {
  std::ostringstream text;
  for (const auto& line : lines) {
    text << "  [";
    for (const cv::Rect& r : line) text << " " << r;
    text << " ]\n";
  }
  return text.str();
}

std::string Describe(const TemplateCardTruth& t) {
  std::ostringstream text;
  auto box = [&text](const char* name, const std::array<int, 4>& b) {
    text << name << " " << b[0] << " " << b[1] << " " << b[2] << " " << b[3] << "\n";
  };
  box("topbox", t.topbox);
  box("btbox", t.btbox);
  box("verbar", t.verbar);
  box("anchor", t.anchor);
  text << "lwidth " << t.lwidth << " toprspan " << t.toprspan << " btrspan " << t.btrspan << "\ntoplines\n"
       << Describe(t.toplines) << "btlines\n" << Describe(t.btlines);
  return text.str();
}

// Keeps a failing card and its truth for a person to look at.
void KeepOnFailure(const std::string& name, const TemplateCard& card) {
  if (!testing::Test::HasFailure()) return;
  cv::imwrite(toolkit::testing::ArtifactPath(name + ".png"), card.image);
  std::ofstream(toolkit::testing::ArtifactPath(name + ".truth.txt")) << Describe(card.truth);
}

void ExpectNear(const std::array<int, 4>& learnt, const std::array<int, 4>& truth, int tolerance, const char* name) {
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(learnt[k], truth[k], tolerance) << name << "[" << k << "]";
}

void ExpectLinesNear(const std::vector<CardTemplate::Line>& learnt, const std::vector<TemplateCardTruth::Line>& truth,
                     int tolerance, const char* name) {
  ASSERT_EQ(learnt.size(), truth.size()) << name << "\n" << Describe(learnt);
  for (size_t k = 0; k < truth.size(); ++k) {
    ASSERT_EQ(learnt[k].size(), truth[k].size()) << name << " line " << k;
    for (size_t s = 0; s < truth[k].size(); ++s) {
      const cv::Rect& a = learnt[k][s];
      const cv::Rect& b = truth[k][s];
      EXPECT_NEAR(a.x, b.x, tolerance) << name << " " << k << "." << s;
      EXPECT_NEAR(a.y, b.y, tolerance) << name << " " << k << "." << s;
      EXPECT_NEAR(a.width, b.width, tolerance) << name << " " << k << "." << s;
      EXPECT_NEAR(a.height, b.height, tolerance) << name << " " << k << "." << s;
    }
  }
}

// tolerance 0 for clean cards: the thresholded ink is the printed pixels.
void ExpectMatchesTruth(const CardTemplate& learnt, const TemplateCardTruth& truth, int tolerance) {
  EXPECT_NEAR(learnt.lwidth, truth.lwidth, tolerance);
  ExpectNear(learnt.topbox, truth.topbox, tolerance, "topbox");
  ExpectNear(learnt.btbox, truth.btbox, tolerance, "btbox");
  ExpectNear(learnt.verbar, truth.verbar, tolerance, "verbar");
  ExpectNear(learnt.anchor, truth.anchor, tolerance, "anchor");
  EXPECT_EQ(learnt.anchor[0], 0);
  EXPECT_EQ(learnt.anchor[1], 0);
  EXPECT_NEAR(learnt.toprspan, truth.toprspan, tolerance);
  EXPECT_NEAR(learnt.btrspan, truth.btrspan, tolerance);
  ExpectLinesNear(learnt.toplines, truth.toplines, tolerance, "toplines");
  ExpectLinesNear(learnt.btlines, truth.btlines, tolerance, "btlines");
}

// The working matrix as the measurement makes it: the five-pixel margin cut.
cv::Mat WorkingMatrix(const cv::Mat& grey) { return grey(cv::Rect(5, 5, grey.cols - 10, grey.rows - 10)).clone(); }

cv::Mat Turned(const cv::Mat& m, int angle) {
  cv::Mat copy = m.clone();
  RotateCardImage(copy, angle);
  return copy;
}

bool Same(const cv::Mat& a, const cv::Mat& b) { return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0; }

// A template with a value in every field, to see that a failure leaves it.
CardTemplate Filled() {
  CardTemplate t;
  t.toplines = {{{1, 2, 3, 4}}};
  t.btlines = {{{5, 6, 7, 8}}, {{9, 10, 11, 12}}};
  t.topbox = {1, 2, 3, 4};
  t.btbox = {5, 6, 7, 8};
  t.verbar = {9, 10, 11, 12};
  t.anchor = {13, 14, 15, 16};
  t.lwidth = 17;
  t.toprspan = 18;
  t.btrspan = 19;
  return t;
}

void ExpectFilled(const CardTemplate& t) {
  const CardTemplate f = Filled();
  EXPECT_EQ(t.toplines, f.toplines);
  EXPECT_EQ(t.btlines, f.btlines);
  EXPECT_EQ(t.topbox, f.topbox);
  EXPECT_EQ(t.btbox, f.btbox);
  EXPECT_EQ(t.verbar, f.verbar);
  EXPECT_EQ(t.anchor, f.anchor);
  EXPECT_EQ(t.lwidth, f.lwidth);
  EXPECT_EQ(t.toprspan, f.toprspan);
  EXPECT_EQ(t.btrspan, f.btrspan);
}

class TemplateCardsTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = InstallInspectionDisplay(recorder_); }
  void TearDown() override { InstallInspectionDisplay(previous_); }

  std::shared_ptr<RecordingDisplay> recorder_ = std::make_shared<RecordingDisplay>();
  std::shared_ptr<InspectionDisplay> previous_;
};

TEST_F(TemplateCardsTest, CleanUprightCardIsLearntExactlyAtTheFirstTry) {
  for (double scale : {1.0, 1.5}) {
    TemplateCardRequest request;
    request.scale = scale;
    request.seed = 3;
    const TemplateCard card = Generate(request);
    SCOPED_TRACE(scale);
    cv::Mat m = WorkingMatrix(card.image);
    const cv::Mat before = m.clone();
    CardTemplate found;
    ASSERT_EQ(FindTemplateOrientation(m, found), 0);
    EXPECT_TRUE(Same(m, before)) << "learnt as loaded, not turned";

    const cv::Mat image = card.image.clone();
    CardTemplate learnt;
    ASSERT_EQ(AnalyzeBlankCard(card.image, learnt), 0);
    EXPECT_TRUE(Same(card.image, image)) << "the image is left as it was";
    ExpectMatchesTruth(learnt, card.truth, 0);
    KeepOnFailure("template-upright-" + std::to_string(scale), card);
  }
}

TEST_F(TemplateCardsTest, PositionsAreRelativeToTheFirstMarkCentre) {
  // With the default frame, marks and line width, these put the first top
  // segment 100 right of and 50 below the top-left mark's centre.
  TemplateCardRequest request;
  request.topRowIndent = 79;
  request.topRows = {29, 90};
  const TemplateCard card = Generate(request);
  ASSERT_EQ(card.truth.toplines[0][0].tl(), cv::Point(100, 50));
  for (int rotate : {0, 180}) {
    request.rotate = rotate;
    CardTemplate learnt;
    ASSERT_EQ(AnalyzeBlankCard(Generate(request).image, learnt), 0) << rotate;
    EXPECT_EQ(learnt.anchor[0], 0);
    EXPECT_EQ(learnt.anchor[1], 0);
    ASSERT_FALSE(learnt.toplines.empty());
    EXPECT_EQ(learnt.toplines[0][0].x, 100) << rotate;
    EXPECT_EQ(learnt.toplines[0][0].y, 50) << rotate;
  }
}

// Blur moves each printed edge by up to a pixel across the threshold, so
// lines grow by up to two pixels and edges move by one. The degradations
// keep the pixel beside a line clearly on one side of the threshold: where
// it straddles it (a blur near 0.8 with darker light), the frame's inner
// edge breaks up into partly inked columns that count as a third bar of the
// version band, and the measurement, made for clean scans, refuses the card.
TEST_F(TemplateCardsTest, DegradedCardsInEveryTurnAreLearntUprightWithinTwoPixels) {
  struct Case {
    int rotate;
    uint64_t seed;
    double blur, noise, lighting;
  };
  const std::vector<Case> cases = {
      {0, 11, 1.0, 3, 0.15}, {90, 12, 0.5, 8, 0.1}, {180, 13, 1.0, 0, 0.05}, {270, 14, 0.5, 5, 0.05},
  };
  for (const Case& c : cases) {
    TemplateCardRequest request;
    request.rotate = c.rotate;
    request.seed = c.seed;
    request.blurSigma = c.blur;
    request.noiseSigma = c.noise;
    request.lighting = c.lighting;
    const TemplateCard card = Generate(request);
    SCOPED_TRACE(c.rotate);
    CardTemplate learnt;
    ASSERT_EQ(AnalyzeBlankCard(card.image, learnt), 0);
    ExpectMatchesTruth(learnt, card.truth, 2);
    KeepOnFailure("template-degraded-" + std::to_string(c.rotate), card);
  }
}

// Only the upright position passes (turned by a quarter the frame's rows
// are columns; upside down the long bar is on the right), so every card
// must end upright in the working matrix. For the half-turned card that is
// the fourth try, the one after the half turn.
TEST_F(TemplateCardsTest, TurnedCardsEndUprightAfterTheirTry) {
  TemplateCardRequest request;
  request.seed = 21;
  const TemplateCard upright = Generate(request);
  const cv::Mat uprightMatrix = WorkingMatrix(upright.image);
  for (int rotate : {90, 180, 270}) {
    request.rotate = rotate;
    const TemplateCard card = Generate(request);
    SCOPED_TRACE(rotate);
    cv::Mat m = WorkingMatrix(card.image);
    CardTemplate found;
    ASSERT_EQ(FindTemplateOrientation(m, found), 0);
    EXPECT_TRUE(Same(m, uprightMatrix));
    CardTemplate learnt;
    ASSERT_EQ(AnalyzeBlankCard(card.image, learnt), 0);
    ExpectMatchesTruth(learnt, card.truth, 0);
    KeepOnFailure("template-turned-" + std::to_string(rotate), card);
  }
}

TEST_F(TemplateCardsTest, EqualBarsAreLearntWithTheTallerBoxBelow) {
  TemplateCardRequest request;
  request.bars = TemplateBars::kEqual;
  request.topBoxHeight = 260;
  request.bottomBoxHeight = 220;
  request.bottomRows = {30, 80, 130, 175};
  request.topRows = {40, 90, 140, 190};
  const TemplateCard card = Generate(request);
  const cv::Mat upright = WorkingMatrix(card.image);
  CardTemplate tmpl = Filled();
  EXPECT_EQ(MeasureBinaryCard(upright, tmpl), -1) << "the taller top box fails upright";
  ExpectFilled(tmpl);

  cv::Mat m = upright.clone();
  CardTemplate found;
  ASSERT_EQ(FindTemplateOrientation(m, found), 0);
  EXPECT_TRUE(Same(m, Turned(upright, 180))) << "learnt after the half turn";
  CardTemplate learnt;
  ASSERT_EQ(AnalyzeBlankCard(card.image, learnt), 0);
  EXPECT_EQ(learnt.topbox[3], card.truth.btbox[3]);
  EXPECT_EQ(learnt.btbox[3], card.truth.topbox[3]);
  EXPECT_EQ(learnt.toplines.size(), card.truth.btlines.size());
  EXPECT_EQ(learnt.anchor, card.truth.anchor);

  // The same bars over a box at least as tall pass as loaded.
  request.topBoxHeight = request.bottomBoxHeight;
  request.topRows = request.bottomRows;
  const TemplateCard even = Generate(request);
  cv::Mat evenMatrix = WorkingMatrix(even.image);
  const cv::Mat evenBefore = evenMatrix.clone();
  ASSERT_EQ(FindTemplateOrientation(evenMatrix, found), 0);
  EXPECT_TRUE(Same(evenMatrix, evenBefore));
  ASSERT_EQ(AnalyzeBlankCard(even.image, learnt), 0);
  ExpectMatchesTruth(learnt, even.truth, 0);
  KeepOnFailure("template-equal-bars", card);
}

TEST_F(TemplateCardsTest, CardsThatCannotBeLearntLeaveTheTemplateAndShowNothing) {
  struct Case {
    const char* name;
    cv::Mat image;
  };
  std::vector<Case> cases;
  for (auto [name, bars] : {std::pair{"one bar", TemplateBars::kOne}, std::pair{"three bars", TemplateBars::kThree}}) {
    TemplateCardRequest request;
    request.bars = bars;
    for (int rotate : {0, 180}) {
      request.rotate = rotate;
      cases.push_back({name, Generate(request).image});
    }
  }
  cases.push_back({"blank", cv::Mat(700, 600, CV_8UC1, cv::Scalar(235))});
  cases.push_back({"black", cv::Mat(700, 600, CV_8UC1, cv::Scalar(0))});
  cases.push_back({"empty", cv::Mat()});
  cases.push_back({"no larger than the margins", cv::Mat(10, 300, CV_8UC1, cv::Scalar(0))});
  cases.push_back({"one column left", cv::Mat(300, 11, CV_8UC1, cv::Scalar(0))});
  cases.push_back({"16-bit", cv::Mat(100, 100, CV_16UC1, cv::Scalar(0))});
  cases.push_back({"two channels", cv::Mat(100, 100, CV_8UC2, cv::Scalar(0, 0))});
  for (const Case& c : cases) {
    CardTemplate tmpl = Filled();
    EXPECT_EQ(AnalyzeBlankCard(c.image, tmpl), -1) << c.name;
    ExpectFilled(tmpl);
  }
  EXPECT_TRUE(recorder_->windows.empty());
  EXPECT_EQ(recorder_->keyWaits, 0);
}

TEST_F(TemplateCardsTest, SuccessShowsOnePreviewEightHundredRowsHighAndWaitsOnce) {
  TemplateCardRequest request;
  request.seed = 8;
  request.scale = 1.3;
  const TemplateCard card = Generate(request);
  CardTemplate learnt;
  ASSERT_EQ(AnalyzeBlankCard(card.image, learnt), 0);
  ASSERT_EQ(recorder_->windows, std::vector<std::string>{"mattmp"});
  const int roiCols = learnt.anchor[2];
  const int roiRows = learnt.anchor[3];
  EXPECT_EQ(recorder_->images[0].size(), cv::Size(roiCols * 800 / roiRows, 800));
  EXPECT_EQ(recorder_->keyWaits, 1);
}

TEST_F(TemplateCardsTest, ColourImageIsLearntLikeItsGrey) {
  TemplateCardRequest request;
  request.seed = 9;
  const TemplateCard card = Generate(request);
  cv::Mat colour;
  cv::cvtColor(card.image, colour, cv::COLOR_GRAY2BGR);
  CardTemplate learnt;
  ASSERT_EQ(AnalyzeBlankCard(colour, learnt), 0);
  ExpectMatchesTruth(learnt, card.truth, 0);
}

// A panel of other print left of the card, with a gap inside the middle
// third of the width: only the part right of that gap is measured, though
// the whole image is no template. The card is placed so that the middle
// third ends inside its first corner mark, which keeps the card's first
// ink run the last run of that third.
TEST_F(TemplateCardsTest, MeasuresRightOfTheLastGapOfTheMiddleThird) {
  TemplateCardRequest request;
  request.seed = 6;
  const TemplateCard card = Generate(request);
  const int cardWidth = card.image.cols;
  const int offset = 2 * cardWidth - 80;
  cv::Mat both(card.image.rows, offset + cardWidth, CV_8UC1, cv::Scalar(235));
  card.image.copyTo(both(cv::Rect(offset, 0, cardWidth, card.image.rows)));
  both(cv::Rect(0, 100, offset - 150, 300)).setTo(20);

  const cv::Mat m = WorkingMatrix(both);
  const int thirdEnd = 2 * (m.cols / 3);
  const int markLeft = offset - 5 + card.truth.firstMarkCentre.x - request.markSide / 2;
  ASSERT_GT(thirdEnd, markLeft);
  ASSERT_LT(thirdEnd, markLeft + request.markSide);

  CardTemplate learnt;
  ASSERT_EQ(AnalyzeBlankCard(both, learnt), 0);
  ExpectMatchesTruth(learnt, card.truth, 0);

  CardTemplate whole = Filled();
  cv::Mat t;
  cv::threshold(m, t, 175, 255, cv::THRESH_BINARY_INV);
  EXPECT_EQ(MeasureTemplate(t, whole, cv::Rect(0, 0, t.cols, t.rows)), -1) << "the whole image is no template";
  ExpectFilled(whole);
}

}  // namespace
