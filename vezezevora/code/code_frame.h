// The printed answer-code frame and the digit boxes inside it. The frame's
// line has an outer and an inner outline; the inner one bounds the digit
// boxes. Two readers look for the frame: the grid reader tolerates a frame
// cut at the top or bottom of its band, the lattice reader asks for a
// taller frame and tries only once.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"

#include "vezezevora/common/inspection_context.h"

// How a thresholded band is prepared before the outlines are matched.
enum class FrameTry {
  kPlain,      // as thresholded
  kClosed,     // closed by 5 wide x 7 high, joining broken frame lines
  kEdgeLines,  // top and bottom rows of the right half inked, closing a frame cut there
};

struct FrameSearch {
  // An outline must be at least heightNumerator / heightDenominator of the
  // band's rows high.
  int heightNumerator = 2;
  int heightDenominator = 3;
  std::vector<FrameTry> tries;
};

// Thresholds gray (8-bit, one channel) once and matches the outlines of each
// try in turn; 0 and the inner outline's rectangle for the first that
// matches, -1 (inner untouched) when none does or the image is unusable.
int FindNestedFrame(const cv::Mat& gray, const FrameSearch& search, cv::Rect& inner);

// The outline test on a binary image (ink 255) with the right image edge
// closed: exactly two outlines tall enough, at least two fifths as wide as
// the image and centred in its right half, the smaller inside the taller.
int MatchNestedFrameWithin(const cv::Mat& binary, int heightNumerator, int heightDenominator, cv::Rect& inner,
                           InspectionContext& context);

// The grid reader's outline test: outlines at least two thirds high.
int MatchNestedFrame(const cv::Mat& binary, cv::Rect& inner, InspectionContext& context);

// The grid reader's frame: three tries (plain, closed, edge lines), outlines
// two thirds of the band high. gray is the contrast-stretched band.
int FindCodeFrame(const cv::Mat& gray, cv::Rect& inner);

// The lattice reader's frame: the closed try only, outlines three quarters
// of the image high. 0 and the box, or -1 with box untouched.
int LocateCodeBox(const cv::Mat& gray, cv::Rect& box);

// Nine columns of ten boxes from the binary image of the frame's inside
// (ink 255). Rows are measured around every inner column; the first and the
// last column take their inner neighbour's rows, an inner column without
// rows its left (else right) neighbour's. The boxes of the first and the
// last column may reach past the image's sides. Returns 0 and fills grid
// (passed empty), or -1 with grid untouched.
int FindCodeBoxGrid(const cv::Mat& binary, BoxGrid& grid);
