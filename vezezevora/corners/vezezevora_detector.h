// Runs the corner-mark finder on a binarised card and checks that the four
// marks have a plausible module size. Unlike a QR detector it stops there:
// no alignment pattern, no sampling grid.
#pragma once

#include <memory>

#include "vezezevora/corners/bit_matrix.h"
#include "vezezevora/corners/finder_pattern.h"
#include "vezezevora/corners/vezezevora_finder_pattern_finder.h"

namespace zxing::qrcode {

class VezezevoraDetector {
 public:
  explicit VezezevoraDetector(std::shared_ptr<BitMatrix> image);
  virtual ~VezezevoraDetector() = default;

  // The four marks in the finder's slot order. Throws ReaderException when
  // fewer than four were found or the module size is below one pixel.
  std::shared_ptr<VezezevoraFinderPatternInfo> Detect(const DecodeHints& hints);

  // Module size from the dark-light-dark runs along the lines between the
  // marks: the mean over the pairs (2,3), (2,0), (3,1), (0,1). NaN when no
  // pair gave a run.
  float calculateModuleSize(const VezezevoraFinderPatternInfo& info) const;
  float calculateModuleSizeOneWay(const ResultPoint& pattern, const ResultPoint& otherPattern) const;
  float sizeOfBlackWhiteBlackRunBothWays(int fromX, int fromY, int toX, int toY) const;
  float sizeOfBlackWhiteBlackRun(int fromX, int fromY, int toX, int toY) const;

 private:
  std::shared_ptr<BitMatrix> image_;
  std::shared_ptr<ResultPointCallback> callback_;
};

}  // namespace zxing::qrcode
