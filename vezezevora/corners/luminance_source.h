// A grey image as the finder-pattern search reads it: rows of bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace zxing {

class LuminanceSource {
 public:
  LuminanceSource(int width, int height) : width_(width), height_(height) {}
  virtual ~LuminanceSource() = default;

  // Row y; when row is empty a new array of width bytes is made. The row
  // must lie inside the image.
  virtual std::vector<uint8_t> getRow(int y, std::vector<uint8_t> row) const = 0;
  // The whole image, row after row, width x height bytes.
  virtual std::vector<uint8_t> getMatrix() const = 0;

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }

 private:
  int width_;
  int height_;
};

}  // namespace zxing
