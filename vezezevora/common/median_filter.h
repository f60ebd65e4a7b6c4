// The median filter of the readers' cleaning steps.
#pragma once

#include <opencv2/core.hpp>

// The median of every pixel's ksize x ksize neighbourhood, the image's
// edges repeated outwards: the very pixels of cv::medianBlur. For 8-bit
// one-channel images and windows of 7 to 15 it runs on column histograms,
// several times faster than OpenCV on those sizes; everything else is left
// to OpenCV. dst may be src.
void MedianBlur(const cv::Mat& src, cv::Mat& dst, int ksize);
