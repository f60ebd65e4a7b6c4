// Two-level contours from a flat contour list and the components around
// the holes: a hole's boundary runs over pixels of the component around the
// hole, whose box is that component's bounding box, and OpenCV traces hole
// boundaries with the opposite orientation to outer ones (positive signed
// area). Components are labelled lazily, each at most once, by a fill from
// a boundary pixel of a hole that asks for it.
#include "vezezevora/corners/two_level_contours.h"

#include <algorithm>
#include <cstdint>

#include <opencv2/imgproc.hpp>

namespace {

// Labels of the 8-connected non-zero components of a binary image, made one
// component at a time.
class LazyComponents {
 public:
  explicit LazyComponents(const cv::Mat& binary) : binary_(binary) {}

  // Bounding box of the component holding seed (a non-zero pixel).
  cv::Rect BoxAt(cv::Point seed) {
    // Most images have no hole that asks: the labels are made for the first.
    if (labels_.empty()) labels_.assign(static_cast<size_t>(binary_.rows) * static_cast<size_t>(binary_.cols), 0);
    int32_t& label = labels_[Index(seed)];
    if (label == 0) Fill(seed, static_cast<int32_t>(boxes_.size()) + 1);
    return boxes_[static_cast<size_t>(label) - 1];
  }

 private:
  size_t Index(cv::Point p) const { return static_cast<size_t>(p.y) * static_cast<size_t>(binary_.cols) + p.x; }

  void Fill(cv::Point seed, int32_t label) {
    int left = seed.x, right = seed.x, top = seed.y, bottom = seed.y;
    stack_.clear();
    labels_[Index(seed)] = label;
    stack_.push_back(seed);
    while (!stack_.empty()) {
      const cv::Point p = stack_.back();
      stack_.pop_back();
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
      for (int y = std::max(0, p.y - 1); y <= std::min(binary_.rows - 1, p.y + 1); ++y) {
        const uint8_t* row = binary_.ptr<uint8_t>(y);
        for (int x = std::max(0, p.x - 1); x <= std::min(binary_.cols - 1, p.x + 1); ++x) {
          if (row[x] == 0) continue;
          int32_t& neighbour = labels_[Index({x, y})];
          if (neighbour != 0) continue;
          neighbour = label;
          stack_.emplace_back(x, y);
        }
      }
    }
    boxes_.emplace_back(left, top, right - left + 1, bottom - top + 1);
  }

  const cv::Mat& binary_;
  std::vector<int32_t> labels_;  // 0: not labelled yet
  std::vector<cv::Rect> boxes_;  // by label - 1
  std::vector<cv::Point> stack_;
};

}  // namespace

TwoLevelContours FindTwoLevelContours(const cv::Mat& binary, const HoleSelector& wanted) {
  TwoLevelContours result;
  if (binary.empty()) return result;
  cv::findContours(binary, result.contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  LazyComponents components(binary);

  result.boxes.reserve(result.contours.size());
  result.parentBoxes.reserve(result.contours.size());
  for (const auto& contour : result.contours) {
    const cv::Rect box = cv::boundingRect(contour);
    result.boxes.push_back(box);
    cv::Rect parent;
    if (!contour.empty() && (!wanted || wanted(box)) && cv::contourArea(contour, true) > 0) {
      parent = components.BoxAt(contour.front());
    }
    result.parentBoxes.push_back(parent);
  }
  return result;
}
