// Second pass of the answer code over the code region of the whole card.
#include "vezezevora/code/second_pass.h"

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/code_cells.h"
#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/result_codes.h"

namespace {

constexpr int kCodeRows = 10;
constexpr int kCodeColumns = 9;

// The inside of the printed frame, once the line at the right has closed a
// frame cut off there; the whole area when no contour qualifies.
cv::Rect FindFrameInside(const cv::Mat& area) {
  cv::Mat closed = area.clone();
  cv::line(closed, cv::Point(area.cols - 2, 0), cv::Point(area.cols - 2, area.rows), cv::Scalar(0), 2, cv::LINE_8);
  for (const std::vector<cv::Point>& contour : FindListedContours(closed)) {
    const cv::Rect r = cv::boundingRect(contour);
    if (r.x >= 2 && r.y >= 2 && r.height >= area.rows / 2 && r.width >= area.cols / 2) return r;
  }
  return cv::Rect(0, 0, area.cols, area.rows);
}

// Rows between rows of boxes (a long blank stretch) and printed lines (a
// long stroke of one dark level) are wiped from the image and become
// separators.
void WipeLongRows(cv::Mat& image, cv::Mat& mask) {
  for (int y = 0; y < image.rows; ++y) {
    if (HasLongRun(image, image.cols, RunDirection::kAlongRow, 50, 255, 0, y) ||
        HasLongRun(image, image.cols, RunDirection::kAlongRow, 50, -1, 0, y)) {
      PaintRow(image, y);
      PaintRow(mask, y);
    }
  }
}

// Columns white from the bottom up, but for their top pixel. The image does
// not change during the pass, so it is turned once for all columns.
void SeparateWhiteColumns(const cv::Mat& image, cv::Mat& mask) {
  const cv::Mat turned = RotateQuarterTurn(image);
  for (int x = 0; x < image.cols; ++x) {
    if (HasLongRunInRow(turned, image.rows, image.rows - 2, 255, 0, x)) PaintColumn(mask, x);
  }
}

// Cell (89 - 9r - c) is row r, column c; the upper filled box of a column
// gives its digit.
std::string DecideDigits(const cv::Mat& image, const std::vector<cv::Rect>& cells) {
  std::string code;
  for (int c = 0; c < kCodeColumns; ++c) {
    char digit = '-';
    for (int r = 0; r < kCodeRows; ++r) {
      const cv::Rect& cell = cells[kCodeRows * kCodeColumns - 1 - kCodeColumns * r - c];
      if (CellMeanLevel(image, cell) < kFilledCellLevel) {
        digit = static_cast<char>('0' + r);
        break;
      }
    }
    code += digit;
  }
  return code;
}

}  // namespace

int ReadCodeCells(const cv::Mat& area, RecognitionContext& context, std::string& code) {
  if (area.empty()) return kResultCodeGridMissing;
  CV_Assert(area.type() == CV_8UC1);
  const cv::Rect inside = FindFrameInside(area);
  cv::Mat image = area(inside).clone();
  cv::Mat mask = cv::Mat::zeros(image.size(), CV_8UC1);

  WipeLongRows(image, mask);
  SeparateWhiteColumns(image, mask);
  cv::line(mask, cv::Point(mask.cols - 1, 0), cv::Point(mask.cols - 1, mask.rows), cv::Scalar(255), 2);
  SeparateRowsWithoutMarks(image, mask, 100, 100);
  SeparateColumnsWithoutMarks(image, mask, 100, 100, 0);

  const MaskCells found = FindMaskCells(mask);
  ShowMaskCells(context.displayFlag, mask.size(), found, image);
  if (found.cells.size() != static_cast<size_t>(kCodeRows * kCodeColumns)) return kResultCodeGridMissing;
  std::string digits = DecideDigits(image, found.cells);
  if (context.displayFlag) {
    ShowInspectionImage("answercode", image);
    WaitInspectionKey();
  }
  code = std::move(digits);
  return kResultOk;
}

int ReadCodeAreaOfCard(const SheetLayout& layout, const cv::Mat& card, RecognitionContext& context,
                       std::string& code) {
  if (card.empty() || layout.width <= 0 || layout.height <= 0) return kResultFailed;
  cv::Mat resized(layout.height, layout.width, CV_8UC1, cv::Scalar(0));
  cv::resize(BinarizeLocalMean(card, 5), resized, resized.size(), 0, 0, cv::INTER_AREA);
  const cv::Rect region = layout.answerCodeRect & cv::Rect(0, 0, resized.cols, resized.rows);
  return ReadCodeCells(resized(region).clone(), context, code);
}

int ReadAnswerCodeArea(RecognitionContext& context, const cv::Mat& card, std::string& code) {
  SheetLayout layout;
  InitSheetLayout680x800(layout);
  return ReadCodeAreaOfCard(layout, card, context, code);
}
