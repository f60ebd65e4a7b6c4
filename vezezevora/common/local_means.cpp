// One box filter, then a comparison per constant on OpenCV's vector types.
#include "vezezevora/common/local_means.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// The whole vectors of a row, for constants 1..255: pixel + constant <=
// mean is pixel <= 255 - constant (the sum does not saturate) and the
// saturated sum <= mean. Returns the columns done.
int BinarizeVectors(const uchar* pixel, const uchar* mean, uchar* out, int width, int constant) {
  int x = 0;
#if CV_SIMD
  if (constant < 1 || constant > 255) return 0;
  const cv::v_uint8 c = cv::vx_setall_u8(static_cast<uchar>(constant));
  const cv::v_uint8 unsaturated = cv::vx_setall_u8(static_cast<uchar>(255 - constant));
  for (; x + cv::v_uint8::nlanes <= width; x += cv::v_uint8::nlanes) {
    const cv::v_uint8 p = cv::vx_load(pixel + x);
    cv::v_store(out + x, (p <= unsaturated) & ((p + c) <= cv::vx_load(mean + x)));
  }
#else
  (void)pixel, (void)mean, (void)out, (void)width, (void)constant;
#endif
  return x;
}

}  // namespace

LocalMeans::LocalMeans(const cv::Mat& gray, int blockSize) : gray_(gray) {
  // What cv::adaptiveThreshold asks of its arguments, raised alike.
  CV_Assert(gray.type() == CV_8UC1 && blockSize % 2 == 1 && blockSize > 1);
  cv::boxFilter(gray, mean_, gray.type(), cv::Size(blockSize, blockSize), cv::Point(-1, -1), true,
                cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
}

cv::Mat LocalMeans::Binarize(int constant) const {
  // OpenCV's own rule, by table, for what the vectors leave.
  uchar table[768];
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uchar>(i - 255 <= -constant ? 255 : 0);
  cv::Mat binary(gray_.size(), CV_8UC1);
  for (int y = 0; y < gray_.rows; ++y) {
    const uchar* pixel = gray_.ptr<uchar>(y);
    const uchar* mean = mean_.ptr<uchar>(y);
    uchar* out = binary.ptr<uchar>(y);
    int x = BinarizeVectors(pixel, mean, out, gray_.cols, constant);
    for (; x < gray_.cols; ++x) out[x] = table[pixel[x] - mean[x] + 255];
  }
  return binary;
}
