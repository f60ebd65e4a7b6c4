// The answer code's second pass on drawn images: the run, mark and cell
// tests of the cell technique, the quarter turn the column tests walk on,
// the order of the cells, and whole code grids read from binarised areas
// and from a drawn card.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/code_cells.h"
#include "vezezevora/code/second_pass.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/recording_display.h"

namespace {

cv::Mat RowOf(const std::vector<int>& values) {
  cv::Mat row(1, static_cast<int>(values.size()), CV_8UC1);
  for (size_t k = 0; k < values.size(); ++k) row.at<uint8_t>(0, static_cast<int>(k)) = static_cast<uint8_t>(values[k]);
  return row;
}

std::vector<int> Repeat(int value, int count) { return std::vector<int>(static_cast<size_t>(count), value); }

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RowRunCase {
  const char* what;
  std::vector<int> row;
  int length;
  int limit;
  int value;
  int start;
  bool expected;
};

TEST(HasLongRun, AlongARow) {
  const std::vector<int> white60 = Repeat(255, 60);
  const std::vector<int> black60 = Repeat(0, 60);
  const RowRunCase cases[] = {
      {"60 white: 59 follow the first", white60, 60, 58, 255, 0, true},
      {"59 do not exceed 59", white60, 60, 59, 255, 0, false},
      {"length bounds the walk", white60, 40, 38, 255, 0, true},
      {"length bounds the walk, limit edge", white60, 40, 39, 255, 0, false},
      {"a dark pixel restarts the count", Join(Repeat(255, 30), Join({0}, Repeat(255, 29))), 60, 29, 255, 0, false},
      {"the walk begins at start", Join(Repeat(0, 10), Repeat(255, 50)), 50, 48, 255, 10, true},
      {"the image's end stops the walk", white60, 100, 59, 255, 30, false},
      {"start outside the image", white60, 10, 0, 255, 60, false},
      {"one dark level repeated", black60, 60, 58, -1, 0, true},
      {"one dark level, limit edge", black60, 60, 59, -1, 0, false},
      {"white never counts as a stroke", white60, 60, 10, -1, 0, false},
      {"two dark levels alternating", Join(Repeat(0, 1), Join(Repeat(10, 1), Join(Repeat(0, 1), Repeat(10, 1)))), 4, 0,
       -1, 0, false},
      {"the stroke's level is taken where it changes", Join(Repeat(40, 5), Repeat(90, 30)), 35, 28, -1, 0, true},
      {"value 0 counts every position", Join(Repeat(0, 20), Repeat(255, 20)), 40, 38, 0, 0, true},
      {"value 0, limit edge", Join(Repeat(0, 20), Repeat(255, 20)), 40, 39, 0, 0, false},
  };
  for (const RowRunCase& c : cases) {
    cv::Mat image = RowOf(c.row);
    EXPECT_EQ(HasLongRun(image, c.length, RunDirection::kAlongRow, c.limit, c.value, c.start, 0), c.expected)
        << c.what;
  }
}

TEST(HasLongRun, AlongAColumnWalksUpFromTheBottomPixel) {
  // 40 x 30: the turning canvas is 60 wide, even, so no column moves.
  cv::Mat image(30, 40, CV_8UC1, cv::Scalar(255));
  image.at<uint8_t>(0, 5) = 0;    // column 5: only its top pixel is dark
  image.at<uint8_t>(15, 7) = 0;   // column 7: dark in the middle
  image.at<uint8_t>(29, 9) = 0;   // column 9: dark at the bottom
  struct Case {
    int column;
    int limit;
    bool expected;
  } cases[] = {
      {3, 28, true},   // 29 white pixels follow the reference
      {3, 29, false},
      {5, 28, true},   // the top pixel is never walked
      {7, 28, false},
      {7, 13, true},   // the 14 white pixels below the dark one
      {9, 27, true},   // the dark bottom pixel starts no run; the 28 above it count
      {9, 28, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasLongRun(image, image.rows, RunDirection::kAlongColumn, c.limit, 255, c.column, 0), c.expected)
        << "column " << c.column << " limit " << c.limit;
  }
  // The same walk on an image turned once, as the column passes do it.
  cv::Mat turned = RotateQuarterTurn(image);
  EXPECT_TRUE(HasLongRunInRow(turned, image.rows, 28, 255, 0, 5));
  EXPECT_FALSE(HasLongRunInRow(turned, image.rows, 28, 255, 0, 7));
}

TEST(SegmentHasMarks, CountsMarksOfTheRowBeyondAShare) {
  cv::Mat row = RowOf(Join(Repeat(255, 10), Join({0, 0}, Repeat(255, 108))));  // 120 wide, dark at 10 and 11
  cv::Mat one = RowOf(Join(Repeat(255, 10), Join({0}, Repeat(255, 109))));
  cv::Mat bright = RowOf(Join(Repeat(10, 10), Join({250, 250, 250}, Repeat(10, 107))));
  cv::Mat five = RowOf({0, 255, 0, 255, 255, 255, 0});
  cv::Mat grey = RowOf(Join({150, 150}, Repeat(255, 98)));
  struct Case {
    const char* what;
    const cv::Mat& image;
    int length, level, divisor, start;
    bool expected;
  } cases[] = {
      {"two dark among a hundred", row, 100, 200, 100, 0, true},
      {"one dark among a hundred", one, 100, 200, 100, 0, false},
      {"the segment begins at start", row, 100, 200, 100, 11, false},
      {"clipped at the right edge", row, 100, 200, 100, 10, true},
      {"below level, not at it", grey, 100, 150, 100, 0, false},
      {"below level", grey, 100, 151, 100, 0, true},
      {"level < 0 counts bright pixels", bright, 100, -200, 100, 0, true},
      {"level < 0, two are not three of 100 / 50", bright, 100, -200, 50, 10, true},
      {"level 0 counts nothing", row, 100, 0, 100, 0, false},
      {"two of five", five, 5, 200, 3, 0, true},
      {"one of five", five, 5, 200, 3, 1, false},
      {"divisor 0", row, 100, 200, 0, 0, false},
      {"start before the image", row, 14, 200, 100, -2, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SegmentHasMarks(c.image, c.length, c.level, c.divisor, c.start, 0), c.expected) << c.what;
  }
  EXPECT_FALSE(SegmentHasMarks(row, 100, 200, 100, 0, 1)) << "a row outside the image";
}

cv::Mat Numbered(int width, int height) {
  cv::Mat image(height, width, CV_8UC1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at<uint8_t>(y, x) = static_cast<uint8_t>(30 * x + y);
  return image;
}

TEST(RotateQuarterTurn, RowsHoldColumnsReadBottomUp) {
  // 8 x 6: canvas side trunc(10 + 10) = 20, even.
  cv::Mat image = Numbered(8, 6);
  cv::Mat turned = RotateQuarterTurn(image);
  ASSERT_EQ(turned.size(), cv::Size(7, 9));
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(turned.at<uint8_t>(c, 0), 0) << "column 0 lies outside the image";
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(turned.at<uint8_t>(c, k), image.at<uint8_t>(6 - k, c)) << c << "," << k;
  }
  for (int k = 0; k < 7; ++k) EXPECT_EQ(turned.at<uint8_t>(8, k), 0) << "the last row lies outside";
}

TEST(RotateQuarterTurn, AnOddCanvasMovesBothAxesByOne) {
  // 7 x 6: canvas side trunc(9.22 + 10) = 19, odd; the odd width leaves
  // each row halfway between two columns.
  cv::Mat image = Numbered(7, 6);
  cv::Mat turned = RotateQuarterTurn(image);
  ASSERT_EQ(turned.size(), cv::Size(7, 8));
  // Row 2 blends columns 0 and 1 (0 and 30 apart), column k holds row 5 - k.
  EXPECT_EQ(turned.at<uint8_t>(2, 0), 20);  // (5 + 35) / 2
  EXPECT_EQ(turned.at<uint8_t>(2, 5), 15);  // (0 + 30) / 2
  EXPECT_EQ(turned.at<uint8_t>(7, 0), 170); // (155 + 185) / 2
  EXPECT_EQ(turned.at<uint8_t>(3, 6), 0);
  EXPECT_TRUE(RotateQuarterTurn(cv::Mat()).empty());
}

struct CellCase {
  const char* what;
  cv::Mat cell;
  int expected;
};

cv::Mat Plain(int width, int height, int level) { return cv::Mat(height, width, CV_8UC1, cv::Scalar(level)); }

cv::Mat WithDarkRun(int width, int height, int row, int from, int count) {
  cv::Mat cell = Plain(width, height, 255);
  cell(cv::Rect(from, row, count, 1)).setTo(0);
  return cell;
}

TEST(CellRule, MeanLevels) {
  cv::Mat wrapping = Plain(30, 10, 255);
  wrapping(cv::Rect(19, 3, 11, 1)).setTo(0);  // end of row 3 ...
  wrapping(cv::Rect(0, 4, 11, 1)).setTo(0);   // ... and start of row 4: one run of 22
  const CellCase cases[] = {
      {"paper", Plain(30, 10, 255), 255},
      {"a light mark", Plain(30, 10, 150), 150},
      {"level 100 is not filled", Plain(30, 10, 100), 100},
      {"level 99: every pixel goes on with the dark run", Plain(30, 10, 99), 1},
      // 0.7 x 30 = 21: a run of 21 leaves the plain mean, 22 pulls the count up to the sum.
      {"a run of 21", WithDarkRun(30, 10, 9, 0, 21), (279 * 255) / 300},
      {"a run of 22", WithDarkRun(30, 10, 9, 0, 22), (270 * 255 + 8 * 255) / (270 * 255 + 8)},
      // Two runs of 11 at the end of one row and the start of the next, as
      // the arms of an empty box meet: not one stroke of 22.
      {"a run ends with its row", wrapping, (278 * 255) / 300},
      {"solid black", Plain(30, 10, 0), 0},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(CellMeanLevel(c.cell, cv::Rect(0, 0, c.cell.cols, c.cell.rows)), c.expected) << c.what;
  }
  cv::Mat image = Plain(30, 10, 255);
  EXPECT_EQ(CellMeanLevel(image, cv::Rect(40, 0, 30, 10)), 255) << "a cell outside the image";
  EXPECT_LT(CellMeanLevel(Plain(30, 10, 0), cv::Rect(0, 0, 30, 10)), kFilledCellLevel);
}

// A separator mask of rows x columns cells of 30 x 10 with white lines
// between and around them.
cv::Mat GridMask(int rows, int columns) {
  cv::Mat mask(4 + rows * 14, 4 + columns * 34, CV_8UC1, cv::Scalar(255));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) mask(cv::Rect(4 + 34 * c, 4 + 14 * r, 30, 10)).setTo(0);
  return mask;
}

