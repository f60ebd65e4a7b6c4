// Points, finder-pattern candidates and the decode hints of the
// finder-pattern search.
#pragma once

#include <cstdint>
#include <memory>

namespace zxing {

class ResultPoint {
 public:
  ResultPoint(float x, float y) : x_(x), y_(y) {}
  virtual ~ResultPoint() = default;
  float getX() const { return x_; }
  float getY() const { return y_; }

 private:
  float x_;
  float y_;
};

// Told of every new candidate; the library never installs one.
class ResultPointCallback {
 public:
  virtual ~ResultPointCallback() = default;
  virtual void foundPossibleResultPoint(const ResultPoint& point) = 0;
};

class DecodeHints {
 public:
  static constexpr uint32_t TRYHARDER_HINT = 1u << 31;

  explicit DecodeHints(uint32_t hints = 0) : hints_(hints) {}
  bool getTryHarder() const { return (hints_ & TRYHARDER_HINT) != 0; }
  void setResultPointCallback(std::shared_ptr<ResultPointCallback> callback) { callback_ = std::move(callback); }
  std::shared_ptr<ResultPointCallback> getResultPointCallback() const { return callback_; }

 private:
  uint32_t hints_;
  std::shared_ptr<ResultPointCallback> callback_;
};

namespace qrcode {

// A candidate centre with its estimated module size and the number of scans
// that confirmed it.
class FinderPattern : public ResultPoint {
 public:
  FinderPattern(float x, float y, float estimatedModuleSize, int count = 1)
      : ResultPoint(x, y), estimatedModuleSize_(estimatedModuleSize), count_(count) {}

  float getEstimatedModuleSize() const { return estimatedModuleSize_; }
  int getCount() const { return count_; }

  // Whether a pattern of moduleSize centred at row i, column j is this one:
  // centre within one module in both axes and a similar module size.
  bool aboutEquals(float moduleSize, float i, float j) const;
  // The count-weighted mean of this pattern and a new sighting.
  std::shared_ptr<FinderPattern> combineEstimate(float i, float j, float newModuleSize) const;

 private:
  float estimatedModuleSize_;
  int count_;
};

}  // namespace qrcode
}  // namespace zxing
