// Option pitch: clusters of same-row centre distances between box outlines.
#include "vezezevora/boxes/option_pitch.h"

#include <algorithm>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_size.h"

namespace {

bool NearSize(const cv::Rect& r, int boxWidth, int boxHeight) {
  return std::abs(r.width - boxWidth) < boxWidth / 4 && std::abs(r.height - boxHeight) < boxHeight / 3;
}

// Whether any bounding rectangle of gray could lie within the tolerances:
// below these limits the tolerance is 0 (nothing matches), above them the
// box is more than twice the image.
bool SizeCanMatch(const cv::Mat& gray, int boxWidth, int boxHeight) {
  return boxWidth >= 4 && boxHeight >= 3 && boxWidth / 2 <= gray.cols && boxHeight / 2 <= gray.rows;
}

}  // namespace

std::vector<cv::Rect> FindSizedBoxes(const cv::Mat& gray, int boxWidth, int boxHeight) {
  BoxContours contours(gray);
  return FindSizedBoxes(contours, boxWidth, boxHeight);
}

std::vector<cv::Rect> FindSizedBoxes(BoxContours& contours, int boxWidth, int boxHeight) {
  std::vector<cv::Rect> boxes;
  const cv::Mat& gray = contours.gray();
  if (gray.empty() || gray.type() != CV_8UC1 || !SizeCanMatch(gray, boxWidth, boxHeight)) return boxes;
  // The threshold block is 6 * ((boxWidth + boxHeight) / 4) + 1, so it is always odd; for a 20 x
  // 12 box it is 6 * 8 + 1 = 49.
  for (const std::vector<cv::Point>& contour : contours.At(6 * ((boxWidth + boxHeight) / 4) + 1)) {
    const cv::Rect r = cv::boundingRect(contour);
    // For a 20 x 12 box, NearSize keeps widths 16 to 24 and heights 9 to 15, since both
    // differences must stay strictly below 20 / 4 = 5 and 12 / 3 = 4.
    if (NearSize(r, boxWidth, boxHeight) && FillsSevenTenths(contour, r)) boxes.push_back(r);
  }
  return boxes;
}

cv::Point CentreOffset(const cv::Rect& a, const cv::Rect& b) {
  // The offset is positive when a lies right of or below b; the loops below take its absolute x,
  // so the pair order does not matter.
  return {(a.x - b.x) + (a.width - b.width) / 2, (a.y - b.y) + (a.height - b.height) / 2};
}

std::vector<int> SameRowDistances(const std::vector<cv::Rect>& boxes, int boxWidth, int boxHeight) {
  std::vector<int> distances;
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const cv::Point d = CentreOffset(boxes[i], boxes[j]);
      const int dx = std::abs(d.x);
      // For boxWidth 20, distances from 14 to 49 are kept, because 40 / 3 = 13 and 100 / 2 = 50
      // are both excluded.
      if (std::abs(d.y) < boxHeight / 3 && (2 * boxWidth) / 3 < dx && dx < (5 * boxWidth) / 2) distances.push_back(dx);
    }
  }
  return distances;
}

bool ChooseCluster(const std::vector<int>& sorted, int spread, size_t minMembers, ValueCluster& chosen) {
  std::vector<ValueCluster> clusters;
  for (size_t i = 0; i < sorted.size(); ++i) {
    // A cluster is measured from its first value, not its last: with spread 5, the values 20, 24,
    // 28 become two clusters, 20..24 and 28.
    if (clusters.empty() || sorted[i] - sorted[clusters.back().begin] > spread) clusters.push_back({i, i});
    clusters.back().end = i + 1;
  }
  for (size_t c = 0; c < clusters.size(); ++c) {
    const size_t members = clusters[c].Members();
    if (members < minMembers) continue;
    // Integer halving: a cluster of 11 gives way to a next cluster of 16 or more (33 / 2), so a
    // much denser longer distance wins over a sparse shorter one.
    if (c + 1 == clusters.size() || clusters[c + 1].Members() < (3 * members) / 2) {
      chosen = clusters[c];
      return true;
    }
  }
  return false;
}

int ClusterMean(const std::vector<int>& values, const ValueCluster& cluster) {
  const long long members = static_cast<long long>(cluster.Members());
  long long sum = 0;
  for (size_t i = cluster.begin; i < cluster.end; ++i) sum += values[i];
  // Adding members / 2 rounds halves up: a sum of 41 over 2 members gives 21.
  return static_cast<int>((members / 2 + sum) / members);
}

int EstimateOptionPitchOfBoxes(const std::vector<cv::Rect>& boxes, int boxWidth, int boxHeight, int& pitch) {
  if (boxes.size() < 10) return -1;
  std::vector<int> distances = SameRowDistances(boxes, boxWidth, boxHeight);
  if (distances.empty()) return -1;
  std::sort(distances.begin(), distances.end());
  ValueCluster cluster;
  // The spread of boxWidth / 4 matches NearSize's width tolerance, and the 10 members match the 10
  // boxes required above.
  if (!ChooseCluster(distances, boxWidth / 4, 10, cluster)) return -1;
  const int mean = ClusterMean(distances, cluster);
  if (mean == 0) return -1;
  pitch = mean;
  return 0;
}

int EstimateOptionPitch(const cv::Mat& gray, int boxWidth, int boxHeight, int& pitch) {
  return EstimateOptionPitchOfBoxes(FindSizedBoxes(gray, boxWidth, boxHeight), boxWidth, boxHeight, pitch);
}
