// Perspective correction of a card onto its upright image.
#include "vezezevora/corners/perspective_correction.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

namespace {

// Visits top-left, top-right, bottom-right, bottom-left in the point order
// top-left, top-right, bottom-left, bottom-right.
constexpr int kCycle[4] = {0, 1, 3, 2};

bool AllFinite(const std::vector<cv::Point2f>& points) {
  return std::all_of(points.begin(), points.end(),
                     [](const cv::Point2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

bool FitsWarp(const cv::Mat& image) { return image.cols < SHRT_MAX && image.rows < SHRT_MAX; }

}  // namespace

bool RotateCornerOrder(int value, const std::vector<cv::Point2f>& in, cv::Point2f out[4]) {
  // |value / 90| fits an int for every int value, unlike |value|.
  int steps = std::abs(value / 90) % 4;
  for (int i = 0; i < 4; ++i) out[kCycle[(i + steps) % 4]] = in[static_cast<size_t>(kCycle[i])];
  return true;
}

int WarpCardImage(int angle, const std::vector<cv::Point2f>& points, const cv::Mat& source, cv::Mat& destination) {
  if (source.empty() || destination.empty() || points.size() != 4) return 1;
  // A transform through a non-finite point would be nonsense for OpenCV.
  if (!AllFinite(points)) return 1;
  // OpenCV's warp addresses pixels with 16-bit coordinates.
  if (!FitsWarp(source) || !FitsWarp(destination)) return 1;

  cv::Point2f from[4];
  RotateCornerOrder(540 - ((angle / 90 * 90) % 360), points, from);
  const float w = static_cast<float>(destination.cols);
  const float h = static_cast<float>(destination.rows);
  // The image's outer corners, not the centres of its corner pixels.
  const cv::Point2f to[4] = {{w, h}, {0.0f, h}, {w, 0.0f}, {0.0f, 0.0f}};
  cv::Mat transform = cv::getPerspectiveTransform(from, to);
  cv::warpPerspective(source, destination, transform, destination.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar::all(0));
  return 0;
}

cv::Mat StraightenCard(const cv::Mat& source, cv::Point2f p0, cv::Point2f p1, cv::Point2f p2, cv::Point2f p3,
                       int angle) {
  if (source.empty()) return cv::Mat();
  std::vector<cv::Point2f> points = {p0, p1, p2, p3};
  // The warp writes every pixel (black outside the card), so nothing is
  // cleared first; what it refuses to warp stays black.
  cv::Mat result(std::max(source.cols, source.rows), std::min(source.cols, source.rows), source.type());
  if (WarpCardImage(angle, points, source, result) != 0) result = cv::Scalar::all(0);
  return result;
}