TEST(MaskCells, ListOrderIsTheScanReversed) {
  for (auto [rows, columns] : {std::pair{10, 9}, std::pair{5, 5}}) {
    const MaskCells found = FindMaskCells(GridMask(rows, columns));
    ASSERT_EQ(found.cells.size(), static_cast<size_t>(rows * columns));
    ASSERT_EQ(found.contours.size(), found.cells.size());
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const cv::Rect& cell = found.cells[(rows * columns - 1) - (r * columns + c)];
        // The outline runs over the white pixels around the cell.
        EXPECT_EQ(cell, cv::Rect(3 + 34 * c, 3 + 14 * r, 32, 12)) << rows << "x" << columns << " r" << r << " c" << c;
      }
    }
  }
}

TEST(MaskCells, KeepsOnlyCellSizes) {
  cv::Mat mask(60, 200, CV_8UC1, cv::Scalar(255));
  mask(cv::Rect(5, 5, 17, 10)).setTo(0);    // 19 wide with its outline: too narrow
  mask(cv::Rect(30, 5, 48, 10)).setTo(0);   // 50: kept
  mask(cv::Rect(90, 5, 49, 10)).setTo(0);   // 51: too wide
  mask(cv::Rect(5, 25, 30, 3)).setTo(0);    // 5 high: kept
  mask(cv::Rect(50, 25, 30, 19)).setTo(0);  // 21 high: too high
  const MaskCells found = FindMaskCells(mask);
  ASSERT_EQ(found.cells.size(), 2u);
  EXPECT_EQ(found.cells[0], cv::Rect(4, 24, 32, 5));
  EXPECT_EQ(found.cells[1], cv::Rect(29, 4, 50, 12));
}

