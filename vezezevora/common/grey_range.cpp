// Grey range spreading.
#include "vezezevora/common/grey_range.h"

bool SpreadGreyRange(const cv::Mat& image, cv::Mat& stretched) {
  if (image.empty()) return false;
  double low = 0, high = 0;
  cv::minMaxIdx(image, &low, &high);
  if (high - low < kMinimumGreyRange) return false;
  // Gain 255/(high-low) and offset -low times it: low 40, high 200 maps 40 to 0 and 200 to 255.
  image.convertTo(stretched, -1, 255 / (high - low), -low * 255 / (high - low));
  return true;
}
