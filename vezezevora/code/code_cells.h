// The cell technique shared by the second answer-code pass and the
// fixed-layout block reader: printed lines painted over, blank rows and
// columns drawn as separators into a mask, the cells between them found as
// contours, and a cell called filled when its mean level is dark.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

enum class RunDirection { kAlongRow, kAlongColumn };

// Mean level of a cell of image (8-bit, one channel) by the cell rule: the
// pixel total over a count that a dark run (within one row) longer than 0.7
// of the cell's width pulls up to the total itself, so that a cell crossed by
// a long dark stroke reads dark. A solid black cell would divide by zero; it reads 0.
// The cell is clipped to the image; an empty cell reads 255 (paper).
int CellMeanLevel(const cv::Mat& image, const cv::Rect& cell);

// A cell whose mean level is below this is filled.
constexpr int kFilledCellLevel = 100;

// Whether more than limit positions in a row continue a run, walking length
// positions of the row `index` from column start. value > 0: the run counts
// pixels equal to value; value < 0: pixels repeating the previous dark value
// (any but 255); value 0: every position. Along a column the image is turned
// by RotateQuarterTurn and row start is walked from column index, which is
// the column start read from its bottom. Positions outside the image end
// the walk.
bool HasLongRun(const cv::Mat& image, int length, RunDirection direction, int limit, int value, int start,
                int index);

// The row walk of HasLongRun on an image already turned: a pass that tests
// every column of one unchanged image turns it once and walks its rows.
bool HasLongRunInRow(const cv::Mat& image, int length, int limit, int value, int start, int row);

// A new image of (height + 1) x (width + 1) pixels as width x height: the
// input turned a quarter turn by bilinear sampling of a zero-padded square
// canvas. Row c holds column c of the input read from the bottom up, column
// k >= 1 holding row height - k, when the canvas side is even; an odd side
// moves both by one. An empty image gives an empty one.
cv::Mat RotateQuarterTurn(const cv::Mat& image);

// Whether more than length / divisor of the pixels of row `row` at columns
// start .. start + length - 1 (those inside the image) are marks: below
// level when level > 0, above -level when level < 0, none when level is 0.
// A divisor of 0 gives false.
bool SegmentHasMarks(const cv::Mat& image, int length, int level, int divisor, int start, int row);

// White lines of thickness 1 across row y, or down column x, of image.
void PaintRow(cv::Mat& image, int y);
void PaintColumn(cv::Mat& image, int x);

// Separators for the rows, and the columns, of image that hold no mark: no
// pixel below 200 that SegmentHasMarks(image, length, 200, divisor, x, y)
// confirms along its row. The column test looks at rows from firstRow on.
void SeparateRowsWithoutMarks(const cv::Mat& image, cv::Mat& mask, int length, int divisor);
void SeparateColumnsWithoutMarks(const cv::Mat& image, cv::Mat& mask, int length, int divisor, int firstRow);

// The cell-sized contours of a separator mask (5 <= height <= 20 and
// 20 <= width <= 50 for their bounding rectangles), in the contour search's
// list order: the reverse of the order in which a scan from the top left
// meets them, so that in a grid of R x C cells the cell of row r, column c
// is entry (R * C - 1) - (r * C + c).
struct MaskCells {
  std::vector<cv::Rect> cells;
  std::vector<std::vector<cv::Point>> contours;  // the same cells' outlines
};

// Every contour of the non-zero pixels of mask (8-bit, one channel), in list
// order. The search sees the mask with its outermost pixels cleared, as the
// contour search of the older interface has always cleared them, so a
// region touching the image's edge ends one pixel inside it.
std::vector<std::vector<cv::Point>> FindListedContours(const cv::Mat& mask);

MaskCells FindMaskCells(const cv::Mat& mask);

// With show on: the cells' outlines drawn on a blank image of mask's size
// and the examined image, in windows "pImgTmp" and "pImgSrc", then a key is
// awaited. With show off, nothing.
void ShowMaskCells(bool show, const cv::Size& maskSize, const MaskCells& found, const cv::Mat& examined);
