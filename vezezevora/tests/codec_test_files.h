// Image files of every layout the codec reads, written independently of it
// (libpng's writer, TurboJPEG's compressor, BMP bytes laid out here), and the
// comparison with OpenCV's decoder that the codec tests share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace codec_test {

// A smooth picture with detail in every channel, for any size.
cv::Mat Picture(int width, int height, int channels, uint64_t seed = 1);

struct PngLayout {
  int colourType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  bool transparency = false;  // a tRNS chunk (one colour, or palette alphas)
};
// width x height pixels of `layout`, values drawn from seed.
std::string MakePng(int width, int height, const PngLayout& layout, uint64_t seed);

struct BmpLayout {
  int headerSize = 40;   // 12 (OS/2), 40, 108 or 124
  int bitsPerPixel = 24;
  int compression = 0;   // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
  bool topDown = false;
  bool greyPalette = false;
  int coloursUsed = 0;   // 0: the full palette
  // Red, green and blue masks written after the header when any is set.
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};
// Plain pixels drawn from seed, or for RLE a random but well-formed stream
// of runs, literal runs, deltas and line ends.
std::string MakeBmp(int width, int height, const BmpLayout& layout, uint64_t seed);

// JPEG through TurboJPEG: pixelFormat TJPF_*, subsampling TJSAMP_*.
std::string MakeJpeg(const cv::Mat& picture, int pixelFormat, int subsampling, int quality, int flags = 0);

// What differs between the codec's decoding of bytes and OpenCV's in both
// colour modes ("" when nothing does): emptiness, type, size or pixels.
std::string DifferenceFromOpenCv(const std::string& bytes);

// Deterministic damage: flips `count` bytes past `from` (seeded).
std::string Damaged(std::string bytes, size_t from, int count, uint64_t seed);

}  // namespace codec_test