// A binarised code area as the second pass sees it: a frame around ten rows
// of nine bracketed boxes "[-]" (ink 0 on 255), each box with a dash that
// leaves no pixel column of it blank.
constexpr int kBoxWidth = 24, kBoxHeight = 12;

cv::Rect CodeBox(int column, int digit) { return cv::Rect(30 + 38 * column, 20 + 22 * digit, kBoxWidth, kBoxHeight); }

void DrawBracketBox(cv::Mat& image, const cv::Rect& box) {
  const cv::Scalar ink(0);
  image(cv::Rect(box.x, box.y, 2, box.height)).setTo(ink);
  image(cv::Rect(box.x + box.width - 2, box.y, 2, box.height)).setTo(ink);
  for (int y : {box.y, box.y + box.height - 2}) {
    image(cv::Rect(box.x, y, 7, 2)).setTo(ink);
    image(cv::Rect(box.x + box.width - 7, y, 7, 2)).setTo(ink);
  }
  image(cv::Rect(box.x + 5, box.y + box.height / 2 - 1, box.width - 10, 2)).setTo(ink);
}

struct CodeDrawing {
  std::string code = "---------";         // the box filled in each column
  std::vector<std::pair<int, int>> extra;   // (column, digit) filled as well
  std::vector<std::pair<int, int>> light;   // (column, digit) shaded light grey
  std::vector<std::pair<int, int>> joined;  // (column, digit) joined to the box on its right
  bool frameCut = false;                    // the frame's right side lies outside the area
};

