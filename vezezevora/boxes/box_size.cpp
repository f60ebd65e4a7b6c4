// Box size: most frequent box-like outline over a short sequence of
// threshold scales.
#include "vezezevora/boxes/box_size.h"
#include "vezezevora/common/local_means.h"

#include <cstdlib>

#include <opencv2/imgproc.hpp>

namespace {

bool IsGray(const cv::Mat& image) { return !image.empty() && image.type() == CV_8UC1; }

bool IsBoxLike(const cv::Rect& r) { return 11 <= r.width && r.width <= 100 && 6 <= r.height && r.height <= 50; }

// A candidate joins the seed's group with tolerances of its own size.
bool JoinsSeed(const cv::Rect& seed, int seedArea, const cv::Rect& candidate, int candidateArea) {
  // The tolerances scale with the candidate. For a 20x10 seed (area 200), an 18x9 candidate joins:
  // 162 > 160, |2| < 18 / 5 = 3 and |1| < 9 / 4 = 2.
  return candidateArea > (4 * static_cast<long long>(seedArea)) / 5 && std::abs(candidate.width - seed.width) < candidate.width / 5 &&
         std::abs(candidate.height - seed.height) < candidate.height / 4;
}

// The refinement's block size: about one and a half times width + height.
int RefinedBlockSize(int width, int height) { return 6 * ((width + height) / 4) + 1; }

}  // namespace

std::vector<std::vector<cv::Point>> FindBoxContours(const cv::Mat& gray, int blockSize) {
  const cv::Mat binary = LocalMeans(gray, blockSize).Binarize(10);
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  // The hierarchy is discarded; only the outlines are kept.
  cv::findContours(binary, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE, cv::Point(0, 0));
  return contours;
}

// Each block size is computed once and kept in a std::map, whose nodes stay put, so the returned
// reference stays valid through later insertions.
const std::vector<std::vector<cv::Point>>& BoxContours::At(int blockSize) {
  auto found = found_.find(blockSize);
  if (found == found_.end()) found = found_.emplace(blockSize, FindBoxContours(gray_, blockSize)).first;
  return found->second;
}

bool FillsSevenTenths(const std::vector<cv::Point>& contour, const cv::Rect& bounds) {
  const int bound = (7 * bounds.width * bounds.height) / 10;
  return cv::contourArea(contour, false) >= static_cast<double>(bound);
}

// Areas are sorted largest first, and each seed gathers only candidates after it in that order.
// The loop ends once s + 1 reaches n / 2, so for n = 20 seeds 0 to 9 are tried and n = 1 fails at
// once.
int FindBoxFamily(const std::vector<cv::Rect>& candidates, int& width, int& height) {
  const int n = static_cast<int>(candidates.size());
  if (n == 0) return -1;
  cv::Mat areas(1, n, CV_32S);
  for (int i = 0; i < n; ++i) areas.at<int>(0, i) = candidates[i].width * candidates[i].height;
  cv::Mat order;
  cv::sortIdx(areas, order, cv::SORT_EVERY_ROW | cv::SORT_DESCENDING);
  for (int s = 0;; ++s) {
    const int seedIndex = order.at<int>(0, s);
    const cv::Rect& seed = candidates[seedIndex];
    const int seedArea = areas.at<int>(0, seedIndex);
    int members = 1;
    long long widthSum = seed.width, heightSum = seed.height;
    for (int p = s + 1; p < n; ++p) {
      const int c = order.at<int>(0, p);
      if (!JoinsSeed(seed, seedArea, candidates[c], areas.at<int>(0, c))) continue;
      ++members;
      widthSum += candidates[c].width;
      heightSum += candidates[c].height;
    }
    // With 30 candidates, a group of 16 qualifies (16 >= 15 and 16 > 15). The sums are averaged
    // rounding half up.
    if (members >= 50 || (members >= 15 && members > n / 2)) {
      width = static_cast<int>((members / 2 + widthSum) / members);
      height = static_cast<int>((members / 2 + heightSum) / members);
      return 0;
    }
    if (!(s + 1 < n / 2)) return -1;
  }
}

int MeasureBoxSizeAt(const cv::Mat& gray, int blockSize, int& width, int& height) {
  BoxContours contours(gray);
  return MeasureBoxSizeAt(contours, blockSize, width, height);
}

int MeasureBoxSizeAt(BoxContours& found, int blockSize, int& width, int& height) {
  // These checks come before the cache because FindBoxContours throws on such input.
  if (!IsGray(found.gray()) || blockSize < 3 || blockSize % 2 == 0) return -1;
  const std::vector<std::vector<cv::Point>>& contours = found.At(blockSize);
  if (contours.empty()) return -1;
  std::vector<cv::Rect> candidates;
  for (const std::vector<cv::Point>& contour : contours) {
    const cv::Rect r = cv::boundingRect(contour);
    if (IsBoxLike(r) && FillsSevenTenths(contour, r)) candidates.push_back(r);
  }
  if (candidates.size() < 20) return -1;
  return FindBoxFamily(candidates, width, height);
}

int EstimateBoxSizeWith(const cv::Mat& gray, const BoxSizeMeasure& measure, int& width, int& height) {
  // s stays even, so s + 1 is odd. For an 800x600 image the block sizes are 351, 175, 87, 43, 21
  // and 11, then s = 4 ends the search. Each refinement is 6k + 1, so 20x10 gives 43.
  int s = 2 * ((gray.rows + gray.cols) / 8);
  if (s < 10) return -1;
  for (;;) {
    int w = 0, h = 0;
    if (measure(gray, s + 1, w, h) == 0 && measure(gray, RefinedBlockSize(w, h), w, h) == 0 &&
        measure(gray, RefinedBlockSize(w, h), w, h) == 0) {
      width = w;
      height = h;
      return 0;
    }
    s = 2 * (s / 4);
    if (s < 10) return -1;
  }
}

int EstimateBoxSize(const cv::Mat& gray, int& width, int& height) {
  BoxContours contours(gray);
  return EstimateBoxSize(contours, width, height);
}

// The lambda ignores its image and uses the cached contours, so repeated block sizes across
// refinements cost nothing more.
int EstimateBoxSize(BoxContours& contours, int& width, int& height) {
  if (!IsGray(contours.gray())) return -1;
  const auto measure = [&contours](const cv::Mat&, int blockSize, int& w, int& h) {
    return MeasureBoxSizeAt(contours, blockSize, w, h);
  };
  return EstimateBoxSizeWith(contours.gray(), measure, width, height);
}
