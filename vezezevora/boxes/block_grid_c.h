// The third reader's walk over the grid of answer blocks. Its cards may
// leave places of the grid blank and carry a framed seven-of-five block
// among the question blocks, so a lost block is looked for over a wider
// pattern, a blank place or a place in the seven-of-five frame's band is
// skipped, and the frame is blanked out of the binary image before any
// chain is searched.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"

// Walks with the threshold offsets 10, 15 and 20 in turn; 0 and the grid of
// the first walk that succeeds, -1 (grid untouched) when all three fail.
// Arguments as LocateBlockGridC's without the offset.
int TryLocateBlockGridC(const cv::Mat& gray, int firstRowGap, const std::vector<cv::Rect>& mask, BlockGrid& grid,
                        cv::Point start, cv::Size pitch, cv::Size box, cv::Size group, cv::Size gaps);

// One walk over a gray image (8-bit, one channel, not changed) binarised
// with the given offset below the local mean, the mask rectangles (image
// coordinates) cleared. The pairs are those of LocateBlockGridA. Skipped
// blocks are absent from their row and rows without a block are left out.
// 0 with grid replaced, or -1 with grid untouched.
int LocateBlockGridC(const cv::Mat& gray, int firstRowGap, const std::vector<cv::Rect>& mask, BlockGrid& grid,
                     cv::Point start, cv::Size pitch, cv::Size box, cv::Size group, cv::Size gaps, int offset);
