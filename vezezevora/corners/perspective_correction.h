// Straightening a card: the quadrilateral of the four mark centres is mapped
// by a perspective transform onto a new upright (portrait) image whose outer
// corners are the mark centres, optionally turned by quarter turns.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

// p0..p3 are the marks top-left, top-right, bottom-left, bottom-right
// (positions 0, 1, 3, 2 of OrderCornerPoints). Returns a new image of the
// source's type, width the smaller and height the larger of the source's
// sides; each 90 degrees of angle turns the content a quarter turn
// counter-clockwise. An empty source gives an empty result; points or sizes
// that WarpCardImage refuses give the all-zero result.
cv::Mat StraightenCard(const cv::Mat& source, cv::Point2f p0, cv::Point2f p1, cv::Point2f p2, cv::Point2f p3,
                       int angle);

// Warps source into destination (both allocated) with points as in
// StraightenCard. Returns 0 when drawn; 1 when nothing was done (an image
// missing, not exactly four points, a point not finite, or an image side of
// 32767 pixels or more, which OpenCV's warp cannot address).
int WarpCardImage(int angle, const std::vector<cv::Point2f>& points, const cv::Mat& source, cv::Mat& destination);

// Moves each of the four points |value / 90| places along the cycle
// 0 -> 1 -> 3 -> 2 -> 0 into out. Returns true.
bool RotateCornerOrder(int value, const std::vector<cv::Point2f>& in, cv::Point2f out[4]);
