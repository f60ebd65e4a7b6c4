// Reading the answer blocks of a built-in layout with the cell technique of
// the answer code's second pass: each block binarised, its printed lines
// painted over, blank rows and columns taken as separators and the 5 x 5
// cells between them read as five questions of a key box over four options.
#pragma once

#include <map>

#include <opencv2/core.hpp>

#include "vezezevora/code/code_cells.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/recognition_context.h"

using AnswerMap = std::map<int, std::map<int, int>>;

// Reads image (8-bit, one channel, any size; resized to the layout first)
// block after block in the order of the layout's blockOrigins, numbering
// questions on from those already in answers. 0 when every block was read,
// 1003 from the first block that was not (earlier blocks' answers stay),
// -1 without an image. Sets the context's display flag to show; with show
// on, the blocks are outlined and shown instead of read.
int ReadLayoutBlocks(const SheetLayout& layout, const cv::Mat& image, RecognitionContext& context,
                     AnswerMap& answers, bool show);

// Reads one binarised block (ink 0 on 255; its printed lines are painted
// over in place): 0 with five questions of options 1 to 4 (1 filled, 0 not)
// added, or 1003 with answers unchanged when it did not give 25 cells.
int ReadBlockCells(AnswerMap& answers, RecognitionContext& context, cv::Mat& block);

// Paints over, in colour, each line of rect (rows or columns) that holds a
// stroke in which more than longestRun marks follow a mark, or that holds
// fewer than fewestMarks marks. A pixel is blank when one of its first three
// channels (those the image lacks read 0) equals colour's; all others are
// marks. image (8-bit) changes in place, so a pass along columns sees what
// a pass along rows painted.
void EraseLongLines(cv::Mat& image, RunDirection direction, int longestRun, int fewestMarks, const cv::Rect& rect,
                    const cv::Scalar& colour);
