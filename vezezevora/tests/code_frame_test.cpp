// The answer-code frame by its two outlines, on drawn bands, and the box
// grid with its borrowing of rows between neighbouring columns, on drawn
// binary insides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/code_frame.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/tests/recording_display.h"

namespace {

constexpr int kPaper = 230;
constexpr int kInk = 30;
constexpr int kLine = 3;

cv::Mat Band(int cols = 600, int rows = 200) { return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(kPaper)); }

// A frame line kLine thick just inside outer; parts outside the band are
// cut off.
void DrawFrame(cv::Mat& band, const cv::Rect& outer) {
  cv::rectangle(band, outer, cv::Scalar(kInk), cv::FILLED);
  const cv::Rect inside(outer.x + kLine, outer.y + kLine, outer.width - 2 * kLine, outer.height - 2 * kLine);
  cv::rectangle(band, inside, cv::Scalar(kPaper), cv::FILLED);
}

// The outline of the inside runs along the innermost pixels of the line,
// clipped by what closes it at the band's edges.
cv::Rect InsideOutline(const cv::Rect& outer, const cv::Rect& within) {
  return cv::Rect(outer.x + kLine - 1, outer.y + kLine - 1, outer.width - 2 * kLine + 2, outer.height - 2 * kLine + 2) &
         within;
}

testing::AssertionResult Near(const cv::Rect& found, const cv::Rect& expected) {
  const int worst = std::max({std::abs(found.x - expected.x), std::abs(found.y - expected.y),
                              std::abs(found.br().x - expected.br().x), std::abs(found.br().y - expected.br().y)});
  if (worst <= 1) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "found " << found << ", expected " << expected;
}

struct FrameCase {
  const char* name;
  cv::Rect outer;      // the printed frame, possibly past the band
  cv::Rect closedBy;   // where the band's edges close the inside outline
  bool foundByGrid;    // FindCodeFrame
  bool foundByLattice; // LocateCodeBox
};

const FrameCase kFrameCases[] = {
    {"whole frame", {320, 20, 260, 170}, {0, 0, 600, 200}, true, true},
    // The right edge line of the outline test closes it at x 598.
    {"right side cut off", {320, 20, 300, 170}, {0, 0, 598, 200}, true, true},
    // Only the third try draws the top and bottom rows over the right half.
    {"top cut off", {320, -10, 260, 200}, {0, 2, 600, 198}, true, false},
    {"bottom cut off", {320, 10, 260, 200}, {0, 0, 600, 198}, true, false},
    // The drawn top row starts at the middle: left of it the top stays open.
    {"top cut off left of the middle", {250, -10, 330, 200}, {0, 2, 600, 198}, false, false},
    // Lower than three quarters of the band, enough for two thirds.
    {"two thirds high", {320, 20, 260, 140}, {0, 0, 600, 200}, true, false},
    {"lower than two thirds", {320, 20, 260, 120}, {0, 0, 600, 200}, false, false},
    // Centred in the left half.
    {"left half", {20, 20, 260, 170}, {0, 0, 600, 200}, false, false},
    {"narrower than two fifths", {340, 20, 200, 170}, {0, 0, 600, 200}, false, false},
};

TEST(FindCodeFrame, FindsTheInsideOfDrawnFrames) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    cv::Mat band = Band();
    DrawFrame(band, c.outer);
    const cv::Mat before = band.clone();
    const cv::Rect untouched(-9, -9, 1, 1);
    cv::Rect grid = untouched, lattice = untouched;
    EXPECT_EQ(FindCodeFrame(band, grid), c.foundByGrid ? 0 : -1);
    EXPECT_EQ(LocateCodeBox(band, lattice), c.foundByLattice ? 0 : -1);
    const cv::Rect expected = InsideOutline(c.outer, c.closedBy);
    if (c.foundByGrid) {
      EXPECT_TRUE(Near(grid, expected));
    } else {
      EXPECT_EQ(grid, untouched);
    }
    if (c.foundByLattice) {
      EXPECT_TRUE(Near(lattice, expected));
    } else {
      EXPECT_EQ(lattice, untouched);
    }
    EXPECT_EQ(cv::norm(band, before, cv::NORM_INF), 0) << "the band stays as it was";
  }
}

TEST(FindCodeFrame, AFrameBrokenByAGapIsJoinedByTheClosing) {
  cv::Mat band = Band();
  const cv::Rect outer(320, 20, 260, 170);
  DrawFrame(band, outer);
  // A gap of 4 rows in the left side: shorter than the closing's 7.
  band(cv::Rect(320, 100, kLine, 4)).setTo(kPaper);
  cv::Rect inner, box;
  ASSERT_EQ(FindCodeFrame(band, inner), 0);
  EXPECT_TRUE(Near(inner, InsideOutline(outer, {0, 0, 600, 200})));
  ASSERT_EQ(LocateCodeBox(band, box), 0);
  EXPECT_TRUE(Near(box, InsideOutline(outer, {0, 0, 600, 200})));
}

