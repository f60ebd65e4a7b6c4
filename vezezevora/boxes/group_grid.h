// The grid of box groups along the rows of an answer area: boxes one option
// pitch apart chain into row pieces; the longest chain length that several
// chains share is the group size, and the spacing of those chains' first
// boxes gives the group pitch and where the pattern starts (the phase). On
// the strip cards a group is one block of questions side by side.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/code/run_splitting.h"

// One run per maximal stretch of equal consecutive values of v, appended to
// runs; nothing for an empty v.
void SplitEqualRuns(const std::vector<int>& v, RunList& runs);

// Where the groups stand: boxes per group along a row, the distance from a
// group's first box centre to the next group's, and that centre's x modulo
// pitch.
struct GroupGrid {
  int size = 0;
  int pitch = 0;
  int phase = 0;
  bool operator==(const GroupGrid&) const = default;
};

// Links every box to its right neighbour one pitch away in its row (next)
// and back (prev); -1 where none. Pairs are tried i < j in index order and
// the first link a box takes on either side stays.
void LinkRowNeighbours(const std::vector<cv::Rect>& boxes, int pitch, int boxWidth, int boxHeight,
                       std::vector<int>& next, std::vector<int>& prev);

// The row pieces left to right, from the lowest-indexed linked box on; only
// those of at least 4 boxes whose last box stands where a straight row one
// pitch apart puts it. Clears next as it walks.
std::vector<std::vector<int>> CollectRowChains(const std::vector<cv::Rect>& boxes, std::vector<int>& next,
                                               const std::vector<int>& prev, int pitch, int boxWidth, int boxHeight);

// The group grid from candidate boxes (at least 10). 0 and the grid, or -1
// with grid untouched.
int EstimateGroupGridOfBoxes(const std::vector<cv::Rect>& boxes, int pitch, int boxWidth, int boxHeight,
                             GroupGrid& grid);

// The group grid of gray (8-bit, one channel; not changed) for boxes of the
// given size one option pitch apart. 0 and the three numbers, or -1 with
// them untouched.
int EstimateGroupGrid(const cv::Mat& gray, int pitch, int boxWidth, int boxHeight, int& groupSize, int& groupPitch,
                      int& groupPhase);
