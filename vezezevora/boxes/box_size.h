// The size of the option boxes printed on an answer area, measured without
// knowing the scan's scale: the width and height of the rectangular outline
// that occurs most often. It is the unit of every later measurement of the
// option-box readers (pitch, group grid, box placement).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <opencv2/core.hpp>

// The contours (RETR_CCOMP, every point) of a clone of gray after an
// adaptive mean threshold with the given block size and constant 10, dark
// ink becoming 255. gray must be 8-bit, one channel, not empty, and
// blockSize odd and at least 3; cv::Exception otherwise.
std::vector<std::vector<cv::Point>> FindBoxContours(const cv::Mat& gray, int blockSize);

// FindBoxContours of one image, each block size found once: once the box
// size has settled, its refinements and the searches for boxes of that size
// ask for the same block size again.
class BoxContours {
 public:
  explicit BoxContours(const cv::Mat& gray) : gray_(gray) {}
  const cv::Mat& gray() const { return gray_; }
  const std::vector<std::vector<cv::Point>>& At(int blockSize);

 private:
  cv::Mat gray_;
  std::map<int, std::vector<std::vector<cv::Point>>> found_;
};

// Whether the outline encloses at least seven tenths of its bounding
// rectangle (the bound truncated to an integer, compared as a real number).
bool FillsSevenTenths(const std::vector<cv::Point>& contour, const cv::Rect& bounds);

// The family of like boxes among candidates (bounding rectangles): seeds in
// order of area, largest first, each gathering the later candidates of
// similar area, width and height; the first group of 50, or of 15 and more
// than half the candidates, gives the rounded mean width and height. Seeds
// past position n / 2 - 1 are not tried. 0 and the size, or -1 with width
// and height untouched.
int FindBoxFamily(const std::vector<cv::Rect>& candidates, int& width, int& height);

// The box size at one threshold block size: outlines 11..100 wide, 6..50
// high, filling seven tenths of their bounds, at least 20 of them, then
// FindBoxFamily. 0 and the size, or -1 (width and height untouched, also for
// an image that is not 8-bit one-channel or an even block size below 3).
int MeasureBoxSizeAt(const cv::Mat& gray, int blockSize, int& width, int& height);
int MeasureBoxSizeAt(BoxContours& contours, int blockSize, int& width, int& height);

// One measurement at a block size, as MeasureBoxSizeAt does it.
using BoxSizeMeasure = std::function<int(const cv::Mat& gray, int blockSize, int& width, int& height)>;

// The search of EstimateBoxSize with its measurement given: from a block
// size of about a quarter of rows + cols, halving, the first block size
// whose measurement holds through two refinements at one and a half times
// the box's width + height.
int EstimateBoxSizeWith(const cv::Mat& gray, const BoxSizeMeasure& measure, int& width, int& height);

// The box width and height of gray (8-bit, one channel; not changed). 0 and
// the size, or -1 with width and height untouched.
int EstimateBoxSize(const cv::Mat& gray, int& width, int& height);
int EstimateBoxSize(BoxContours& contours, int& width, int& height);
