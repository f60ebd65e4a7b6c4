// Box contrast: for every box, the gray level of the paper around it
// (background) and how much darker its ink blob is (contrast), which the
// option-box readers and the answer-code pass compare with thresholds
// chosen from the card's own brightness.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"
#include "vezezevora/common/inspection_context.h"

// Mean of the middle three fifths of the sorted pixel values (sorted
// positions n / 5 .. 4n / 5 - 1), rounded half up; 0 when that range is
// empty (fewer than three values). pixels: 8-bit, one channel.
int TrimmedLevel(const cv::Mat& pixels);
// The same over the pixels that are not 0; 0 when there are none.
int NonZeroTrimmedLevel(const cv::Mat& pixels);

// The pair of a box from the trimmed levels of its surround: the four halves
// and the four bands beside the box (any order, 0 = no level), the ring level
// of the whole surround and the blob's own level. (0, 0) when fewer than
// three halves have a level. The darkest half or band replaces the ring
// level only when the surround is uneven (a spread of at least 25) and it
// lies less than 10 levels above the blob.
BoxMeasure DecideBoxMeasure(std::vector<int> halfLevels, std::vector<int> bandLevels, int ringLevel,
                            int blobLevel);

// Appends one list per strip of block to out: one (background, contrast)
// pair per rectangle, (0, 0) for a box without an acceptable blob. Blobs are
// found in mark (ink 255), levels are read from gray. The spacing gives the
// clear space between boxes that the surround takes in. Returns 0; -1 and
// nothing appended when the images are not both 8-bit, one channel,
// non-empty and of one size.
int MeasureGroupContrast(const cv::Mat& gray, BlockMeasures& out, const cv::Mat& mark, const BoxGrid& block,
                         InspectionContext& context, int boxWidth, int boxHeight, int pitchX, int pitchY);

// MeasureGroupContrast for every block of the grid (block row by block row,
// block by block), each block's result appended to out. Returns 0, or -1
// for images as above.
int MeasureBoxContrasts(std::vector<BlockMeasures>& out, const cv::Mat& gray, const cv::Mat& mark,
                        const ExpandedGrid& grid, int boxWidth, int boxHeight, int pitchX, int pitchY);
