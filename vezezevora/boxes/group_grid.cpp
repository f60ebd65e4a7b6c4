// Box-group grid: row chains of boxes one pitch apart, their common length
// and the gaps between their first boxes.
#include "vezezevora/boxes/group_grid.h"

#include <cstdlib>

#include "vezezevora/boxes/option_pitch.h"

namespace {

using Chain = std::vector<int>;

// A gap between the first boxes a and b of two chains of the chosen length.
struct GapBetweenGroups {
  int gap = 0;
  cv::Rect a;
  cv::Rect b;
};

Chain WalkChain(int head, std::vector<int>& next) {
  Chain chain;
  for (int d = head; d >= 0;) {
    chain.push_back(d);
    const int f = next[d];
    next[d] = -1;
    d = f;
  }
  return chain;
}

// The head of d's row piece. Links run from left to right, so the walk
// ends; it also stops should it come round to d again.
int HeadOf(int d, const std::vector<int>& prev) {
  const int start = d;
  while (prev[d] >= 0 && prev[d] != start) d = prev[d];
  return d;
}

bool IsStraightRow(const std::vector<cv::Rect>& boxes, const Chain& chain, int pitch, int boxWidth, int boxHeight) {
  const long long m = static_cast<long long>(chain.size());
  if (m < 4) return false;
  const cv::Point d = CentreOffset(boxes[chain.back()], boxes[chain.front()]);
  return std::abs(d.y) < (3 * boxHeight) / 4 && std::llabs(d.x - (m - 1) * pitch) < boxWidth;
}

// The chains of the first run of equal lengths (longest first) that has at
// least 2 chains and is the last run or followed by one with fewer than
// twice as many. Empty when none qualifies.
std::vector<Chain> ChooseChainRun(const std::vector<Chain>& chains) {
  if (chains.empty()) return {};
  cv::Mat lengthRow(1, static_cast<int>(chains.size()), CV_32S);
  for (size_t i = 0; i < chains.size(); ++i) lengthRow.at<int>(0, static_cast<int>(i)) = static_cast<int>(chains[i].size());
  cv::Mat order;
  cv::sortIdx(lengthRow, order, cv::SORT_EVERY_ROW | cv::SORT_DESCENDING);
  std::vector<int> lengths;
  for (int i = 0; i < order.cols; ++i) lengths.push_back(lengthRow.at<int>(0, order.at<int>(0, i)));
  RunList runs;
  SplitEqualRuns(lengths, runs);
  for (size_t r = 0; r < runs.size(); ++r) {
    const int count = runs[r].Length();
    if (count < 2 || (r + 1 < runs.size() && runs[r + 1].Length() >= 2 * count)) continue;
    std::vector<Chain> chosen;
    for (int p = runs[r].start; p < runs[r].end; ++p) chosen.push_back(chains[order.at<int>(0, p)]);
    return chosen;
  }
  return {};
}

std::vector<GapBetweenGroups> FindGroupGaps(const std::vector<cv::Rect>& boxes, const std::vector<Chain>& run, int pitch,
                                    int boxWidth, int boxHeight) {
  const long long size = static_cast<long long>(run.front().size());
  const long long low = (size - 1) * pitch + (3 * boxWidth) / 2;
  const long long high = (2 * size - 1) * pitch;
  std::vector<GapBetweenGroups> gaps;
  for (size_t p = 0; p < run.size(); ++p) {
    for (size_t q = p + 1; q < run.size(); ++q) {
      const cv::Rect& a = boxes[run[p].front()];
      const cv::Rect& b = boxes[run[q].front()];
      const cv::Point d = CentreOffset(a, b);
      const int gap = std::abs(d.x);
      if (std::abs(d.y) < boxHeight && low <= gap && gap < high) gaps.push_back({gap, a, b});
    }
  }
  return gaps;
}

// The x of the first box centre of the chosen gaps' boxes nearest the top
// left (smallest x + y, the first listed on a tie), modulo the group pitch.
int GroupPhase(const std::vector<GapBetweenGroups>& sortedGaps, const ValueCluster& cluster, int groupPitch) {
  std::vector<cv::Rect> listed;
  const auto add = [&listed](const cv::Rect& r) {
    for (const cv::Rect& l : listed)
      if (l == r) return;
    listed.push_back(r);
  };
  for (size_t i = cluster.begin; i < cluster.end; ++i) {
    add(sortedGaps[i].a);
    add(sortedGaps[i].b);
  }
  const cv::Rect* first = &listed.front();
  for (const cv::Rect& r : listed)
    if (r.x + r.y < first->x + first->y) first = &r;
  return (first->x + first->width / 2) % groupPitch;
}

}  // namespace

