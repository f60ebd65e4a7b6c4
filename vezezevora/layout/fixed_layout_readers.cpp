// The two attempts of the fixed-layout answer readers.
#include "vezezevora/layout/fixed_layout_readers.h"

#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/layout/block_reading.h"
#include "vezezevora/result_codes.h"

int ReadLayoutAnswers(RecognitionContext& context, CardResultRecord& result, const cv::Mat& image,
                      SheetLayout layout) {
  result.answers.clear();
  // The first attempt reads a card binarised by BinarizeLocalMean with 4; the block reader
  // binarises each block again with 5.
  int code = ReadLayoutBlocks(layout, BinarizeLocalMean(image, 4), context, result.answers, false);
  if (code != kResultOk) {
    // No answer of a failed attempt survives, whatever the second one reads.
    result.answers.clear();
    code = ReadLayoutBlocks(layout, image, context, result.answers, false);
  }
  return code;
}

int ReadAnswers680x800(RecognitionContext& context, const cv::Mat& image, CardResultRecord& result) {
  // A fresh record each call, since InitSheetLayout680x800 appends block origins and a reused
  // record would repeat them.
  SheetLayout layout;
  InitSheetLayout680x800(layout);
  return ReadLayoutAnswers(context, result, image, layout);
}

int ReadAnswersWithLayout(RecognitionContext& context, const cv::Mat& image, CardResultRecord& result,
                          SheetLayout layout) {
  // The copied layout is moved on, so the caller's layout is not touched.
  return ReadLayoutAnswers(context, result, image, std::move(layout));
}
