// Two-level contours from a flat contour list and a component labelling:
// a hole's boundary runs over pixels of the component around the hole, whose
// box is that component's bounding box, and OpenCV traces hole boundaries
// with the opposite orientation to outer ones (positive signed area).
#include "vezezevora/corners/two_level_contours.h"

#include <opencv2/imgproc.hpp>

TwoLevelContours FindTwoLevelContours(const cv::Mat& binary) {
  TwoLevelContours result;
  if (binary.empty()) return result;
  cv::findContours(binary, result.contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  cv::Mat labels, stats, centroids;
  cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);

  result.boxes.reserve(result.contours.size());
  result.parentBoxes.reserve(result.contours.size());
  for (const auto& contour : result.contours) {
    result.boxes.push_back(cv::boundingRect(contour));
    cv::Rect parent;
    if (!contour.empty() && cv::contourArea(contour, true) > 0) {
      int label = labels.at<int>(contour.front());
      parent = cv::Rect(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                        stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
    }
    result.parentBoxes.push_back(parent);
  }
  return result;
}
