// Digit column and row finders and the mark spacing fit, on small binary
// drawings whose profiles are known run by run.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "vezezevora/code/digit_finders.h"

namespace {

// Ink (255) everywhere but the blank runs, every column the same.
cv::Mat ColumnsImage(int cols, const RunList& blanks, int rows = 30) {
  cv::Mat image(rows, cols, CV_8UC1, cv::Scalar(255));
  for (const Run& b : blanks) image.colRange(b.start, b.end).setTo(0);
  return image;
}

// Paper (0) everywhere but the inked rows, every row the same.
cv::Mat RowsImage(int rows, const RunList& inked, int cols = 20) {
  cv::Mat image = cv::Mat::zeros(rows, cols, CV_8UC1);
  for (const Run& r : inked) image.rowRange(r.start, r.end).setTo(255);
  return image;
}

// Runs of width width at first + pitch * k for the given k.
RunList Every(std::initializer_list<int> ks, int first, int pitch, int width) {
  RunList runs;
  for (int k : ks) runs.push_back({first + pitch * k, first + pitch * k + width});
  return runs;
}

RunList Join(std::initializer_list<RunList> parts) {
  RunList all;
  for (const RunList& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::initializer_list<int> kAllSeparators = {0, 1, 2, 3, 4, 5, 6, 7};
const std::initializer_list<int> kAllRows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

struct SpacingCase {
  const char* name;
  std::vector<int32_t> profile;
  bool closeFirst;
  int result;
  int32_t offset;
  float period;
  float gap;
};

std::vector<int32_t> Profile(int length, const RunList& marks) {
  std::vector<int32_t> profile(length, 0);
  for (const Run& m : marks)
    for (int i = m.start; i < m.end; ++i) profile[i] = 1000;
  return profile;
}

TEST(EstimateMarkSpacing, FitsOffsetPeriodAndGap) {
  const RunList four = Every({0, 1, 2, 3}, 100, 30, 10);
  const RunList sixMixed = {{20, 30}, {80, 90}, {140, 170}, {200, 230}, {260, 290}, {320, 370}};
  const RunList sevenMixed = {{20, 30}, {80, 90}, {140, 150}, {200, 230}, {260, 290}, {320, 350}, {380, 430}};
  const SpacingCase cases[] = {
      // Threshold 33; four runs of 10: trunc(100 - 3 * 30 + 5) = 15.
      {"closed", Profile(300, four), true, 0, 15, 30, 20},
      // The erosion leaves runs of 6 starting 2 further right.
      {"eroded", Profile(300, four), false, 0, 15, 30, 24},
      // Median 30 over six runs: three good runs are three fifths; starts
      // 140, 200, 260 give period 60 and offset 140 - 120 + 15.
      {"three fifths good", Profile(400, sixMixed), true, 0, 35, 60, 30},
      // Seven runs, three good: fewer than three fifths.
      {"under three fifths good", Profile(460, sevenMixed), true, -1, 0, 0, 0},
      {"fewer than three good", Profile(200, {{20, 30}, {60, 80}, {120, 150}}), true, -1, 0, 0, 0},
      {"no run", std::vector<int32_t>(300, 0), true, -1, 0, 0, 0},
      {"runs narrower than the erosion", Profile(300, Every({0, 1, 2, 3}, 100, 30, 4)), false, -1, 0, 0, 0},
      {"empty", {}, true, -1, 0, 0, 0},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t offset = -77;
    float period = -77, gap = -77;
    ASSERT_EQ(EstimateMarkSpacing(offset, period, gap, c.closeFirst, c.profile), c.result);
    if (c.result == 0) {
      EXPECT_EQ(offset, c.offset);
      EXPECT_FLOAT_EQ(period, c.period);
      EXPECT_FLOAT_EQ(gap, c.gap);
    } else {
      EXPECT_EQ(offset, -77);
      EXPECT_EQ(period, -77);
      EXPECT_EQ(gap, -77);
    }
  }
}

struct FinderCase {
  const char* name;
  cv::Mat image;
  int result;
  RunList extents;  // when result is 0
};

// Nine ink columns [start, end): the even pattern of pitch 30, 24 wide,
// starting at first.
RunList InkColumns(int first) { return Every({0, 1, 2, 3, 4, 5, 6, 7, 8}, first, 30, 24); }

std::vector<FinderCase> ColumnCases() {
  const RunList margins6 = {{0, 6}, {270, 276}};
  return {
      // Margins as wide as a separator are runs too; the trimming drops them.
      {"even separators and margins", ColumnsImage(276, Join({margins6, Every(kAllSeparators, 30, 30, 6)})), 0,
       InkColumns(6)},
      // Margins twice as wide fall out of the width window.
      {"wide margins", ColumnsImage(288, Join({{{0, 12}, {276, 288}}, Every(kAllSeparators, 36, 30, 6)})), 0,
       InkColumns(12)},
      // Separator 3 missed; the others 8 (0 to 2) or 6 wide: average 7. The
      // separator put in at (93 + 153) / 2 = 123 takes 3 and 4 of its width
      // from the columns beside it.
      {"one separator missed",
       ColumnsImage(276, Join({margins6, Every({0, 1, 2}, 29, 30, 8), Every({4, 5, 6, 7}, 30, 30, 6)})), 0,
       {{6, 29}, {37, 59}, {67, 89}, {97, 119}, {126, 150}, {156, 180}, {186, 210}, {216, 240}, {246, 269}}},
      // Separators 3 and 4 missed: put in at one and two thirds of 93 .. 183.
      {"two separators missed", ColumnsImage(276, Join({margins6, Every({0, 1, 2, 5, 6, 7}, 30, 30, 6)})), 0,
       InkColumns(6)},
      // 93 .. 172 is 79: thirds of (79 + 1) / 3 = 26 from each end, 119 and
      // 146; the last separator, at 262, lies within gapW of the side and
      // is trimmed.
      {"two missed over an uneven distance",
       ColumnsImage(276, Join({{{0, 6}}, Every({0, 1, 2}, 30, 30, 6), Every({0, 1, 2, 3}, 169, 30, 6)})), 0,
       {{6, 30}, {36, 60}, {66, 90}, {96, 116}, {122, 143}, {149, 169}, {175, 199}, {205, 229}, {235, 259}}},
      // No margins, the first separator missed: one is put in front.
      {"first separator missed", ColumnsImage(270, Every({1, 2, 3, 4, 5, 6, 7}, 24, 30, 6)), 0, InkColumns(0)},
      // Three gaps completed from five blank runs: the minimum.
      {"five blank runs", ColumnsImage(270, Every({0, 1, 4, 6, 7}, 24, 30, 6)), 0, InkColumns(0)},
      // Four runs would complete the same way but are too few.
      {"four blank runs", ColumnsImage(270, Every({0, 1, 4, 7}, 24, 30, 6)), -1, {}},
      // The last separator 36 after its neighbour: 36 / 30 is exactly 1.2.
      {"ratio of exactly 1.2", ColumnsImage(276, Join({{{0, 6}}, Every({0, 1, 2, 3, 4, 5, 6}, 30, 30, 6), {{246, 252}}})),
       -1, {}},
      {"ratio just below 1.2", ColumnsImage(276, Join({{{0, 6}}, Every({0, 1, 2, 3, 4, 5, 6}, 30, 30, 6), {{245, 251}}})),
       0, {{6, 30}, {36, 60}, {66, 90}, {96, 120}, {126, 150}, {156, 180}, {186, 210}, {216, 245}, {251, 275}}},
      // 93 .. 171 is 78: exactly 2.6 pitches.
      {"ratio of exactly 2.6",
       ColumnsImage(276, Join({{{0, 6}}, Every({0, 1, 2}, 30, 30, 6), Every({0, 1, 2, 3}, 168, 30, 6)})), -1, {}},
      // 93 .. 170 is 77: between the bands for one and two missing.
      {"ratio between the bands",
       ColumnsImage(276, Join({{{0, 6}}, Every({0, 1, 2}, 30, 30, 6), Every({0, 1, 2, 3}, 167, 30, 6)})), -1, {}},
      {"all ink", ColumnsImage(270, {}), -1, {}},
      {"all blank", ColumnsImage(270, {{0, 270}}), -1, {}},
  };
}

TEST(FindDigitColumns, SeparatorsGiveNineColumns) {
  for (const FinderCase& c : ColumnCases()) {
    SCOPED_TRACE(c.name);
    int32_t offset = -77;
    float period = -77, gap = -77;
    RunList columns{{-5, -4}};
    ASSERT_EQ(FindDigitColumns(c.image, 9, offset, period, gap, columns), c.result);
    RunList expected{{-5, -4}};
    expected.insert(expected.end(), c.extents.begin(), c.extents.end());
    EXPECT_EQ(columns, expected) << "appended behind what the list held, nothing on failure";
    if (c.result != 0) {
      EXPECT_EQ(offset, -77);
    }
  }
}

TEST(FindDigitColumns, WritesTheSpacingOfTheInkColumns) {
  cv::Mat image = ColumnsImage(276, Join({{{0, 6}, {270, 276}}, Every(kAllSeparators, 30, 30, 6)}));
  int32_t offset = 0;
  float period = 0, gap = 0;
  RunList columns;
  ASSERT_EQ(FindDigitColumns(image, 9, offset, period, gap, columns), 0);
  // Ink columns 24 wide at 6 + 30 k: the centre of the first is 18.
  EXPECT_EQ(offset, 18);
  EXPECT_FLOAT_EQ(period, 30);
  EXPECT_FLOAT_EQ(gap, 6);
}

TEST(FindDigitColumns, TheProfileComesFromTheMiddleBandOnly) {
  // The separators are blank only in rows 10 .. 24 of 30 (rows / 3, rows / 2
  // high); ink above and below does not count.
  cv::Mat image = ColumnsImage(276, Join({{{0, 6}, {270, 276}}, Every(kAllSeparators, 30, 30, 6)}));
  image.rowRange(0, 10).setTo(255);
  image.rowRange(25, 30).setTo(255);
  int32_t offset = 0;
  float period = 0, gap = 0;
  RunList columns;
  ASSERT_EQ(FindDigitColumns(image, 9, offset, period, gap, columns), 0);
  EXPECT_EQ(columns, InkColumns(6));
  image.row(12).setTo(255);
  image.row(20).setTo(255);
  image.row(22).setTo(255);
  image.row(16).setTo(255);
  columns.clear();
  // 4 of the band's 15 rows inked everywhere lift the separators above a
  // quarter of the mean.
  EXPECT_EQ(FindDigitColumns(image, 9, offset, period, gap, columns), -1);
}

RunList InkRows(int first = 4) { return Every(kAllRows, first, 20, 12); }

std::vector<FinderCase> RowCases() {
  const RunList lower = Every({1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, 20, 12);
  const RunList upper = Every({0, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 20, 12);
  return {
      {"ten rows", RowsImage(200, InkRows()), 0, InkRows()},
      // The top row, 8 of its span of 12 inked, is too thin for the width
      // window; two thirds of the span inked add it back.
      {"top row two thirds inked", RowsImage(200, Join({{{6, 14}}, lower})), 0, InkRows()},
      {"top row under two thirds inked", RowsImage(200, Join({{{6, 13}}, lower})), -1, {}},
      // The bottom row's span [184, 196) ends where a profile of 196 ends.
      {"bottom span reaching the end", RowsImage(196, Join({upper, {{186, 194}}})), -1, {}},
      {"bottom span inside", RowsImage(197, Join({upper, {{186, 194}}})), 0, InkRows()},
      // Rows 2, 3, 5 and 6 completed from six ink runs: the minimum.
      {"six ink runs", RowsImage(200, Every({0, 1, 4, 7, 8, 9}, 4, 20, 12)), 0, InkRows()},
      {"five ink runs", RowsImage(200, Every({0, 1, 4, 7, 9}, 4, 20, 12)), -1, {}},
      {"all ink", RowsImage(200, {{0, 200}}), -1, {}},
      {"all paper", RowsImage(200, {}), -1, {}},
  };
}

TEST(FindDigitRows, InkRowsGiveTenRows) {
  for (const FinderCase& c : RowCases()) {
    SCOPED_TRACE(c.name);
    int32_t offset = -77;
    float period = -77, gap = -77;
    RunList rows;
    ASSERT_EQ(FindDigitRows(c.image, 10, offset, period, gap, rows), c.result);
    EXPECT_EQ(rows, c.extents);
    if (c.result != 0) {
      EXPECT_EQ(offset, -77);
    }
  }
}

TEST(FindDigitRows, WritesTheSpacingOfTheErodedRows) {
  int32_t offset = 0;
  float period = 0, gap = 0;
  RunList rows;
  ASSERT_EQ(FindDigitRows(RowsImage(200, InkRows()), 10, offset, period, gap, rows), 0);
  // Rows of 12 eroded to 8, the first starting at 6: trunc(6 + 4) = 10.
  EXPECT_EQ(offset, 10);
  EXPECT_FLOAT_EQ(period, 20);
  EXPECT_FLOAT_EQ(gap, 12);
}

TEST(DigitFinders, OddImagesFail) {
  const cv::Mat images[] = {
      cv::Mat(),
      cv::Mat(1, 276, CV_8UC1, cv::Scalar(0)),
      cv::Mat(30, 276, CV_8UC3, cv::Scalar(255, 255, 255)),
      cv::Mat(30, 276, CV_16UC1, cv::Scalar(255)),
  };
  for (const cv::Mat& image : images) {
    int32_t offset = 0;
    float period = 0, gap = 0;
    RunList runs;
    EXPECT_EQ(FindDigitColumns(image, 9, offset, period, gap, runs), -1);
    EXPECT_EQ(FindDigitRows(image, 10, offset, period, gap, runs), -1);
    EXPECT_TRUE(runs.empty());
  }
  const cv::Mat good = ColumnsImage(276, Join({{{0, 6}, {270, 276}}, Every(kAllSeparators, 30, 30, 6)}));
  for (int count : {0, -3, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    int32_t offset = 0;
    float period = 0, gap = 0;
    RunList runs;
    EXPECT_EQ(FindDigitColumns(good, count, offset, period, gap, runs), -1) << count;
    EXPECT_EQ(FindDigitRows(cv::Mat(good.t()), count, offset, period, gap, runs), -1) << count;
  }
}

}  // namespace
