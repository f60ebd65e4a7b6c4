// Box-column tracking by the largest blob of each search window.
#include "vezezevora/boxes/box_column_tracking.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_blob.h"
#include "vezezevora/common/local_means.h"

namespace {

constexpr int kMargin = 6;

// The search window around (x, y), in 64 bits so that far-off centres
// cannot overflow.
struct TrackWindow {
  int64_t x, y, width, height;
};

TrackWindow SearchWindow(int64_t x, int64_t y, const cv::Size& box) {
  return {x - box.width / 2 - kMargin, y - box.height / 2 - kMargin, int64_t{box.width} + 2 * kMargin,
          int64_t{box.height} + 2 * kMargin};
}

// The part of the window inside the image; empty when none is.
cv::Rect ClipTrackWindow(const TrackWindow& w, const cv::Size& image) {
  const int64_t left = std::max<int64_t>(w.x, 0), top = std::max<int64_t>(w.y, 0);
  const int64_t right = std::min<int64_t>(w.x + w.width, image.width);
  const int64_t bottom = std::min<int64_t>(w.y + w.height, image.height);
  if (right <= left || bottom <= top) return cv::Rect();
  return cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top));
}

}  // namespace

int TrackBoxColumn(const cv::Mat& gray, BoxStrip& column, cv::Point start, cv::Size box, int count, int thresholdTerm,
                   int step) {
  if (gray.empty() || gray.type() != CV_8UC1 || box.width <= 0 || box.height <= 0) return -1;
  const int64_t blockSize = ((int64_t{thresholdTerm} + step) / 4) * 2 + 1;
  // A mean over more than twice the image's larger side adds nothing but cost.
  if (blockSize < 3 || blockSize > 2 * int64_t{std::max(gray.rows, gray.cols)} + 1) return -1;
  const cv::Mat binary = LocalMeans(gray, static_cast<int>(blockSize)).Binarize(10);

  const int64_t boxArea = int64_t{box.width} * box.height;
  int64_t x = start.x, y = start.y;
  BoxStrip found;
  for (int k = 0; k < count; ++k) {
    const TrackWindow window = SearchWindow(x, y, box);
    // Clipped so that a box near the edge fails or reads on its own instead
    // of raising an error that would end the whole card's reading.
    const cv::Rect inside = ClipTrackWindow(window, gray.size());
    if (inside.empty()) return -1;
    const LargestBlob blob = FindLargestBlobIn(binary(inside));
    if (!blob.found) return -1;
    const int64_t area = blob.area;
    const cv::Rect& r = blob.bounds;
    if (area < boxArea / 2 || area > 2 * boxArea) return -1;
    // r back in the unclipped window's coordinates, so that the centre
    // correction below holds for clipped windows too.
    const int64_t rx = r.x + (inside.x - window.x), ry = r.y + (inside.y - window.y);
    x = x + rx + (r.width - window.width) / 2;
    y = y + ry + (r.height - window.height) / 2;
    found.emplace_back(static_cast<int>(x - box.width / 2), static_cast<int>(y - box.height / 2), box.width,
                       box.height);
    y = y + step;
  }
  column = std::move(found);
  return 0;
}

int RepeatBoxColumn(const BoxStrip& column, BoxGrid& block, int pitch, int count) {
  for (int c = 0; c < count; ++c) {
    BoxStrip moved = column;
    // Wide arithmetic: a hostile pitch wraps instead of overflowing.
    for (cv::Rect& r : moved) r.x = static_cast<int>(int64_t{r.x} + int64_t{c} * pitch);
    block.push_back(std::move(moved));
  }
  return 0;
}
