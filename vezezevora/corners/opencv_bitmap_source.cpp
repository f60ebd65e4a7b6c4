// Row and whole-image access to an OpenCV matrix for the finder search.
#include "vezezevora/corners/opencv_bitmap_source.h"

#include <cstring>

#include "vezezevora/corners/reader_exception.h"

OpenCVBitmapSource::OpenCVBitmapSource(const cv::Mat& matrix)
    : zxing::LuminanceSource(matrix.cols, matrix.rows), matrix_(matrix.clone()) {
  CV_Assert(matrix_.empty() || matrix_.type() == CV_8UC1);
}

std::vector<uint8_t> OpenCVBitmapSource::getRow(int y, std::vector<uint8_t> row) const {
  if (y < 0 || y >= getHeight()) throw zxing::IllegalArgumentException("row outside the image");
  const size_t width = static_cast<size_t>(getWidth());
  if (row.size() < width) row.resize(width);
  if (width > 0) std::memcpy(row.data(), matrix_.ptr<uint8_t>(y), width);
  return row;
}

std::vector<uint8_t> OpenCVBitmapSource::getMatrix() const {
  const size_t width = static_cast<size_t>(getWidth());
  std::vector<uint8_t> pixels(width * static_cast<size_t>(getHeight()));
  // Each row from its own start: a matrix view may pad its rows.
  for (int y = 0; y < getHeight() && width > 0; ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * width, matrix_.ptr<uint8_t>(y), width);
  }
  return pixels;
}
