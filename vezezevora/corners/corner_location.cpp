// Corner-mark location: the contour search for ring marks on a reduced
// card, the fallback to the finder-pattern search, and the canonical order.
// Sizes and thresholds are integers with truncating division; products of
// sides are taken in 64 bits so that very long images cannot overflow them.
#include "vezezevora/corners/corner_location.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/local_means.h"
#include "vezezevora/corners/corner_mark_reader.h"
#include "vezezevora/corners/two_level_contours.h"

namespace {

struct ThresholdSetting {
  int blockSize;
  int offset;
};

constexpr ThresholdSetting kSettings[] = {{81, 20}, {51, 20}, {81, 13}, {51, 13}};

int64_t Area(const cv::Rect& r) { return int64_t{r.width} * r.height; }

bool NearlySquare(const cv::Rect& r) {
  return std::min(r.width, r.height) >= 2 * std::max(r.width, r.height) / 3;
}

// A hole of at least 10 pixels, nearly square and small against the card:
// only such holes need the component around them measured.
bool IsRingHole(const cv::Rect& hole, int shortSide) {
  if (std::min(hole.width, hole.height) < 10 || !NearlySquare(hole)) return false;
  return std::max(hole.width, hole.height) <= shortSide / 8;
}

// A ring hole whose outer boundary is nearly square and centred on it.
bool IsRingCandidate(const cv::Rect& hole, const cv::Rect& outer, int shortSide) {
  if (!IsRingHole(hole, shortSide) || !NearlySquare(outer)) return false;
  return std::abs(hole.x + (hole.width - outer.width) / 2 - outer.x) <= outer.width / 4 &&
         std::abs(hole.y + (hole.height - outer.height) / 2 - outer.y) <= outer.height / 4;
}

// Box tests of a solid centre inside the hole; the shape tests come after,
// as they cost more.
bool CentreBoxFits(const cv::Rect& c, const cv::Rect& hole, const cv::Rect& outer) {
  if ((c & outer) != c || (c & hole) != c) return false;
  if (std::min(c.width, c.height) < 5 || !NearlySquare(c)) return false;
  if (Area(c) < Area(hole) / 12 || c.width < hole.width / 4 || c.height < hole.height / 4) return false;
  if (Area(c) > 3 * Area(outer) / 4 || c.width > 3 * outer.width / 4 || c.height > 3 * outer.height / 4) return false;
  return std::abs(hole.x + (hole.width - c.width) / 2 - c.x) <= c.width / 2 &&
         std::abs(hole.y + (hole.height - c.height) / 2 - c.y) <= c.height / 2;
}

// A solid, compact blob: it fills most of its rotated rectangle, which in
// turn fills a fair part of its box.
bool IsSolidBlob(const std::vector<cv::Point>& contour, const cv::Rect& box) {
  cv::Size2f sides = cv::minAreaRect(contour).size;
  int64_t rotArea = static_cast<int64_t>(static_cast<double>(sides.width) * sides.height);
  double area = cv::contourArea(contour);
  return area >= static_cast<double>(2 * rotArea / 3) && rotArea >= 2 * Area(box) / 5;
}

// Whether some contour other than the hole itself is the solid centre of the
// mark. Only contours whose box starts inside the hole's columns can fit, so
// the search walks those, in order of their left edge.
bool HasCentre(const TwoLevelContours& found, const std::vector<int>& byLeft, size_t hole) {
  const cv::Rect& r = found.boxes[hole];
  const cv::Rect& outer = found.parentBoxes[hole];
  auto first = std::lower_bound(byLeft.begin(), byLeft.end(), r.x,
                                [&found](int index, int x) { return found.boxes[index].x < x; });
  for (auto it = first; it != byLeft.end() && found.boxes[*it].x < r.x + r.width; ++it) {
    size_t j = static_cast<size_t>(*it);
    // The hole's own boundary is skipped; the boundary of the component
    // around it never fits, its box being the outer one.
    if (j == hole) continue;
    if (CentreBoxFits(found.boxes[j], r, outer) && IsSolidBlob(found.contours[j], found.boxes[j])) return true;
  }
  return false;
}

std::vector<cv::Rect> CollectRingMarks(const cv::Mat& binary) {
  const int shortSide = std::min(binary.rows, binary.cols);
  TwoLevelContours found =
      FindTwoLevelContours(binary, [shortSide](const cv::Rect& hole) { return IsRingHole(hole, shortSide); });
  // The contours by left edge, sorted only once a candidate needs them:
  // on most images none does.
  std::vector<int> byLeft;
  std::vector<cv::Rect> rings;
  for (size_t i = 0; i < found.contours.size(); ++i) {
    if (found.parentBoxes[i].empty()) continue;
    if (!IsRingCandidate(found.boxes[i], found.parentBoxes[i], shortSide)) continue;
    if (byLeft.empty()) {
      byLeft.resize(found.contours.size());
      for (size_t k = 0; k < byLeft.size(); ++k) byLeft[k] = static_cast<int>(k);
      std::stable_sort(byLeft.begin(), byLeft.end(),
                       [&found](int a, int b) { return found.boxes[a].x < found.boxes[b].x; });
    }
    if (HasCentre(found, byLeft, i)) rings.push_back(found.boxes[i]);
  }
  return rings;
}

}  // namespace

