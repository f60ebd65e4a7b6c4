// Fixed-layout block reading.
#include "vezezevora/layout/block_reading.h"

#include <cstring>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/result_codes.h"

namespace {

constexpr int kBlockSide = 5;  // five questions of a key box and four options

// The pixel test of the erasing: blank when any of the first three channel
// values equals the colour's; a channel the image lacks reads 0.
class BlankTest {
 public:
  BlankTest(int channels, const cv::Scalar& colour) : channels_(channels) {
    for (int k = 0; k < 3; ++k) colour_[k] = colour[k];
    for (int k = channels; k < 3; ++k) alwaysBlank_ = alwaysBlank_ || colour[k] == 0;
  }
  bool operator()(const uint8_t* pixel) const {
    if (alwaysBlank_) return true;
    for (int k = 0; k < channels_ && k < 3; ++k) {
      if (pixel[k] == colour_[k]) return true;
    }
    return false;
  }

 private:
  int channels_;
  double colour_[3] = {};
  bool alwaysBlank_ = false;
};

// Whether the line of count pixels from first, step bytes apart, holds a
// stroke longer than longestRun or fewer than fewestMarks marks.
template <typename IsBlank>
bool IsLineToErase(const uint8_t* first, ptrdiff_t step, int count, const IsBlank& isBlank, int longestRun,
                   int fewestMarks) {
  int following = 0;  // marks directly after a mark in the current stroke
  int marks = 0;
  bool afterMark = false;
  for (int k = 0; k < count; ++k) {
    const bool blank = isBlank(first + k * step);
    following = !blank && afterMark ? following + 1 : 0;
    afterMark = !blank;
    if (!blank) ++marks;
    if (following > longestRun) return true;
  }
  return marks < fewestMarks;
}

// A line of thickness 1 along a row or a column covers exactly the pixels
// of that line, so painting one is a fill of the one-pixel strip.
template <typename IsBlank>
void EraseLines(cv::Mat& image, RunDirection direction, const cv::Rect& r, const IsBlank& isBlank, int longestRun,
                int fewestMarks, const cv::Scalar& colour) {
  const ptrdiff_t pixel = static_cast<ptrdiff_t>(image.elemSize());
  const ptrdiff_t row = static_cast<ptrdiff_t>(image.step);
  // One pixel's bytes in the colour, copied into every painted pixel.
  cv::Mat painted(1, 1, image.type(), colour);
  auto paint = [&](uint8_t* first, ptrdiff_t step, int count) {
    for (int k = 0; k < count; ++k) std::memcpy(first + k * step, painted.data, static_cast<size_t>(pixel));
  };
  if (direction == RunDirection::kAlongRow) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      uint8_t* first = image.ptr(y, r.x);
      if (IsLineToErase(first, pixel, r.width, isBlank, longestRun, fewestMarks)) paint(first, pixel, r.width);
    }
    return;
  }
  for (int x = r.x; x < r.x + r.width; ++x) {
    uint8_t* first = image.ptr(r.y, x);
    if (IsLineToErase(first, row, r.height, isBlank, longestRun, fewestMarks)) paint(first, row, r.height);
  }
}

void ReadCells(AnswerMap& answers, const cv::Mat& block, const std::vector<cv::Rect>& cells) {
  const int first = static_cast<int>(answers.size()) + 1;
  for (int i = 0; i < kBlockSide; ++i) {
    for (int k = 1; k < kBlockSide; ++k) {
      const cv::Rect& cell = cells[kBlockSide * kBlockSide - 1 - kBlockSide * k - i];
      answers[first + i][k] = CellMeanLevel(block, cell) < kFilledCellLevel ? 1 : 0;
    }
  }
}

void ShowBlocks(const cv::Mat& card) {
  ShowInspectionImage("dst", card);
  ShowInspectionImage("dstttt", BinarizeLocalMean(card, 5));
}

}  // namespace

void EraseLongLines(cv::Mat& image, RunDirection direction, int longestRun, int fewestMarks, const cv::Rect& rect,
                    const cv::Scalar& colour) {
  CV_Assert(image.empty() || image.depth() == CV_8U);
  const cv::Rect r = rect & cv::Rect(0, 0, image.cols, image.rows);
  if (r.empty()) return;
  const bool missingChannelsMatch = colour[1] == 0 || colour[2] == 0;
  if (image.channels() == 1 && !missingChannelsMatch && colour[0] == cvRound(colour[0]) && colour[0] >= 0 &&
      colour[0] <= 255) {
    // The binarised blocks: one byte a pixel, compared directly.
    const uint8_t value = static_cast<uint8_t>(colour[0]);
    EraseLines(image, direction, r, [value](const uint8_t* p) { return *p == value; }, longestRun, fewestMarks,
               colour);
  } else {
    EraseLines(image, direction, r, BlankTest(image.channels(), colour), longestRun, fewestMarks, colour);
  }
}

int ReadBlockCells(AnswerMap& answers, RecognitionContext& context, cv::Mat& block) {
  if (block.empty()) return kResultBlockUnread;
  CV_Assert(block.type() == CV_8UC1);
  cv::Mat mask = cv::Mat::zeros(block.size(), CV_8UC1);
  const cv::Rect whole(0, 0, block.cols, block.rows);
  const cv::Scalar white = cv::Scalar::all(255);
  EraseLongLines(block, RunDirection::kAlongRow, 50, 10, whole, white);
  EraseLongLines(block, RunDirection::kAlongColumn, 20, 3, whole, white);
  SeparateRowsWithoutMarks(block, mask, 5, 3);
  // The top rows hold the block's margin, where a frame line may run.
  SeparateColumnsWithoutMarks(block, mask, 5, 3, 5);

  const MaskCells found = FindMaskCells(mask);
  ShowMaskCells(context.displayFlag, mask.size(), found, block);
  if (found.cells.size() != static_cast<size_t>(kBlockSide * kBlockSide)) return kResultBlockUnread;
  ReadCells(answers, block, found.cells);
  return kResultOk;
}

int ReadLayoutBlocks(const SheetLayout& layout, const cv::Mat& image, RecognitionContext& context,
                     AnswerMap& answers, bool show) {
  context.displayFlag = show;
  if (image.empty() || layout.width <= 0 || layout.height <= 0) return kResultFailed;
  CV_Assert(image.type() == CV_8UC1);
  cv::Mat card(layout.height, layout.width, CV_8UC1, cv::Scalar(0));
  cv::resize(image, card, card.size(), 0, 0, cv::INTER_AREA);
  const cv::Rect whole(0, 0, card.cols, card.rows);
  int code = kResultOk;
  for (const cv::Point& origin : layout.blockOrigins) {
    const cv::Rect blockRect(origin.x, origin.y, layout.blockRect.width, layout.blockRect.height);
    if (show) {
      cv::rectangle(card, blockRect.tl(), blockRect.br(), cv::Scalar(0), 1);
      continue;
    }
    cv::Mat block = BinarizeLocalMean(card(blockRect & whole), 5);
    code = ReadBlockCells(answers, context, block);
    if (code != kResultOk) break;
  }
  if (show) ShowBlocks(card);
  return code;
}
