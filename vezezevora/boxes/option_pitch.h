// The option pitch: the horizontal distance between the centres of two
// neighbouring boxes of one row, measured as the shortest same-row distance
// between box outlines that occurs often enough. On the strip cards it is
// the spacing of the question strips.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_size.h"

// The outlines of boxes near boxWidth x boxHeight (width within a quarter,
// height within a third, filling seven tenths of their bounds) in contour
// order, thresholded with a block of about one and a half times
// boxWidth + boxHeight. Empty for an image that is not 8-bit one-channel and
// for sizes no outline could match.
std::vector<cv::Rect> FindSizedBoxes(const cv::Mat& gray, int boxWidth, int boxHeight);
std::vector<cv::Rect> FindSizedBoxes(BoxContours& contours, int boxWidth, int boxHeight);

// The centre offset of a against b, the half size difference truncated
// toward zero: (a.x - b.x) + (a.width - b.width) / 2, likewise for y.
cv::Point CentreOffset(const cv::Rect& a, const cv::Rect& b);

// |dx| of every pair i < j whose centres lie less than boxHeight / 3 apart
// vertically and more than 2 * boxWidth / 3, less than 5 * boxWidth / 2
// apart horizontally, in pair order.
std::vector<int> SameRowDistances(const std::vector<cv::Rect>& boxes, int boxWidth, int boxHeight);

// A stretch [begin, end) of a sorted list.
struct ValueCluster {
  size_t begin = 0;
  size_t end = 0;
  size_t Members() const { return end - begin; }
};

// Cuts ascending values into clusters (a value joins while it exceeds the
// cluster's first value by at most spread) and takes the first with at
// least minMembers that is the last one or is followed by a cluster of fewer
// than 3 / 2 of its members. False when none qualifies.
bool ChooseCluster(const std::vector<int>& sorted, int spread, size_t minMembers, ValueCluster& chosen);

// Rounded mean of values[cluster]: (members / 2 + sum) / members.
int ClusterMean(const std::vector<int>& values, const ValueCluster& cluster);

// The pitch from candidate boxes: same-row distances, the first
// well-populated cluster of them (10 members), its rounded mean. 0 and the
// pitch, or -1 with pitch untouched.
int EstimateOptionPitchOfBoxes(const std::vector<cv::Rect>& boxes, int boxWidth, int boxHeight, int& pitch);

// The option pitch of gray (8-bit, one channel; not changed) for boxes of
// the given size. 0 and the pitch, or -1 with pitch untouched.
int EstimateOptionPitch(const cv::Mat& gray, int boxWidth, int boxHeight, int& pitch);
