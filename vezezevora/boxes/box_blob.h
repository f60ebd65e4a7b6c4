// The largest ink blob of a box: the window around the box that the box
// readers search, and the blob's contour area and bounding rectangle.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

// The rectangle (x, y, width, height) clipped to an image of the given size,
// computed in 64 bits so that hostile boxes cannot overflow; an empty
// rectangle (0, 0, 0, 0) when nothing of it lies inside.
cv::Rect ClipToImage(int64_t x, int64_t y, int64_t width, int64_t height, const cv::Size& image);

// The box grown by margin on every side, clipped to the image.
cv::Rect GrowAndClip(const cv::Rect& box, int margin, const cv::Size& image);

struct LargestBlob {
  bool found = false;  // the window held at least one contour
  int area = 0;        // contour area, truncated
  cv::Rect bounds;     // bounding rectangle in image coordinates
};

// Contours (two-level, every point) of a copy of window (8-bit, ink
// non-zero); the one of largest truncated area wins, the first of them in
// cv::findContours' order on a tie. Bounds in window coordinates.
LargestBlob FindLargestBlobIn(const cv::Mat& window);

// The same inside the box grown by 4 pixels and clipped to the image, bounds
// in image coordinates. Nothing is found when the window lies wholly outside
// the image.
LargestBlob FindLargestBlob(const cv::Mat& binary, const cv::Rect& box);
