// Marked options: blob sizes of key and option boxes, their medians, the
// marking rule and the words of a block.
#include "vezezevora/boxes/marked_options.h"

#include <algorithm>
#include <cstdint>

#include "vezezevora/boxes/box_blob.h"

namespace {

bool ValidPair(const cv::Mat& a, const cv::Mat& b) {
  return !a.empty() && a.type() == CV_8UC1 && b.type() == CV_8UC1 && a.size() == b.size();
}

int MedianOf(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Bits a word can hold: rows or options past it are not reported.
constexpr size_t kWordBits = 32;

StripWord BitOf(size_t k) { return static_cast<StripWord>(uint32_t{1} << k); }

}  // namespace

BlobSize MeasureBoxBlob(const cv::Mat& binary, const cv::Rect& box) {
  const LargestBlob blob = FindLargestBlob(binary, box);
  if (!blob.found) return {};
  return {blob.area, blob.bounds.width, blob.bounds.height};
}

BlobSize MedianBlobSize(const std::vector<BlobSize>& sizes) {
  std::vector<int> areas;
  std::vector<int> widths;
  std::vector<int> heights;
  for (const BlobSize& s : sizes) {
    areas.push_back(s.area);
    widths.push_back(s.width);
    heights.push_back(s.height);
  }
  return {MedianOf(areas), MedianOf(widths), MedianOf(heights)};
}

bool IsMarkedAgainst(const BlobSize& blob, const BlobSize& reference) {
  // Key boxes without ink give a reference area of 0 or 1, which every
  // area passes; an empty option box must still not read as chosen.
  if (blob.area == 0) return false;
  const int64_t area = blob.area;
  if (area >= (3 * int64_t{reference.area}) / 5) return true;
  return area > reference.area / 3 && int64_t{blob.width} >= (7 * int64_t{reference.width}) / 10 &&
         blob.height > reference.height / 2;
}

int DecideBlockMarks(const cv::Mat& optionImage, WordList& out, const cv::Mat& referenceImage,
                     const BoxGrid& block, [[maybe_unused]] InspectionContext& context) {
  if (!ValidPair(optionImage, referenceImage)) return -1;
  std::vector<BlobSize> keys;
  std::vector<std::vector<BlobSize>> options(block.size());
  for (size_t s = 0; s < block.size(); ++s) {
    const BoxStrip& strip = block[s];
    if (strip.empty()) continue;
    keys.push_back(MeasureBoxBlob(referenceImage, strip[0]));
    for (size_t k = 1; k < strip.size() && k < kWordBits; ++k) {
      options[s].push_back(MeasureBoxBlob(optionImage, strip[k]));
    }
  }
  // Only strips without a key box leave keys empty, and those have no
  // options either: their words are 0 without a reference.
  const BlobSize reference = keys.empty() ? BlobSize{} : MedianBlobSize(keys);
  for (const std::vector<BlobSize>& strip : options) {
    StripWord word = 0;
    for (size_t k = 0; k < strip.size(); ++k) {
      if (IsMarkedAgainst(strip[k], reference)) word |= BitOf(k + 1);
    }
    out.push_back(word);
  }
  return 0;
}

int ReadMarkedOptions(WordList& out, const cv::Mat& referenceImage, const cv::Mat& optionImage,
                      const ExpandedGrid& grid) {
  if (!ValidPair(optionImage, referenceImage)) return -1;
  InspectionContext context;
  context.display = false;
  context.overlayImage = referenceImage.clone();
  context.canvasImage = cv::Mat::zeros(referenceImage.size(), CV_8UC1);
  for (const std::vector<BoxGrid>& blockRow : grid) {
    for (const BoxGrid& block : blockRow) DecideBlockMarks(optionImage, out, referenceImage, block, context);
  }
  return 0;
}
