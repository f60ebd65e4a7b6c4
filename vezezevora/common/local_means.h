// The inverted mean adaptive threshold of one image at several constants:
// the readers judge the same boxes at three or more sensitivity levels.
#pragma once

#include <opencv2/core.hpp>

// An image's local means (a box filter of blockSize, edges repeated, the
// image taken by itself), made once for its binarisations at any number of
// constants: each is then one pass over the pixels, giving exactly what
// cv::adaptiveThreshold (mean, inverted, maximum 255) gives with that
// constant. gray must be 8-bit one-channel and blockSize odd, at least 3.
class LocalMeans {
 public:
  LocalMeans(const cv::Mat& gray, int blockSize);

  // 255 where the pixel is at least `constant` below its local mean, else 0.
  cv::Mat Binarize(int constant) const;

 private:
  cv::Mat gray_;
  cv::Mat mean_;
};
