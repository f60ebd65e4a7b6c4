// The codec's format readers, behind Decode's choice by signature.
#pragma once

#include <cstdint>
#include <string_view>

#include <opencv2/core.hpp>

#include "vezezevora/codec/image_codec.h"

namespace image_codec::internal {

// The sizes OpenCV's decoding refuses before it allocates (at most 2^20 on a
// side and 2^30 pixels), kept so that the same files are refused.
bool AcceptableSize(int64_t width, int64_t height);

// Whether a decoder with `storedChannels` channels in the file gives one or
// three channels for `colour`.
inline int OutputChannels(Colour colour, int storedChannels) {
  return colour == Colour::kAsStored && storedChannels > 1 ? 3 : 1;
}

cv::Mat DecodeJpeg(std::string_view bytes, Colour colour);
cv::Mat DecodePng(std::string_view bytes, Colour colour);
cv::Mat DecodeBmp(std::string_view bytes, Colour colour);

// OpenCV's fixed-point grey: 0.299 R + 0.587 G + 0.114 B in 14 bits.
inline uint8_t GreyOf(int blue, int green, int red) {
  constexpr int kRed = 4899, kGreen = 9617, kBlue = (1 << 14) - kRed - kGreen;
  return static_cast<uint8_t>((blue * kBlue + green * kGreen + red * kRed + (1 << 13)) >> 14);
}

}  // namespace image_codec::internal
