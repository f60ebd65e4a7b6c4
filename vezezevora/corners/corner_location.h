// Locating the four corner marks of a card image and putting corner points
// into the library's canonical order: top-left, top-right, bottom-right,
// bottom-left (clockwise on the screen from the top-left mark).
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/recognition_context.h"

// Appends the four mark centres (pixels of image, not yet ordered) and
// returns 0; -1 when neither the contour search nor the finder-pattern
// search found four marks; corners is then empty if it was empty at the call
// (the finder-pattern search empties it). An empty image gives -1. The
// contour search takes grey or BGR; the finder-pattern search only grey, so
// a colour image without ring marks raises cv::Exception.
int FindCornerMarks(std::vector<cv::Point2f>& corners, RecognitionContext& context, const cv::Mat& image);

// The contour search: a reduced copy (shorter side at most 800 pixels),
// four adaptive-threshold settings, ring marks in each. Appends four points
// and returns 0, or -1.
int LocateMarksByContours(const cv::Mat& image, std::vector<cv::Point2f>& corners);

// Ring marks (a dark square ring around a light ring around a solid dark
// centre) in a binary image with marks white on black. scale is the factor
// by which the card was reduced (at most 1); the points are returned in
// pixels of the unreduced card. Appends four points and returns 0, or -1.
int FindRingMarks(const cv::Mat& binary, std::vector<cv::Point2f>& corners, float scale);

// Appends the points of in that are corners of their convex hull to out,
// starting with the two highest and running clockwise on the screen. Points
// inside the hull or repeated are dropped, so callers check the count. An
// input holding a non-finite coordinate gives no output.
void OrderCornerPoints(const std::vector<cv::Point2f>& in, std::vector<cv::Point2f>& out);