cv::Mat Binary(const cv::Mat& band) {
  cv::Mat binary;
  cv::threshold(band, binary, 128, 255, cv::THRESH_BINARY_INV);
  return binary;
}

TEST(MatchNestedFrame, WantsExactlyTwoNestedOutlines) {
  const cv::Rect outer(320, 5, 260, 190);
  struct Case {
    const char* name;
    void (*extra)(cv::Mat&);
    int result;
  };
  const Case cases[] = {
      {"the frame alone", [](cv::Mat&) {}, 0},
      // A U inside, far enough from the frame that the closing keeps them
      // apart: a third outline that passes both height limits.
      {"three outlines",
       [](cv::Mat& band) {
         band(cv::Rect(330, 15, 3, 169)).setTo(kInk);
         band(cv::Rect(568, 15, 3, 169)).setTo(kInk);
         band(cv::Rect(330, 181, 241, 3)).setTo(kInk);
       },
       -1},
      // A gap of 40 rows in the left side leaves one outline.
      {"one outline", [](cv::Mat& band) { band(cv::Rect(320, 80, kLine, 40)).setTo(kPaper); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat band = Band();
    DrawFrame(band, outer);
    c.extra(band);
    InspectionContext context;
    context.display = false;
    cv::Rect inner(-9, -9, 1, 1);
    EXPECT_EQ(MatchNestedFrame(Binary(band), inner, context), c.result);
    cv::Rect box(-9, -9, 1, 1);
    EXPECT_EQ(LocateCodeBox(band, box), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(Near(inner, InsideOutline(outer, {0, 0, 600, 200})));
    } else {
      EXPECT_EQ(inner, cv::Rect(-9, -9, 1, 1));
    }
  }
}

TEST(MatchNestedFrame, TheSmallerOutlineMustLieInsideTheTaller) {
  // An L and an upturned L that interlock without touching: two outlines,
  // the lower one's bottom-right corner right of the taller one.
  cv::Mat binary = cv::Mat::zeros(200, 600, CV_8UC1);
  binary(cv::Rect(300, 10, 3, 181)).setTo(255);
  binary(cv::Rect(300, 188, 263, 3)).setTo(255);
  binary(cv::Rect(320, 10, 263, 3)).setTo(255);
  binary(cv::Rect(580, 10, 3, 171)).setTo(255);
  InspectionContext context;
  context.display = false;
  cv::Rect inner(-9, -9, 1, 1);
  EXPECT_EQ(MatchNestedFrame(binary, inner, context), -1);
  EXPECT_EQ(inner, cv::Rect(-9, -9, 1, 1));
  // The same pair with the upturned L moved inside the L's box is accepted.
  binary(cv::Rect(580, 10, 3, 171)).setTo(0);
  binary(cv::Rect(320, 10, 263, 3)).setTo(0);
  binary(cv::Rect(320, 10, 240, 3)).setTo(255);
  binary(cv::Rect(557, 10, 3, 171)).setTo(255);
  EXPECT_EQ(MatchNestedFrame(binary, inner, context), 0);
  EXPECT_EQ(inner, cv::Rect(320, 10, 240, 171));
}

using marksight_test::RecordingDisplay;

TEST(MatchNestedFrame, ShowsTheKeptOutlinesOnlyWithTheDisplayOn) {
  auto recorder = std::make_shared<RecordingDisplay>();
  auto previous = InstallInspectionDisplay(recorder);
  cv::Mat band = Band();
  DrawFrame(band, {320, 20, 260, 170});
  cv::Rect inner;
  InspectionContext context;
  context.display = false;
  EXPECT_EQ(MatchNestedFrame(Binary(band), inner, context), 0);
  EXPECT_EQ(FindCodeFrame(band, inner), 0);
  EXPECT_TRUE(recorder->windows.empty());
  context.display = true;
  EXPECT_EQ(MatchNestedFrame(Binary(band), inner, context), 0);
  InstallInspectionDisplay(previous);
  EXPECT_EQ(recorder->windows, (std::vector<std::string>{"matCont", "matRect"}));
  EXPECT_EQ(recorder->keyWaits, 1);
}

TEST(FindCodeFrame, OddImagesFail) {
  const cv::Mat images[] = {cv::Mat(), cv::Mat(1, 1, CV_8UC1, cv::Scalar(0)), cv::Mat(2, 3, CV_8UC1, cv::Scalar(255)),
                            cv::Mat(200, 600, CV_8UC3, cv::Scalar(kPaper, kPaper, kPaper)),
                            cv::Mat(200, 600, CV_32FC1, cv::Scalar(1))};
  for (const cv::Mat& image : images) {
    cv::Rect inner(-9, -9, 1, 1);
    InspectionContext context;
    context.display = false;
    EXPECT_EQ(FindCodeFrame(image, inner), -1);
    EXPECT_EQ(LocateCodeBox(image, inner), -1);
    EXPECT_EQ(MatchNestedFrame(image, inner, context), -1);
    BoxGrid grid;
    EXPECT_EQ(FindCodeBoxGrid(image, grid), -1);
    EXPECT_EQ(inner, cv::Rect(-9, -9, 1, 1));
    EXPECT_TRUE(grid.empty());
  }
}

// The drawn inside: nine columns 24 wide at 6 + 30 j, ten solid boxes 12 high
// at 4 + 20 r, each column lowered by its own shift; kSolid inks a column
// over its whole height, so that no rows can be measured around it.
constexpr int kSolid = -1;

cv::Mat GridInside(const std::vector<int>& shifts) {
  cv::Mat inside = cv::Mat::zeros(200, 276, CV_8UC1);
  for (int j = 0; j < 9; ++j) {
    if (shifts[j] == kSolid) {
      inside(cv::Rect(6 + 30 * j, 0, 24, 200)).setTo(255);
      continue;
    }
    for (int r = 0; r < 10; ++r) inside(cv::Rect(6 + 30 * j, 4 + 20 * r + shifts[j], 24, 12)).setTo(255);
  }
  return inside;
}

struct GridCase {
  const char* name;
  std::vector<int> shifts;   // per drawn column
  int result;
  std::vector<int> rowsFrom; // per grid column: the shift of the rows it got
};

const GridCase kGridCases[] = {
    // The end columns never use their own rows.
    {"end columns take their inner neighbours'", {3, 2, 0, 0, 0, 0, 0, 1, 3}, 0, {2, 2, 0, 0, 0, 0, 0, 1, 1}},
    // Column 0 has no rows of its own to lend, so column 1 takes column 2's.
    {"column 1 takes column 2's", {0, kSolid, 2, 0, 0, 0, 0, 0, 0}, 0, {2, 2, 2, 0, 0, 0, 0, 0, 0}},
    {"an inner column takes its left neighbour's", {0, 0, 0, 1, kSolid, 2, 0, 0, 0}, 0, {0, 0, 0, 1, 1, 2, 0, 0, 0}},
    // Borrowed rows are lent on to the right.
    {"two inner columns in a row", {0, 0, 0, 1, kSolid, kSolid, 2, 0, 0}, 0, {0, 0, 0, 1, 1, 1, 2, 0, 0}},
    {"column 7 takes column 6's", {0, 0, 0, 0, 0, 0, 2, kSolid, 3}, 0, {0, 0, 0, 0, 0, 0, 2, 2, 2}},
    {"columns 1 and 2 without rows", {0, kSolid, kSolid, 0, 0, 0, 0, 0, 0}, -1, {}},
};

TEST(FindCodeBoxGrid, ColumnsBorrowRowsFromTheirNeighbours) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    BoxGrid grid;
    ASSERT_EQ(FindCodeBoxGrid(GridInside(c.shifts), grid), c.result);
    if (c.result != 0) {
      EXPECT_TRUE(grid.empty());
      continue;
    }
    ASSERT_EQ(grid.size(), 9u);
    for (int j = 0; j < 9; ++j) {
      ASSERT_EQ(grid[j].size(), 10u) << "column " << j;
      for (int r = 0; r < 10; ++r)
        EXPECT_EQ(grid[j][r], cv::Rect(6 + 30 * j, 4 + 20 * r + c.rowsFrom[j], 24, 12)) << "column " << j << " row " << r;
    }
  }
}

TEST(FindCodeBoxGrid, EndColumnsMayReachPastTheInside) {
  // Columns cut by both sides: the separators' centres keep gapW (24)
  // inside, so the first column's boxes start before 0 and the last
  // column's end after the last pixel column, as the separators place them.
  const cv::Rect all(0, 0, 259, 200);
  cv::Mat inside = cv::Mat::zeros(200, 259, CV_8UC1);
  for (int j = 0; j < 9; ++j)
    for (int r = 0; r < 10; ++r) inside(cv::Rect(30 * j - 2, 4 + 20 * r, 24, 12) & all).setTo(255);
  BoxGrid grid;
  ASSERT_EQ(FindCodeBoxGrid(inside, grid), 0);
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_EQ(grid[0][0], cv::Rect(-2, 4, 24, 12));
  EXPECT_EQ(grid[8][9], cv::Rect(238, 184, 24, 12));
  EXPECT_EQ(grid[4][5], cv::Rect(118, 104, 24, 12));
}

}  // namespace