using Boxes = std::vector<std::pair<int, int>>;

CodeDrawing Drawing(const char* code, Boxes extra = {}, Boxes light = {}, Boxes joined = {}, bool frameCut = false) {
  CodeDrawing d;
  d.code = code;
  d.extra = std::move(extra);
  d.light = std::move(light);
  d.joined = std::move(joined);
  d.frameCut = frameCut;
  return d;
}

cv::Mat DrawCodeArea(const CodeDrawing& d) {
  cv::Mat area(250, d.frameCut ? 376 : 390, CV_8UC1, cv::Scalar(255));
  cv::rectangle(area, cv::Point(8, 8), cv::Point(381, 241), cv::Scalar(0), 2);
  for (int c = 0; c < 9; ++c)
    for (int r = 0; r < 10; ++r) DrawBracketBox(area, CodeBox(c, r));
  for (int c = 0; c < 9; ++c)
    if (d.code[c] != '-') area(CodeBox(c, d.code[c] - '0')).setTo(0);
  for (auto [c, r] : d.extra) area(CodeBox(c, r)).setTo(0);
  for (auto [c, r] : d.light) {
    cv::Mat box = area(CodeBox(c, r));
    box.setTo(150, box == 255);
  }
  for (auto [c, r] : d.joined) {
    const cv::Rect box = CodeBox(c, r);
    area(cv::Rect(box.x + box.width, box.y + 4, 38 - box.width, 4)).setTo(0);
  }
  return area;
}

struct DrawnCase {
  const char* what;
  CodeDrawing drawing;
  const char* expected;
};

