// Global-histogram binarisation: one black point for the whole image, taken
// from a coarse histogram of four sample rows, and the binary bitmap that
// hands the result to the finder-pattern search.
#pragma once

#include <array>
#include <memory>

#include "vezezevora/corners/bit_matrix.h"
#include "vezezevora/corners/luminance_source.h"

namespace zxing {

class GlobalHistogramBinarizer {
 public:
  static constexpr int kLuminanceBits = 5;
  static constexpr int kLuminanceShift = 8 - kLuminanceBits;
  static constexpr int kLuminanceBuckets = 1 << kLuminanceBits;
  using Histogram = std::array<int64_t, kLuminanceBuckets>;

  explicit GlobalHistogramBinarizer(std::shared_ptr<LuminanceSource> source);

  // Dark pixels (below the black point) set. Throws NotFoundException when
  // the histogram shows too little contrast to tell dark from light.
  std::shared_ptr<BitMatrix> getBlackMatrix() const;

  // The black point of a histogram of luminance buckets, in grey levels.
  static int estimateBlackPoint(const Histogram& buckets);

 private:
  Histogram SampleRows() const;

  std::shared_ptr<LuminanceSource> source_;
};

class BinaryBitmap {
 public:
  explicit BinaryBitmap(std::shared_ptr<GlobalHistogramBinarizer> binarizer);

  // Binarised once, on the first call.
  std::shared_ptr<BitMatrix> getBlackMatrix();

 private:
  std::shared_ptr<GlobalHistogramBinarizer> binarizer_;
  std::shared_ptr<BitMatrix> matrix_;
};

}  // namespace zxing
