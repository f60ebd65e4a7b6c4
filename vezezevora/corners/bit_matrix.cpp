// The finder-pattern search's two-level image.
#include "vezezevora/corners/bit_matrix.h"

#include "vezezevora/corners/reader_exception.h"

namespace zxing {

// Negative sizes throw before anything is allocated; every pixel starts light, and the product of
// the sides is taken in size_t so that large images cannot overflow int.
BitMatrix::BitMatrix(int width, int height) : width_(width), height_(height) {
  if (width < 0 || height < 0) throw IllegalArgumentException("negative matrix size");
  bits_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

// Writes outside the image are dropped silently.
void BitMatrix::set(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = 1;
}

}  // namespace zxing
