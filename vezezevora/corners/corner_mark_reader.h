// The second way of locating the four corner marks, used when the contour
// search finds none: local-mean threshold, global-histogram binarisation and
// the finder-pattern search.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/recognition_context.h"

// Empties corners, then appends the four mark centres (pixels of image, in
// the finder's slot order, not yet ordered geometrically) and returns 0; -1
// with corners empty when the search failed. image is the grey card, 8-bit
// one channel; another type raises cv::Exception. Nothing of context is read.
int DecodeCornerMarks(RecognitionContext& context, const cv::Mat& image, std::vector<cv::Point2f>& corners);