void SplitEqualRuns(const std::vector<int>& v, RunList& runs) { AppendEqualRuns(v, runs); }

void LinkRowNeighbours(const std::vector<cv::Rect>& boxes, int pitch, int boxWidth, int boxHeight,
                       std::vector<int>& next, std::vector<int>& prev) {
  const int n = static_cast<int>(boxes.size());
  next.assign(n, -1);
  prev.assign(n, -1);
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const cv::Point d = CentreOffset(boxes[i], boxes[j]);
      if (!(std::abs(d.y) < boxHeight / 3 && std::llabs(std::abs(d.x) - static_cast<long long>(pitch)) < boxWidth / 4))
        continue;
      const int left = d.x < 0 ? i : j;
      const int right = d.x < 0 ? j : i;
      if (next[left] < 0 && prev[right] < 0) {
        next[left] = right;
        prev[right] = left;
      }
    }
  }
}

std::vector<std::vector<int>> CollectRowChains(const std::vector<cv::Rect>& boxes, std::vector<int>& next,
                                               const std::vector<int>& prev, int pitch, int boxWidth, int boxHeight) {
  std::vector<Chain> kept;
  for (size_t d = 0; d < next.size(); ++d) {
    if (next[d] < 0) continue;
    const Chain chain = WalkChain(HeadOf(static_cast<int>(d), prev), next);
    if (IsStraightRow(boxes, chain, pitch, boxWidth, boxHeight)) kept.push_back(chain);
  }
  return kept;
}

int EstimateGroupGridOfBoxes(const std::vector<cv::Rect>& boxes, int pitch, int boxWidth, int boxHeight,
                             GroupGrid& grid) {
  if (boxes.size() < 10) return -1;
  std::vector<int> next, prev;
  LinkRowNeighbours(boxes, pitch, boxWidth, boxHeight, next, prev);
  const std::vector<Chain> run = ChooseChainRun(CollectRowChains(boxes, next, prev, pitch, boxWidth, boxHeight));
  if (run.empty()) return -1;
  std::vector<GapBetweenGroups> gaps = FindGroupGaps(boxes, run, pitch, boxWidth, boxHeight);
  if (gaps.empty()) return -1;
  cv::Mat gapRow(1, static_cast<int>(gaps.size()), CV_32S);
  for (size_t i = 0; i < gaps.size(); ++i) gapRow.at<int>(0, static_cast<int>(i)) = gaps[i].gap;
  cv::Mat order;
  cv::sortIdx(gapRow, order, cv::SORT_EVERY_ROW | cv::SORT_ASCENDING);
  std::vector<GapBetweenGroups> sortedGaps;
  std::vector<int> sortedValues;
  for (int i = 0; i < order.cols; ++i) {
    sortedGaps.push_back(gaps[order.at<int>(0, i)]);
    sortedValues.push_back(sortedGaps.back().gap);
  }
  ValueCluster cluster;
  if (!ChooseCluster(sortedValues, boxWidth, 2, cluster)) return -1;
  const int groupPitch = ClusterMean(sortedValues, cluster);
  if (groupPitch <= 0) return -1;  // only for box sizes no outline matches; the phase divides by it
  grid = {static_cast<int>(run.front().size()), groupPitch, GroupPhase(sortedGaps, cluster, groupPitch)};
  return 0;
}

int EstimateGroupGrid(const cv::Mat& gray, int pitch, int boxWidth, int boxHeight, int& groupSize, int& groupPitch,
                      int& groupPhase) {
  GroupGrid grid;
  if (EstimateGroupGridOfBoxes(FindSizedBoxes(gray, boxWidth, boxHeight), pitch, boxWidth, boxHeight, grid) != 0)
    return -1;
  groupSize = grid.size;
  groupPitch = grid.pitch;
  groupPhase = grid.phase;
  return 0;
}
