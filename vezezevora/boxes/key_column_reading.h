// A block of box columns read against its key column (column 0): the boxes'
// background and contrast measured, and the option columns' filled boxes
// decided by the key boxes' median blob.
#pragma once

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"

// Replaces out with one list per column of block, one (background,
// contrast) pair per box in row order, as MeasureGroupContrast measures
// them: blobs found in binary (ink 255), levels read from gray, the surround
// taken from the clear space of boxSize and pitch. Returns 0; -1 and out
// untouched when the images are not both 8-bit, one channel, non-empty and
// of one size.
int MeasureBlockBoxes(BlockMeasures& out, const cv::Mat& binary, const cv::Mat& gray, const BoxGrid& block,
                      const cv::Size& boxSize, const cv::Point& pitch);

// Appends one word per column 1 .. n-1 of block to words: bit r set when
// the box in row r is filled, judged against the medians of column 0's
// blobs. Column 0 is measured in keyImage, the others in optionImage (both
// binary, ink 255, one size). A block without columns or with an empty key
// column appends nothing; rows past bit 31 are left out. Returns 0; -1 and
// nothing appended for images as above.
int ReadColumnsAgainstKey(WordList& words, const cv::Mat& keyImage, const cv::Mat& optionImage,
                          const BoxGrid& block);
