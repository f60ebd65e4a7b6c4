// Window clipping and the largest-blob search shared by the box readers.
#include "vezezevora/boxes/box_blob.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

cv::Rect ClipToImage(int64_t x, int64_t y, int64_t width, int64_t height, const cv::Size& image) {
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(x + width, image.width);
  const int64_t y1 = std::min<int64_t>(y + height, image.height);
  if (x1 <= x0 || y1 <= y0) return cv::Rect();
  return cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
}

cv::Rect GrowAndClip(const cv::Rect& box, int margin, const cv::Size& image) {
  return ClipToImage(int64_t{box.x} - margin, int64_t{box.y} - margin, int64_t{box.width} + 2 * int64_t{margin},
                     int64_t{box.height} + 2 * int64_t{margin}, image);
}

LargestBlob FindLargestBlobIn(const cv::Mat& window) {
  LargestBlob blob;
  if (window.empty()) return blob;
  // Most windows of a card are empty boxes: no ink, no outline.
  if (window.type() == CV_8UC1 && cv::countNonZero(window) == 0) return blob;
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(window, contours, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
  for (const std::vector<cv::Point>& contour : contours) {
    const int area = static_cast<int>(cv::contourArea(contour));
    if (blob.found && area <= blob.area) continue;
    blob.found = true;
    blob.area = area;
    blob.bounds = cv::boundingRect(contour);
  }
  return blob;
}

LargestBlob FindLargestBlob(const cv::Mat& binary, const cv::Rect& box) {
  // Clipped, not taken whole: a box at the image's edge reads on what lies
  // inside instead of failing the whole card with a library error.
  const cv::Rect window = GrowAndClip(box, 4, binary.size());
  if (window.empty()) return LargestBlob();
  LargestBlob blob = FindLargestBlobIn(binary(window));
  blob.bounds += window.tl();
  return blob;
}
