// Marked options: the largest ink blob of each option box compared with
// the blobs of the key boxes, whose median sizes say what an unfilled and a
// filled box look like on this card.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"
#include "vezezevora/common/inspection_context.h"

// The largest blob of a box: its truncated contour area and the width and
// height of its bounding rectangle; all 0 without a contour.
struct BlobSize {
  int area = 0;
  int width = 0;
  int height = 0;
  bool operator==(const BlobSize&) const = default;
};

// The blob of box in binary (ink non-zero), searched in the box grown by 4
// pixels and clipped to the image.
BlobSize MeasureBoxBlob(const cv::Mat& binary, const cv::Rect& box);

// The medians of the areas, widths and heights, each sorted by itself: the
// element at index n / 2 (the upper middle one for even n). sizes must not
// be empty.
BlobSize MedianBlobSize(const std::vector<BlobSize>& sizes);

// A blob is marked when it has three fifths of the reference area, or more
// than a third of it while spanning seven tenths of the reference width and
// more than half its height. A blob of area 0 is never marked.
bool IsMarkedAgainst(const BlobSize& blob, const BlobSize& reference);

// Appends one strip word per strip of block to out: key boxes (element 0
// of each strip) are measured in referenceImage, options in optionImage, and
// bit k is set for every marked option k (bit 0 never; options past bit 31
// cannot be held and are left out). Returns 0; -1 and nothing appended when
// the images are not both 8-bit, one channel, non-empty and of one size.
int DecideBlockMarks(const cv::Mat& optionImage, WordList& out, const cv::Mat& referenceImage,
                     const BoxGrid& block, InspectionContext& context);

// DecideBlockMarks for every block of the grid, in grid order (block row,
// block, strip). Returns 0, or -1 for images as above.
int ReadMarkedOptions(WordList& out, const cv::Mat& referenceImage, const cv::Mat& optionImage,
                      const ExpandedGrid& grid);