TEST(ReadCodeCells, DrawnGrids) {
  const DrawnCase cases[] = {
      {"nine digits", Drawing("356272186"), "356272186"},
      {"five digits, four blank", Drawing("12520----"), "12520----"},
      {"zeros and nines", Drawing("090909090"), "090909090"},
      {"two marks in a column: the upper", Drawing("4--------", {{0, 7}, {3, 2}, {3, 8}}), "4--2-----"},
      {"a light mark is not filled", Drawing("1-3------", {}, {{1, 5}, {4, 0}}), "1-3------"},
      {"a frame cut at the right", Drawing("987654321", {}, {}, {}, true), "987654321"},
  };
  for (const DrawnCase& c : cases) {
    RecognitionContext context;
    std::string code = "unchanged";
    EXPECT_EQ(ReadCodeCells(DrawCodeArea(c.drawing), context, code), kResultOk) << c.what;
    EXPECT_EQ(code, c.expected) << c.what;
  }
}

TEST(ReadCodeCells, MergedCellsGive1004AndLeaveTheCode) {
  const CodeDrawing drawing = Drawing("123456789", {}, {}, {{2, 4}});
  RecognitionContext context;
  std::string code = "earlier";
  EXPECT_EQ(ReadCodeCells(DrawCodeArea(drawing), context, code), kResultCodeGridMissing);
  EXPECT_EQ(code, "earlier");
  EXPECT_EQ(ReadCodeCells(cv::Mat(), context, code), kResultCodeGridMissing);
  EXPECT_EQ(ReadCodeCells(Plain(1, 1, 0), context, code), kResultCodeGridMissing);
  EXPECT_EQ(code, "earlier");
}

cv::Mat DrawnCard(const CodeDrawing& drawing) {
  cv::Mat card(800, 680, CV_8UC1, cv::Scalar(235));
  cv::Mat area = DrawCodeArea(drawing);
  // Print and paper as a scan gives them, not the binary drawing itself.
  cv::Mat grey = area * (205.0 / 255.0) + 30;
  grey(cv::Rect(0, 0, 390, 250)).copyTo(card(cv::Rect(290, 43, 390, 250)));
  return card;
}

TEST(ReadAnswerCodeArea, ReadsTheCodeRegionOfACard) {
  RecognitionContext context;
  std::string code;
  EXPECT_EQ(ReadAnswerCodeArea(context, DrawnCard(Drawing("80413----")), code), kResultOk);
  EXPECT_EQ(code, "80413----");
  // A card at another size is resized first.
  cv::Mat large;
  cv::resize(DrawnCard(Drawing("555000111")), large, cv::Size(1360, 1600), 0, 0, cv::INTER_NEAREST);
  EXPECT_EQ(ReadAnswerCodeArea(context, large, code), kResultOk);
  EXPECT_EQ(code, "555000111");
}

TEST(ReadAnswerCodeArea, OddImages) {
  RecognitionContext context;
  std::string code = "kept";
  EXPECT_EQ(ReadAnswerCodeArea(context, cv::Mat(), code), kResultFailed);
  for (cv::Size size : {cv::Size(1, 1), cv::Size(3, 2000), cv::Size(2000, 2), cv::Size(680, 800)}) {
    EXPECT_EQ(ReadAnswerCodeArea(context, Plain(size.width, size.height, 255), code), kResultCodeGridMissing)
        << size;
  }
  EXPECT_EQ(code, "kept");
  SheetLayout empty;
  EXPECT_EQ(ReadCodeAreaOfCard(empty, Plain(10, 10, 255), context, code), kResultFailed);
}

using marksight_test::RecordingDisplay;

TEST(ReadCodeCells, WindowsOnlyBehindTheDisplayFlag) {
  auto display = std::make_shared<RecordingDisplay>();
  auto previous = InstallInspectionDisplay(display);
  RecognitionContext context;
  std::string code;
  ASSERT_EQ(ReadCodeCells(DrawCodeArea(Drawing("111111111")), context, code), kResultOk);
  EXPECT_TRUE(display->windows.empty());
  context.displayFlag = true;
  ASSERT_EQ(ReadCodeCells(DrawCodeArea(Drawing("111111111")), context, code), kResultOk);
  EXPECT_EQ(display->windows, (std::vector<std::string>{"pImgTmp", "pImgSrc", "answercode"}));
  EXPECT_EQ(display->keyWaits, 2);
  InstallInspectionDisplay(previous);
}

}  // namespace
