// Spreading an image's grey values over the whole range, the first step of
// the answer-code grid reader and of the option-box readers: a card scanned
// pale or dark is read with the same thresholds as a crisp one.
#pragma once

#include <opencv2/core.hpp>

// The smallest difference between the darkest and the brightest pixel that
// is still worth reading.
constexpr int kMinimumGreyRange = 50;

// stretched = the image (8-bit, one channel) scaled so that its darkest
// pixel becomes 0 and its brightest 255, in real arithmetic. False, with
// stretched untouched, when the range is below kMinimumGreyRange.
bool SpreadGreyRange(const cv::Mat& image, cv::Mat& stretched);
