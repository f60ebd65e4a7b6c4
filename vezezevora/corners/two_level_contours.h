// Contours of a binary image with the two-level relation the ring-mark
// search needs: for the boundary of each hole, the box of the component
// around it. This is what OpenCV's two-level retrieval (RETR_CCOMP) reports,
// found in linear time: OpenCV's own slows down sharply on images with very
// many holes, which a hostile scan can provide.
#pragma once

#include <functional>
#include <vector>

#include <opencv2/core.hpp>

struct TwoLevelContours {
  // Every boundary, outer and hole, with all its points.
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Rect> boxes;
  // For a hole's boundary, the bounding box of the outer boundary of the
  // component around the hole; an empty rectangle for outer boundaries and
  // for holes the caller did not ask about.
  std::vector<cv::Rect> parentBoxes;
};

// Which holes, by their own bounding box, need the box of the component
// around them.
using HoleSelector = std::function<bool(const cv::Rect& hole)>;

// binary: 8-bit, one channel; non-zero pixels are the components. Only the
// components around the selected holes are measured (all holes without a
// selector), so the cost follows what the caller needs, not the image.
TwoLevelContours FindTwoLevelContours(const cv::Mat& binary, const HoleSelector& wanted = {});
