// The fixed-layout answer readers: the answer blocks of a built-in layout
// read first on the binarised card and, when a block fails there, once more
// on the card itself.
#pragma once

#include <opencv2/core.hpp>

#include "vezezevora/card_result_record.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/recognition_context.h"

// Clears result's answers and reads them with the block reader on image
// (8-bit, one channel, the card at the layout's size) binarised; when that
// stops at a block, clears them again and reads image itself, whose code and
// answers then stand even when it fails too. 0, 1003 or -1 (no image). The
// context's display flag is left off.
int ReadLayoutAnswers(RecognitionContext& context, CardResultRecord& result, const cv::Mat& image,
                      SheetLayout layout);

// The twelve blocks of the 680 x 800 layout (questions 1 to 60).
int ReadAnswers680x800(RecognitionContext& context, const cv::Mat& image, CardResultRecord& result);

// The blocks of the given layout; the 640 x 945 card (version "5") passes
// its layout and the card resized to it (questions 1 to 80).
int ReadAnswersWithLayout(RecognitionContext& context, const cv::Mat& image, CardResultRecord& result,
                          SheetLayout layout);
