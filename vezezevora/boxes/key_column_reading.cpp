// Block reading against a key column: the group measurement of a block's
// boxes, and the option columns' words from the key column's medians.
#include "vezezevora/boxes/key_column_reading.h"

#include <cstdint>
#include <vector>

#include "vezezevora/boxes/box_contrast.h"
#include "vezezevora/boxes/marked_options.h"
#include "vezezevora/common/inspection_context.h"

int MeasureBlockBoxes(BlockMeasures& out, const cv::Mat& binary, const cv::Mat& gray, const BoxGrid& block,
                      const cv::Size& boxSize, const cv::Point& pitch) {
  InspectionContext context;
  context.display = false;
  context.FillFrom(gray);
  BlockMeasures measures;
  const int status = MeasureGroupContrast(gray, measures, binary, block, context, boxSize.width, boxSize.height,
                                          pitch.x, pitch.y);
  if (status != 0) return status;
  out = std::move(measures);
  return 0;
}

int ReadColumnsAgainstKey(WordList& words, const cv::Mat& keyImage, const cv::Mat& optionImage,
                          const BoxGrid& block) {
  const bool valid = !keyImage.empty() && keyImage.type() == CV_8UC1 && optionImage.type() == CV_8UC1 &&
                     keyImage.size() == optionImage.size();
  if (!valid) return -1;
  // Without key boxes there is no median to judge the options by.
  if (block.empty() || block[0].empty()) return 0;
  std::vector<BlobSize> keys;
  for (const cv::Rect& box : block[0]) keys.push_back(MeasureBoxBlob(keyImage, box));
  const BlobSize reference = MedianBlobSize(keys);
  for (size_t c = 1; c < block.size(); ++c) {
    StripWord word = 0;
    for (size_t r = 0; r < block[c].size() && r < 32; ++r) {
      if (IsMarkedAgainst(MeasureBoxBlob(optionImage, block[c][r]), reference)) {
        word |= static_cast<StripWord>(uint32_t{1} << r);
      }
    }
    words.push_back(word);
  }
  return 0;
}
