// The format is chosen by signature, as OpenCV does, and every reader runs
// behind one guard: outside bytes must never raise out of Decode.
#include "vezezevora/codec/image_codec.h"

#include "vezezevora/codec/decoders.h"

namespace image_codec {
namespace internal {

bool AcceptableSize(int64_t width, int64_t height) {
  constexpr int64_t kMaxSide = int64_t{1} << 20, kMaxPixels = int64_t{1} << 30;
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

}  // namespace internal

namespace {

bool StartsWith(std::string_view bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && bytes.substr(0, signature.size()) == signature;
}

}  // namespace

cv::Mat Decode(std::string_view bytes, Colour colour) {
  try {
    if (StartsWith(bytes, "BM")) return internal::DecodeBmp(bytes, colour);
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return internal::DecodeJpeg(bytes, colour);
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return internal::DecodePng(bytes, colour);
  } catch (...) {
    // Allocation failures of OpenCV or the standard library.
  }
  return {};
}

}  // namespace image_codec
