/*
 * Decodes an encoded crop and, when it is wider than max_width, scales it down with its aspect
 * kept and hands the JPEG to the caller's store callback. Every OpenCV exception becomes a result
 * code, so nothing throws across the C boundary.
 */
#include "correct/picture_c/picture_c_module.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/codec/image_codec.h"

extern "C" __attribute__((visibility("default"))) int brelo_picture_c_shrink(const char* crop, std::size_t size,
                                                                              int max_width, BreloPictureCStore store,
                                                                              void* context) {
  const cv::Mat image = image_codec::Decode(std::string_view(crop, size), image_codec::Colour::kAsStored);
  // A failed decode gives an empty matrix and keeps the crop, as does any crop whose width already
  // fits.
  if (image.empty() || image.rows == 0 || image.cols <= max_width) return kBreloPictureCKeep;

  // Computed in 64 bits so that rows times max_width cannot overflow int. For example, 3000 wide
  // by 2000 high at max_width 800 gives 2000 * 800 / 3000 = 533, truncated.
  const std::int64_t height = static_cast<std::int64_t>(image.rows) * max_width / image.cols;
  std::vector<uchar> jpeg;
  try {
    cv::Mat thumbnail;
    // The floor of 1 keeps a very wide, short crop from being asked for a zero height.
    cv::resize(image, thumbnail, cv::Size(max_width, static_cast<int>(std::max<std::int64_t>(height, 1))), 0, 0,
               cv::INTER_AREA);
    if (!image_codec::EncodeJpeg(thumbnail, &jpeg)) return kBreloPictureCFailed;
  } catch (const cv::Exception&) {
    return kBreloPictureCFailed;
  }
  // Reached only when scaling and encoding both succeeded, so store runs at most once per call.
  store(context, jpeg.data(), jpeg.size());
  return kBreloPictureCShrunk;
}
