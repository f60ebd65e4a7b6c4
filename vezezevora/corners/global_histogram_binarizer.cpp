// Global-histogram binarisation as zxing does it. Scores are computed in 64
// bits: on very wide images the products of counts and distances exceed int.
#include "vezezevora/corners/global_histogram_binarizer.h"

#include "vezezevora/corners/reader_exception.h"

namespace zxing {

GlobalHistogramBinarizer::GlobalHistogramBinarizer(std::shared_ptr<LuminanceSource> source)
    : source_(std::move(source)) {}

GlobalHistogramBinarizer::Histogram GlobalHistogramBinarizer::SampleRows() const {
  Histogram buckets{};
  const int width = source_->getWidth();
  const int height = source_->getHeight();
  if (width <= 0 || height <= 0) return buckets;
  std::vector<uint8_t> row;
  // Four rows, at a fifth of the height apart, across their middle three
  // fifths.
  for (int y = 1; y < 5; ++y) {
    int rowIndex = static_cast<int>(int64_t{height} * y / 5);
    row = source_->getRow(rowIndex, std::move(row));
    int right = static_cast<int>(int64_t{width} * 4 / 5);
    for (int x = width / 5; x < right; ++x) buckets[row[x] >> kLuminanceShift]++;
  }
  return buckets;
}

int GlobalHistogramBinarizer::estimateBlackPoint(const Histogram& buckets) {
  // The tallest peak.
  int firstPeak = 0;
  int64_t firstPeakSize = 0;
  int64_t maxBucketCount = 0;
  for (int x = 0; x < kLuminanceBuckets; ++x) {
    if (buckets[x] > firstPeakSize) {
      firstPeak = x;
      firstPeakSize = buckets[x];
    }
    if (buckets[x] > maxBucketCount) maxBucketCount = buckets[x];
  }
  // A second peak that is tall and far from the first.
  int secondPeak = 0;
  int64_t secondPeakScore = 0;
  for (int x = 0; x < kLuminanceBuckets; ++x) {
    int64_t distance = x - firstPeak;
    int64_t score = buckets[x] * distance * distance;
    if (score > secondPeakScore) {
      secondPeak = x;
      secondPeakScore = score;
    }
  }
  if (firstPeak > secondPeak) std::swap(firstPeak, secondPeak);
  // Peaks this close leave too little range to tell dark from light.
  if (secondPeak - firstPeak <= kLuminanceBuckets >> 4) {
    throw NotFoundException("Too little dynamic range in luminance");
  }
  // A low valley between them, nearer the light peak than the dark one.
  int bestValley = secondPeak - 1;
  int64_t bestValleyScore = -1;
  for (int x = secondPeak - 1; x > firstPeak; --x) {
    int64_t fromFirst = x - firstPeak;
    int64_t score = fromFirst * fromFirst * (secondPeak - x) * (maxBucketCount - buckets[x]);
    if (score > bestValleyScore) {
      bestValley = x;
      bestValleyScore = score;
    }
  }
  return bestValley << kLuminanceShift;
}

std::shared_ptr<BitMatrix> GlobalHistogramBinarizer::getBlackMatrix() const {
  const int blackPoint = estimateBlackPoint(SampleRows());
  const int width = source_->getWidth();
  const int height = source_->getHeight();
  auto matrix = std::make_shared<BitMatrix>(width, height);
  std::vector<uint8_t> pixels = source_->getMatrix();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      if (row[x] < blackPoint) matrix->set(x, y);
    }
  }
  return matrix;
}

BinaryBitmap::BinaryBitmap(std::shared_ptr<GlobalHistogramBinarizer> binarizer)
    : binarizer_(std::move(binarizer)) {}

std::shared_ptr<BitMatrix> BinaryBitmap::getBlackMatrix() {
  if (!matrix_) matrix_ = binarizer_->getBlackMatrix();
  return matrix_;
}

}  // namespace zxing
