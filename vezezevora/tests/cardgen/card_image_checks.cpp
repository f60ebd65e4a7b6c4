// Measurements on generated images, for tests of the generator and of readers.
#include "vezezevora/tests/cardgen/card_image_checks.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace cardgen::checks {
namespace {

// Builds a square of 2*ceil(side/2)+1 pixels around the rounded centre and clips it to the image,
// so near an edge it shrinks and can be empty. For example, side 20 gives half 10 and a 21 x 21
// window.
cv::Rect Window(const cv::Mat& image, cv::Point2d centre, double side) {
  const int half = static_cast<int>(std::ceil(side / 2));
  const cv::Point c(static_cast<int>(std::lround(centre.x)), static_cast<int>(std::lround(centre.y)));
  return cv::Rect(c.x - half, c.y - half, 2 * half + 1, 2 * half + 1) & cv::Rect(0, 0, image.cols, image.rows);
}

uchar Percentile(const cv::Mat& area, double share) {
  std::vector<uchar> values(area.begin<uchar>(), area.end<uchar>());
  if (values.empty()) return 0;
  // The index is floor(share * count), capped at the last element. With 100 values and share 0.9,
  // k is 90, the 91st smallest value. The values are copied first because nth_element reorders
  // them.
  const size_t k = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
  std::nth_element(values.begin(), values.begin() + k, values.end());
  return values[k];
}

cv::Point2d Map(const cv::Matx33d& t, double x, double y) {
  const cv::Vec3d v = t * cv::Vec3d(x, y, 1);
  // Divides by the homogeneous coordinate, so a perspective transform maps correctly.
  return {v[0] / v[2], v[1] / v[2]};
}

}  // namespace

cv::Point2d InkCentre(const cv::Mat& image, cv::Point2d near, double side) {
  const cv::Rect window = Window(image, near, side);
  const cv::Mat area = image(window);
  const double paper = Percentile(area, 0.9);
  double sum = 0, sx = 0, sy = 0;
  for (int y = 0; y < area.rows; ++y)
    for (int x = 0; x < area.cols; ++x) {
      // Pixels at or above the paper level weigh nothing. The weight rises linearly with darkness.
      const double weight = std::max(0.0, paper - area.at<uchar>(y, x));
      sum += weight;
      sx += weight * (window.x + x);
      sy += weight * (window.y + y);
    }
  // No pixel is darker than the paper level, or the window is empty: (-1, -1) marks that no ink
  // was found.
  if (sum == 0) return {-1, -1};
  return {sx / sum, sy / sum};
}

std::vector<int> DarkLightRuns(const cv::Mat& image, cv::Point2d centre, double side, bool horizontal) {
  const cv::Rect window = Window(image, centre, side);
  const cv::Mat area = image(window);
  // The threshold is midway between the paper (90th percentile) and the ink (5th percentile). For
  // example, 230 and 30 give 130.
  const int threshold = (Percentile(area, 0.9) + Percentile(area, 0.05)) / 2;
  const int cx = static_cast<int>(std::lround(centre.x)) - window.x;
  const int cy = static_cast<int>(std::lround(centre.y)) - window.y;
  const int length = horizontal ? area.cols : area.rows;
  std::vector<int> runs;
  bool dark = false;
  for (int i = 0; i < length; ++i) {
    const uchar v = horizontal ? area.at<uchar>(cy, i) : area.at<uchar>(i, cx);
    const bool isDark = v < threshold;
    // Light pixels before the first dark one are skipped, so the list starts with a dark run.
    if (runs.empty() && !isDark) continue;
    if (runs.empty() || isDark != dark) runs.push_back(0);
    dark = isDark;
    ++runs.back();
  }
  // A trailing light run is dropped. For example, L D D L D L L gives [2, 1, 1, 2], which becomes
  // [2, 1, 1].
  if (!runs.empty() && !dark) runs.pop_back();
  return runs;
}

std::vector<cv::Point2d> ImageQuad(const CardTruth& truth, const CardRect& r) {
  return {Map(truth.cardToImage, r.x, r.y), Map(truth.cardToImage, r.Right(), r.y),
          Map(truth.cardToImage, r.Right(), r.Bottom()), Map(truth.cardToImage, r.x, r.Bottom())};
}

namespace {

std::vector<cv::Point> Polygon(const CardTruth& truth, const CardRect& rect, double inset) {
  // The inset is taken off every side. A width of 22 with an inset of 3 becomes 16.
  const CardRect inner{rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset};
  std::vector<cv::Point> polygon;
  for (const cv::Point2d& p : ImageQuad(truth, inner))
    polygon.emplace_back(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  return polygon;
}

}  // namespace

cv::Mat RectMask(const CardTruth& truth, const CardRect& rect, double inset) {
  cv::Mat mask(truth.imageHeight, truth.imageWidth, CV_8UC1, cv::Scalar(0));
  cv::fillConvexPoly(mask, Polygon(truth, rect, inset), cv::Scalar(255));
  return mask;
}

double MeanInside(const cv::Mat& image, const CardTruth& truth, const CardRect& rect, double inset) {
  std::vector<cv::Point> polygon = Polygon(truth, rect, inset);
  // The polygon's box is clipped to the image. A quad wholly outside the image yields 0.
  const cv::Rect bounds = cv::boundingRect(polygon) & cv::Rect(0, 0, image.cols, image.rows);
  if (bounds.empty()) return 0;
  // Moves the polygon into the cropped mask's coordinates.
  for (cv::Point& p : polygon) p -= bounds.tl();
  cv::Mat mask(bounds.size(), CV_8UC1, cv::Scalar(0));
  cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
  return cv::mean(image(bounds), mask)[0];
}

}  // namespace cardgen::checks
