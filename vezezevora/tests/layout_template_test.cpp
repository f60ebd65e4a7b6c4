// The steps of template learning on small drawn matrices: quarter turns,
// projection runs, segment measurement, row spacings, rebasing on the
// anchor and the preview drawing.
#include <gtest/gtest.h>

#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/layout/template_learning.h"
#include "vezezevora/tests/cardgen/template_card.h"

namespace {

// Wraps values in a Mat header and clones it, so the returned matrix owns its pixels after values
// is destroyed on return.
cv::Mat Matrix(int rows, int cols, std::vector<uint8_t> values) {
  return cv::Mat(rows, cols, CV_8UC1, values.data()).clone();
}

// Compares the sizes first because cv::norm needs equal sizes. An infinity norm of 0 then means
// every element is equal.
bool Same(const cv::Mat& a, const cv::Mat& b) { return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0; }

// Ink 255 on 0, as the learner's thresholded matrices hold it.
cv::Mat Binary(int rows, int cols) { return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(0)); }

void Ink(cv::Mat& t, const cv::Rect& r) { t(r).setTo(255); }

TEST(RotateCardImage, TurnsByQuarterTurnsAndIgnoresOtherAngles) {
  // The source is 2 x 3 with rows [1 2 3] and [4 5 6]. A clockwise quarter turn makes it 3 x 2
  // with rows [4 1], [5 2] and [6 3]. Angles other than 90, 180 and 270, including 360 and -90,
  // leave it unchanged.
  const cv::Mat source = Matrix(2, 3, {1, 2, 3, 4, 5, 6});
  struct Case {
    int angle;
    cv::Mat expected;
  };
  const std::vector<Case> cases = {
      {90, Matrix(3, 2, {4, 1, 5, 2, 6, 3})},   // clockwise
      {180, Matrix(2, 3, {6, 5, 4, 3, 2, 1})},
      {270, Matrix(3, 2, {3, 6, 2, 5, 1, 4})},  // counter-clockwise
      {0, source}, {45, source}, {360, source}, {-90, source},
  };
  for (const Case& c : cases) {
    cv::Mat m = source.clone();
    RotateCardImage(m, c.angle);
    EXPECT_TRUE(Same(m, c.expected)) << c.angle << "\n" << m;
  }
}

