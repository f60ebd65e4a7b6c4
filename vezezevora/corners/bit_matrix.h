// A two-level image for the finder-pattern search: a set bit is a dark pixel.
// Reads outside the image give "light", so a scan that runs off an edge
// sees a light pixel instead of reading foreign memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zxing {

class BitMatrix {
 public:
  // Both sizes must be non-negative; a matrix may be empty.
  BitMatrix(int width, int height);

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }

  bool get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] != 0;
  }
  void set(int x, int y);

 private:
  int width_;
  int height_;
  // One byte per pixel: the search reads far more often than it writes,
  // and unpacked bytes keep every read a single load.
  std::vector<uint8_t> bits_;
};

}  // namespace zxing
