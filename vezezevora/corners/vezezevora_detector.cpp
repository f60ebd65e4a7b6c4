// Module-size check of the four corner marks, measured as zxing's QR
// detector measures its patterns. Every line walked is clipped to the image.
#include "vezezevora/corners/vezezevora_detector.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "vezezevora/corners/reader_exception.h"

namespace zxing::qrcode {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float Distance(int aX, int aY, int bX, int bY) {
  float dx = static_cast<float>(aX - bX);
  float dy = static_cast<float>(aY - bY);
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

VezezevoraDetector::VezezevoraDetector(std::shared_ptr<BitMatrix> image) : image_(std::move(image)) {}

std::shared_ptr<VezezevoraFinderPatternInfo> VezezevoraDetector::Detect(const DecodeHints& hints) {
  callback_ = hints.getResultPointCallback();
  VezezevoraFinderPatternFinder finder(image_, callback_);
  std::shared_ptr<VezezevoraFinderPatternInfo> info = finder.Find(hints);
  float moduleSize = calculateModuleSize(*info);
  // A NaN module size passes, as it always has.
  if (moduleSize < 1.0f) throw ReaderException("bad module size");
  return info;
}

float VezezevoraDetector::calculateModuleSize(const VezezevoraFinderPatternInfo& info) const {
  const ResultPoint& p0 = *info.getSlot(0);
  const ResultPoint& p1 = *info.getSlot(1);
  const ResultPoint& p2 = *info.getSlot(2);
  const ResultPoint& p3 = *info.getSlot(3);
  return 0.25f * calculateModuleSizeOneWay(p2, p3) + 0.25f * calculateModuleSizeOneWay(p2, p0) +
         0.25f * calculateModuleSizeOneWay(p3, p1) + 0.25f * calculateModuleSizeOneWay(p0, p1);
}

float VezezevoraDetector::calculateModuleSizeOneWay(const ResultPoint& pattern, const ResultPoint& otherPattern) const {
  int fromX = static_cast<int>(pattern.getX());
  int fromY = static_cast<int>(pattern.getY());
  int toX = static_cast<int>(otherPattern.getX());
  int toY = static_cast<int>(otherPattern.getY());
  float estimate1 = sizeOfBlackWhiteBlackRunBothWays(fromX, fromY, toX, toY);
  float estimate2 = sizeOfBlackWhiteBlackRunBothWays(toX, toY, fromX, fromY);
  if (std::isnan(estimate1)) return estimate2 / 7.0f;
  if (std::isnan(estimate2)) return estimate1 / 7.0f;
  // Each run crosses 3 dark modules and 1 light and 1 dark on either side.
  return (estimate1 + estimate2) / 14.0f;
}

float VezezevoraDetector::sizeOfBlackWhiteBlackRunBothWays(int fromX, int fromY, int toX, int toY) const {
  const int width = image_->getWidth();
  const int height = image_->getHeight();
  float result = sizeOfBlackWhiteBlackRun(fromX, fromY, toX, toY);

  // The same length the other way, stopping at the image's edge.
  float scale = 1.0f;
  int otherToX = fromX - (toX - fromX);
  if (otherToX < 0) {
    scale = static_cast<float>(fromX) / static_cast<float>(fromX - otherToX);
    otherToX = 0;
  } else if (otherToX >= width) {
    scale = static_cast<float>(width - 1 - fromX) / static_cast<float>(otherToX - fromX);
    otherToX = width - 1;
  }
  int otherToY = static_cast<int>(static_cast<float>(fromY) - static_cast<float>(toY - fromY) * scale);

  scale = 1.0f;
  if (otherToY < 0) {
    scale = static_cast<float>(fromY) / static_cast<float>(fromY - otherToY);
    otherToY = 0;
  } else if (otherToY >= height) {
    scale = static_cast<float>(height - 1 - fromY) / static_cast<float>(otherToY - fromY);
    otherToY = height - 1;
  }
  otherToX = static_cast<int>(static_cast<float>(fromX) + static_cast<float>(otherToX - fromX) * scale);

  result += sizeOfBlackWhiteBlackRun(fromX, fromY, otherToX, otherToY);
  // The middle pixel was counted twice.
  return result - 1.0f;
}

float VezezevoraDetector::sizeOfBlackWhiteBlackRun(int fromX, int fromY, int toX, int toY) const {
  // A mild variant of Bresenham's line walk.
  const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
  if (steep) {
    std::swap(fromX, fromY);
    std::swap(toX, toY);
  }
  const int dx = std::abs(toX - fromX);
  const int dy = std::abs(toY - fromY);
  int error = -dx >> 1;
  const int xstep = fromX < toX ? 1 : -1;
  const int ystep = fromY < toY ? 1 : -1;

  // In dark pixels looking for light (states 0 and 2), or the other way.
  int state = 0;
  const int xLimit = toX + xstep;
  for (int x = fromX, y = fromY; x != xLimit; x += xstep) {
    int realX = steep ? y : x;
    int realY = steep ? x : y;
    if ((state == 1) == image_->get(realX, realY)) {
      if (state == 2) return Distance(x, y, fromX, fromY);
      state++;
    }
    error += dy;
    if (error > 0) {
      if (y == toY) break;
      y += ystep;
      error -= dx;
    }
  }
  // Dark-light-dark found up to the end: take the pixel just past it as the
  // end, which is close enough.
  if (state == 2) return Distance(toX + xstep, toY, fromX, fromY);
  return kNaN;
}

}  // namespace zxing::qrcode
