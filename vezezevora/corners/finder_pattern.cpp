// Comparing and merging finder-pattern candidates.
#include "vezezevora/corners/finder_pattern.h"

#include <cmath>

namespace zxing::qrcode {

// i is a row, compared with y, and j a column, compared with x. A stored size of 4 accepts a new 7
// (difference 3) but not 9 (difference 5).
bool FinderPattern::aboutEquals(float moduleSize, float i, float j) const {
  if (std::abs(i - getY()) <= moduleSize && std::abs(j - getX()) <= moduleSize) {
    float moduleSizeDiff = std::abs(moduleSize - estimatedModuleSize_);
    return moduleSizeDiff <= 1.0f || moduleSizeDiff <= estimatedModuleSize_;
  }
  return false;
}

// This pattern is left unchanged. For example, count 2 at x 10 plus j 13 gives x (20+13)/3 = 11
// with count 3.
std::shared_ptr<FinderPattern> FinderPattern::combineEstimate(float i, float j, float newModuleSize) const {
  int combinedCount = count_ + 1;
  float combinedX = (count_ * getX() + j) / combinedCount;
  float combinedY = (count_ * getY() + i) / combinedCount;
  float combinedModuleSize = (count_ * estimatedModuleSize_ + newModuleSize) / combinedCount;
  return std::make_shared<FinderPattern>(combinedX, combinedY, combinedModuleSize, combinedCount);
}

}  // namespace zxing::qrcode
