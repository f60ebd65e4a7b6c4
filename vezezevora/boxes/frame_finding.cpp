// Answer frame and block frames by contours of adaptive-thresholded copies.
#include "vezezevora/boxes/frame_finding.h"
#include "vezezevora/common/local_means.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace {

constexpr int kTile = 10;

bool UsableGray(const cv::Mat& gray) { return !gray.empty() && gray.type() == CV_8UC1; }

// Ink 255 on paper 0.
cv::Mat ThresholdInk(const cv::Mat& gray, int blockSize) {
  return LocalMeans(gray, blockSize).Binarize(5);
}

void CloseFiveByFive(cv::Mat& image) {
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
  cv::dilate(image, image, kernel);
  cv::erode(image, image, kernel);
}

// Bounding rectangles in cv::findContours' order; binary is altered.
std::vector<cv::Rect> OutlineRects(cv::Mat& binary) {
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE, cv::Point(0, 0));
  std::vector<cv::Rect> rects;
  rects.reserve(contours.size());
  for (const auto& contour : contours) rects.push_back(cv::boundingRect(contour));
  return rects;
}

// A block size the threshold accepts and that stays within reach of the
// image: a mean over more than twice its larger side adds nothing but cost.
bool UsableBlockSize(const cv::Mat& gray, int blockSize) {
  return blockSize >= 3 && blockSize % 2 == 1 && blockSize <= 2 * std::max(gray.rows, gray.cols) + 1;
}

}  // namespace

int FindAnswerFrame(const cv::Mat& gray, cv::Rect& frame) {
  if (!UsableGray(gray)) return -1;
  const int rows = gray.rows;
  const int cols = gray.cols;
  cv::Mat binary = ThresholdInk(gray, 31);
  CloseFiveByFive(binary);
  // The top edge stays open: the answer area is cut just under the version row.
  const cv::Scalar ink(255);
  cv::line(binary, cv::Point(0, 0), cv::Point(0, rows - 1), ink, 2, cv::LINE_8);
  cv::line(binary, cv::Point(cols - 1, 0), cv::Point(cols - 1, rows - 1), ink, 2, cv::LINE_8);
  cv::line(binary, cv::Point(0, rows - 1), cv::Point(cols - 1, rows - 1), ink, 2, cv::LINE_8);

  std::vector<cv::Rect> kept;
  for (const cv::Rect& r : OutlineRects(binary)) {
    if (r.height >= (rows * 4) / 5 && r.width >= (cols * 4) / 5) kept.push_back(r);
  }
  if (kept.empty()) return -1;
  // min_element gives the first of equal widths, i.e. the earliest contour.
  frame = *std::min_element(kept.begin(), kept.end(),
                            [](const cv::Rect& a, const cv::Rect& b) { return a.width < b.width; });
  return 0;
}

cv::Mat StretchFrameTiles(const cv::Mat& gray) {
  const int rows = gray.rows;
  const int cols = gray.cols;
  // Below one tile the edge tiles would start left of or above the image.
  if (!UsableGray(gray) || rows < kTile || cols < kTile) return cv::Mat();
  cv::Mat stretched(gray.size(), CV_8UC1, cv::Scalar(255));
  for (int x0 = 7; x0 < cols; x0 += kTile) {
    for (int y0 = 5; y0 < rows; y0 += kTile) {
      const cv::Rect tile(std::min(x0, cols - kTile), std::min(y0, rows - kTile), kTile, kTile);
      double low = 0, high = 0;
      cv::minMaxIdx(gray(tile), &low, &high);
      const int lowest = static_cast<int>(low);
      const int range = static_cast<int>(high) - lowest;
      if (range < 20) continue;
      // A whole factor: ranges above 127 are only shifted.
      const int scale = 255 / range;
      cv::Mat target = stretched(tile);
      gray(tile).convertTo(target, CV_8U, scale, -lowest * scale);
    }
  }
  return stretched;
}

int FindBlockFrames(const cv::Mat& gray, std::vector<cv::Rect>& frames) {
  const cv::Mat stretched = StretchFrameTiles(gray);
  if (stretched.empty()) return -1;
  return FindFrameRects(stretched, 31, frames);
}

int FindFrameRects(const cv::Mat& gray, int blockSize, std::vector<cv::Rect>& frames) {
  if (!UsableGray(gray) || !UsableBlockSize(gray, blockSize)) return -1;
  const int rows = gray.rows;
  const int cols = gray.cols;
  cv::Mat binary = ThresholdInk(gray, blockSize);
  for (const cv::Rect& r : OutlineRects(binary)) {
    if (rows / 7 <= r.height && r.height <= rows / 3 && cols / 4 <= r.width && r.width <= (2 * cols) / 3)
      frames.push_back(r);
  }
  return frames.empty() ? -1 : 0;
}
