// An OpenCV grey matrix seen as a luminance source of the finder-pattern
// search. It keeps a private deep copy, so the caller may change its image.
#pragma once

#include <opencv2/core.hpp>

#include "vezezevora/corners/luminance_source.h"

class OpenCVBitmapSource : public zxing::LuminanceSource {
 public:
  // matrix must be 8-bit, one channel (cv::Exception otherwise).
  explicit OpenCVBitmapSource(const cv::Mat& matrix);

  std::vector<uint8_t> getRow(int y, std::vector<uint8_t> row) const override;
  std::vector<uint8_t> getMatrix() const override;

 private:
  cv::Mat matrix_;
};
