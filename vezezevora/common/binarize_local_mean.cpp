// Local-mean binarisation: the inverted threshold of LocalMeans, turned over.
#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/common/local_means.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

int LocalMeanBlockSize(int shortSide) {
  int block = static_cast<int>(shortSide / 16.666666666666668);
  if (block < 15) return 15;
  return block % 2 == 0 ? block + 1 : block;
}

cv::Mat BinarizeLocalMean(const cv::Mat& image, int offset) {
  if (image.empty()) return cv::Mat();
  int block = LocalMeanBlockSize(std::min(image.cols, image.rows));
  cv::Mat binary = LocalMeans(image, block).Binarize(offset);
  // The inverted threshold marks ink 255; the callers want ink 0 on 255.
  cv::bitwise_not(binary, binary);
  return binary;
}