int FindRingMarks(const cv::Mat& binary, std::vector<cv::Point2f>& corners, float scale) {
  if (binary.empty() || !(scale > 0.0f)) return -1;
  std::vector<cv::Rect> rings = CollectRingMarks(binary);
  if (rings.size() < 4) return -1;

  std::vector<int64_t> areas;
  for (const cv::Rect& r : rings) areas.push_back(Area(r));
  // Largest first; equal areas in any order.
  std::vector<int> order(rings.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  std::sort(order.begin(), order.end(), [&areas](int a, int b) { return areas[a] > areas[b]; });

  // The first four neighbours in size order whose smallest is at least half
  // the largest are the corner marks.
  for (size_t l = 3; l < order.size(); ++l) {
    if (areas[order[l]] < areas[order[l - 3]] / 2) continue;
    for (size_t k = l - 3; k <= l; ++k) {
      const cv::Rect& r = rings[order[k]];
      corners.emplace_back((r.x + 0.5f * r.width) / scale, (r.y + 0.5f * r.height) / scale);
    }
    return 0;
  }
  return -1;
}

int LocateMarksByContours(const cv::Mat& image, std::vector<cv::Point2f>& corners) {
  if (image.empty()) return -1;
  cv::Mat grey;
  if (image.channels() > 1) {
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  } else {
    grey = image;
  }
  double factor = std::max(1.0, std::min(grey.rows, grey.cols) / 800.0);
  float scale = static_cast<float>(1.0 / factor);
  cv::Mat reduced;
  if (factor > 1.0) {
    cv::resize(grey, reduced, cv::Size(), scale, scale, cv::INTER_NEAREST);
  } else {
    reduced = grey;
  }
  // The settings share two block sizes: each one's means are made once.
  std::map<int, LocalMeans> means;
  for (const ThresholdSetting& setting : kSettings) {
    auto found = means.find(setting.blockSize);
    if (found == means.end()) found = means.emplace(setting.blockSize, LocalMeans(reduced, setting.blockSize)).first;
    if (FindRingMarks(found->second.Binarize(setting.offset), corners, scale) == 0) return 0;
  }
  return -1;
}

int FindCornerMarks(std::vector<cv::Point2f>& corners, RecognitionContext& context, const cv::Mat& image) {
  if (LocateMarksByContours(image, corners) == 0) return 0;
  return DecodeCornerMarks(context, image, corners);
}

void OrderCornerPoints(const std::vector<cv::Point2f>& in, std::vector<cv::Point2f>& out) {
  if (in.empty()) return;
  for (const cv::Point2f& p : in) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  }
  // Counter-clockwise with y up is clockwise on the screen, y down.
  std::vector<int> hull;
  cv::convexHull(in, hull, false, false);
  const int n = static_cast<int>(hull.size());
  if (n == 0) return;

  std::vector<float> ys;
  for (int index : hull) ys.push_back(in[static_cast<size_t>(index)].y);
  cv::Mat byHeight;
  cv::sortIdx(cv::Mat(ys), byHeight, cv::SORT_EVERY_COLUMN | cv::SORT_ASCENDING);

  int start = 0;
  if (n >= 2) {
    int s0 = byHeight.at<int>(0);
    int s1 = byHeight.at<int>(1);
    // Neighbours on the hull: start at the earlier one; otherwise the two
    // highest are the last and the first of the list.
    start = std::abs(s0 - s1) == 1 ? std::min(s0, s1) : n - 1;
  }
  for (int i = 0; i < n; ++i) out.push_back(in[static_cast<size_t>(hull[static_cast<size_t>((i + start) % n)])]);
}
