// The two card geometries the library knows by heart: the size a straightened
// card is resized to, its grid of answer blocks and a few fixed rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

struct SheetLayout {
  int32_t width = 0;
  int32_t height = 0;
  // Its width and height are the size of one answer block; x and y are kept
  // only because the record has always carried them.
  cv::Rect blockRect;
  cv::Size boxSize;
  // Top-left corners of the answer blocks, in reading order.
  std::vector<cv::Point> blockOrigins;
  int32_t optionCount = 0;
  int32_t questionCount = 0;
  // The answer code's region; it may reach past the image and is clipped.
  cv::Rect answerCodeRect;
  cv::Rect cornerWindowRect;
};

// Fill an empty record (as default-constructed) with one of the geometries;
// both return 0.
int InitSheetLayout680x800(SheetLayout& layout);
int InitSheetLayout640x945(SheetLayout& layout);

// A new 680 x 800 8-bit one-channel image: image resized by area
// interpolation. An empty image gives an all-zero card; an image that is not
// 8-bit one channel raises cv::Exception.
cv::Mat ResizeCardTo680x800(const cv::Mat& image);