TEST(RotateCardImage, TurnsAViewWithoutTouchingItsNeighbours) {
  cv::Mat parent = Matrix(3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const cv::Mat before = parent.clone();
  cv::Mat view = parent(cv::Rect(1, 0, 3, 2));  // 2, 3, 4 / 6, 7, 8
  // The view is 2 x 3 and its turned form 3 x 2. The test shows that the view becomes the turned
  // matrix while the parent keeps all twelve values.
  RotateCardImage(view, 90);
  EXPECT_TRUE(Same(view, Matrix(3, 2, {6, 2, 7, 3, 8, 4})));
  EXPECT_TRUE(Same(parent, before));
}

TEST(ProjectionRuns, RowsAndColumnsAboveTheMinimumInMatrixCoordinates) {
  cv::Mat t = Binary(20, 30);
  // Runs are half-open [start, end) in matrix coordinates, and a row or column counts only when
  // its ink is strictly more than the minimum. Row 9 holds 3 pixels, so it is kept at minimum 2
  // but dropped at 3.
  Ink(t, {5, 4, 10, 2});   // rows 4, 5: 10 ink pixels
  Ink(t, {5, 9, 3, 1});    // row 9: 3 ink pixels
  // Columns 5 to 7 hold 3 ink pixels (rows 4, 5 and 9) and columns 8 to 14 hold 2. So minimum 1
  // gives {5, 15} and minimum 2 gives only {5, 8}. Column 22 holds 5 pixels.
  Ink(t, {22, 12, 1, 5});  // column 22, rows 12 .. 16
  struct Case {
    ProjectionAxis axis;
    int minimum;
    cv::Rect rect;
    RunList expected;
  };
  const std::vector<Case> cases = {
      {ProjectionAxis::kRows, 0, {0, 0, 30, 20}, {{4, 6}, {9, 10}, {12, 17}}},
      {ProjectionAxis::kRows, 2, {0, 0, 30, 20}, {{4, 6}, {9, 10}}},
      {ProjectionAxis::kRows, 3, {0, 0, 30, 20}, {{4, 6}}},  // more than the minimum, not as many
      {ProjectionAxis::kRows, 0, {10, 8, 20, 10}, {{12, 17}}},
      {ProjectionAxis::kColumns, 0, {0, 0, 30, 20}, {{5, 15}, {22, 23}}},
      {ProjectionAxis::kColumns, 1, {0, 0, 30, 20}, {{5, 15}, {22, 23}}},
      {ProjectionAxis::kColumns, 2, {0, 0, 30, 20}, {{5, 8}, {22, 23}}},
      {ProjectionAxis::kColumns, 1, {0, 6, 30, 14}, {{22, 23}}},
      {ProjectionAxis::kColumns, 0, {7, 0, 10, 20}, {{7, 15}}},  // shifted by rect.x
      {ProjectionAxis::kColumns, 0, {20, 10, 40, 40}, {{22, 23}}},  // clipped to the matrix
      {ProjectionAxis::kRows, 0, {40, 0, 5, 5}, {}},                // outside
      {ProjectionAxis::kRows, 0, {3, 3, -2, 5}, {}},                // no area
  };
  // A rectangle is clipped to the matrix, and one with no area or lying outside gives no runs.
  for (const Case& c : cases) {
    EXPECT_EQ(ProjectionRuns(t, c.axis, c.minimum, c.rect), c.expected)
        << (c.axis == ProjectionAxis::kRows ? "rows " : "columns ") << c.minimum << " " << c.rect;
  }
}

TEST(MeasureSegment, KeepsThinSegmentsCoveringHalfTheirStrip) {
  // With L = 3, a segment up to 2L = 6 rows tall is accepted and a 7-row one is refused. A single
  // strip must hold one band of ink rows and one piece per row.
  const int L = 3;
  struct Case {
    const char* name;
    int S;  // rows of the segment need more than S / 2 ink pixels
    std::vector<cv::Rect> ink;
    cv::Rect strip;
    int result;
    cv::Rect expected;
  };
  const std::vector<Case> cases = {
      {"segment", 20, {{10, 12, 40, 3}}, {10, 8, 40, 10}, 0, {10, 12, 40, 3}},
      {"twice the line width", 20, {{10, 12, 40, 6}}, {10, 8, 40, 10}, 0, {10, 12, 40, 6}},
      {"taller than twice the line width", 20, {{10, 12, 40, 7}}, {10, 8, 40, 14}, -1, {}},
      {"two rows of ink", 20, {{10, 10, 40, 2}, {10, 15, 40, 2}}, {10, 8, 40, 10}, -1, {}},
      {"too short for the threshold", 20, {{10, 12, 10, 3}}, {10, 8, 40, 10}, -1, {}},
      {"two pieces in one row", 20, {{10, 12, 15, 3}, {30, 12, 15, 3}}, {10, 8, 35, 10}, -1, {}},
      // A thin dash above, too short to count as a row, widens the strip:
      // the segment's own columns then cover less than half of it.
      {"less than half its strip", 60, {{10, 12, 32, 3}, {42, 8, 30, 2}}, {10, 8, 66, 10}, -1, {}},
      {"exactly half its strip", 60, {{10, 12, 32, 3}, {42, 8, 30, 2}}, {10, 8, 64, 10}, 0, {10, 12, 32, 3}},
  };
  for (const Case& c : cases) {
    cv::Mat t = Binary(30, 90);
    for (const cv::Rect& r : c.ink) Ink(t, r);
    // A sentinel that no success produces, used to catch a write to out when the call fails.
    cv::Rect out(-1, -1, -1, -1);
    EXPECT_EQ(MeasureSegment(L, c.S, t, out, c.strip), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(out, c.expected) << c.name;
    } else {
      EXPECT_EQ(out, cv::Rect(-1, -1, -1, -1)) << c.name << ": written on failure";
    }
  }
}

TEST(FindBoxLines, OneLinePerBandWithSegmentsAndNoneForOthers) {
  const int L = 3;
  cv::Mat t = Binary(100, 200);
  // Two segments on rows 20 to 22 form one line, listed left to right. The 12-row block exceeds 2L
  // and its band adds no line.
  Ink(t, {20, 20, 60, 3});
  Ink(t, {100, 20, 70, 3});
  Ink(t, {20, 50, 40, 12});   // a block: too tall, its band adds no line
  Ink(t, {30, 80, 150, 3});
  std::vector<CardTemplate::Line> lines;
  ASSERT_EQ(FindBoxLines(t, L, 18, lines, {10, 10, 180, 85}), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (CardTemplate::Line{{20, 20, 60, 3}, {100, 20, 70, 3}}));
  EXPECT_EQ(lines[1], (CardTemplate::Line{{30, 80, 150, 3}}));

  std::vector<CardTemplate::Line> none;
  // A band holding only the block gives -1 and leaves the output empty, for whole box lines and
  // for a single line alike.
  EXPECT_EQ(FindBoxLines(t, L, 18, none, {10, 45, 180, 25}), -1);
  EXPECT_TRUE(none.empty());
  CardTemplate::Line line;
  EXPECT_EQ(FindLineSegments(t, L, 18, line, {10, 50, 180, 12}), -1);
  EXPECT_TRUE(line.empty());
}

CardTemplate SampleTemplate() {
  CardTemplate t;
  t.toplines = {{{130, 90, 60, 3}, {200, 90, 50, 3}}, {{130, 140, 120, 3}}};
  t.btlines = {{{125, 400, 80, 3}}};
  t.topbox = {120, 70, 300, 200};
  t.btbox = {120, 380, 300, 150};
  t.verbar = {120, 290, 300, 16};
  // The anchor's top-left (30, 40) is the offset that rebasing removes.
  t.anchor = {30, 40, 500, 560};
  t.lwidth = 3;
  t.toprspan = 50;
  t.btrspan = 25;
  return t;
}

// Every box and segment moves by (-30, -40) and keeps its size, and the anchor itself becomes (0,
// 0). For example, topbox (120, 70) becomes (90, 30). The line width and spans are left unchanged.
void ExpectRebased(const CardTemplate& r) {
  EXPECT_EQ(r.anchor, (CardTemplate::Box{0, 0, 500, 560}));
  EXPECT_EQ(r.topbox, (CardTemplate::Box{90, 30, 300, 200}));
  EXPECT_EQ(r.btbox, (CardTemplate::Box{90, 340, 300, 150}));
  EXPECT_EQ(r.verbar, (CardTemplate::Box{90, 250, 300, 16}));
  ASSERT_EQ(r.toplines.size(), 2u);
  EXPECT_EQ(r.toplines[0], (CardTemplate::Line{{100, 50, 60, 3}, {170, 50, 50, 3}}));
  EXPECT_EQ(r.toplines[1], (CardTemplate::Line{{100, 100, 120, 3}}));
  ASSERT_EQ(r.btlines.size(), 1u);
  EXPECT_EQ(r.btlines[0], (CardTemplate::Line{{95, 360, 80, 3}}));
  EXPECT_EQ(r.lwidth, 3);
  EXPECT_EQ(r.toprspan, 50);
  EXPECT_EQ(r.btrspan, 25);
}

TEST(RebaseTemplateOnAnchor, PositionsBecomeRelativeToTheAnchorPoint) {
  const CardTemplate source = SampleTemplate();
  CardTemplate rebased;
  // The target starts with two bottom lines and ends with one, so the source's lines replace what
  // was there.
  rebased.btlines = {{{1, 1, 1, 1}}, {{2, 2, 2, 2}}};  // replaced, not appended to
  RebaseTemplateOnAnchor(rebased, source);
  ExpectRebased(rebased);
  EXPECT_EQ(source.anchor[0], 30) << "the source is left as it was";
  EXPECT_EQ(source.toplines[0][0].x, 130);
}

TEST(RebaseTemplateOnAnchor, InPlaceUsesTheAnchorAsItWasOnEntry) {
  CardTemplate t = SampleTemplate();
  // Target and source are the same object. Every shift must use the anchor (30, 40) read on entry,
  // since a zeroed anchor would make the later shifts zero.
  RebaseTemplateOnAnchor(t, t);
  ExpectRebased(t);
}

TEST(DrawTemplatePreview, CirclesAtTheMarkedPointsAndSpanStrokes) {
  CardTemplate t;
  t.lwidth = 2;
  t.toplines = {{{40, 60, 50, 2}}};
  t.toprspan = 20;
  t.topbox = {20, 30, 160, 100};
  t.anchor = {0, 0, 200, 300};
  // The canvas is white, and the drawing must use only grey 127.
  cv::Mat m(320, 220, CV_8UC1, cv::Scalar(255));
  DrawTemplatePreview(m, t);
  auto at = [&m](int x, int y) { return int(m.at<uint8_t>(y, x)); };
  // The rings have radius 3 * lwidth = 6. The segment's top-left is (40, 60), so (46, 60) lies on
  // its ring. Its bottom-right is (90, 62), so (96, 62) lies on that ring.
  EXPECT_EQ(at(46, 60), 127) << "ring of radius 3 * lwidth round the segment's top-left";
  EXPECT_EQ(at(40, 63), 255) << "inside the ring, below the stroke";
  EXPECT_EQ(at(96, 62), 127) << "round the segment's bottom-right";
  // The spacing stroke runs 20 rows up from y 60 to y 40, so y 45 is inked and y 35 is not.
  EXPECT_EQ(at(40, 45), 127) << "the top box's spacing, upward from the first segment";
  EXPECT_EQ(at(40, 35), 255) << "the stroke is toprspan long";
  // The middle of the top box's upper side is (100, 30), and of its left side (20, 80). The
  // anchor's far corner is (200, 300). Each gets a ring of radius 6.
  EXPECT_EQ(at(100, 36), 127) << "middle of the top box's upper side";
  EXPECT_EQ(at(26, 80), 127) << "middle of its left side";
  EXPECT_EQ(at(200, 294), 127) << "the far end of the anchor diagonal";
  EXPECT_EQ(cv::countNonZero(m != 255), cv::countNonZero(m == 127)) << "one grey only";
}

// --- Row spacings, on a clean drawn card thresholded as the learner does --

CardTemplate MeasureDrawn(const cardgen::TemplateCardRequest& request, int* result) {
  std::string error;
  auto card = cardgen::GenerateTemplateCard(request, &error);
  EXPECT_TRUE(card) << error;
  CardTemplate learnt;
  *result = -2;
  if (!card) return learnt;
  cv::Mat t;
  // The inverse threshold makes pixels at or below 175 into ink 255 and the rest 0.
  cv::threshold(card->image, t, 175, 255, cv::THRESH_BINARY_INV);
  *result = MeasureTemplate(t, learnt, cv::Rect(0, 0, t.cols, t.rows));
  return learnt;
}

TEST(MeasureTemplate, RowSpacingsTakeTheMedianAboveAndTheSmallestBelow) {
  struct Case {
    const char* name;
    std::vector<int> topRows, bottomRows;
    int toprspan, btrspan;
  };
  // In the first case the top gaps are 40, 60 and 42, whose median is 42, and the smallest bottom
  // gap is 40. In the third the top gaps sort to 30, 30, 50 and 70, the upper median is 50, and
  // the bottom gaps 70 and 50 give 50. A single top row 30 below the box top gives half that
  // distance, 15.
  const std::vector<Case> cases = {
      {"40, 60, 42 apart in both boxes", {20, 60, 120, 162}, {20, 60, 120, 162}, 42, 40},
      {"a single top row 30 below the box top", {30}, {20, 60, 120, 162}, 15, 40},
      {"even count above takes the upper median", {20, 50, 100, 170, 200}, {20, 90, 140}, 50, 50},
  };
  for (const Case& c : cases) {
    cardgen::TemplateCardRequest request;
    request.topRows = c.topRows;
    request.bottomRows = c.bottomRows;
    int result = 0;
    const CardTemplate learnt = MeasureDrawn(request, &result);
    ASSERT_EQ(result, 0) << c.name;
    EXPECT_EQ(learnt.toplines.size(), c.topRows.size()) << c.name;
    EXPECT_EQ(learnt.btlines.size(), c.bottomRows.size()) << c.name;
    EXPECT_EQ(learnt.toprspan, c.toprspan) << c.name;
    EXPECT_EQ(learnt.btrspan, c.btrspan) << c.name;
  }
}

TEST(MeasureTemplate, FailsWithoutFrameAndLeavesTheTemplate) {
  CardTemplate t;
  t.lwidth = 9;
  t.toplines = {{{1, 2, 3, 4}}};
  struct Case {
    const char* name;
    cv::Mat image;
  };
  cv::Mat frameOnly = Binary(200, 200);
  // A frame alone, with no segments inside, must fail just like a blank matrix and leave lwidth
  // and toplines as set.
  cv::rectangle(frameOnly, cv::Rect(10, 10, 180, 180), cv::Scalar(255), 3);
  const std::vector<Case> cases = {{"blank", Binary(200, 200)}, {"a frame only", frameOnly}};
  for (const Case& c : cases) {
    cv::Mat image = c.image.clone();
    EXPECT_EQ(MeasureTemplate(image, t, cv::Rect(0, 0, image.cols, image.rows)), -1) << c.name;
    EXPECT_EQ(t.lwidth, 9) << c.name;
    ASSERT_EQ(t.toplines.size(), 1u) << c.name;
  }
}

}  // namespace
