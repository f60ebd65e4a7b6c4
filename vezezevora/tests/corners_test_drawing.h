// Small synthetic drawings for the corner, layout and binarisation tests:
// corner marks (dark ring, light ring, dark centre in 1:1:3:1:1), bars of a
// version mark, and a bare card with marks at known centres.
#pragma once

#include <array>
#include <vector>

#include <opencv2/core.hpp>

namespace testdraw {

// A mark of 7 x 7 modules centred at centre (pixels, sub-pixel allowed),
// drawn exactly by filled squares.
void DrawCornerMark(cv::Mat& image, cv::Point2f centre, float module, int ink = 0, int paper = 255);

// A white card of the given size with four marks whose centres lie inset
// pixels from each side; the centres come back top-left, top-right,
// bottom-right, bottom-left.
cv::Mat MarkedCard(int width, int height, float inset, float module, std::array<cv::Point2f, 4>* centres);

// Bars of one version row on a white 680 x 800 card: each entry is
// (x, width); all bars share top y and height.
cv::Mat VersionCard(const std::vector<std::pair<int, int>>& bars, int top, int height = 20);

// The card turned by a quarter turn clockwise k times (k in 0..3).
cv::Mat Turned(const cv::Mat& image, int quarterTurnsClockwise);

// The position of point p (pixels of an image of size size) after Turned.
cv::Point2f TurnedPoint(cv::Point2f p, cv::Size size, int quarterTurnsClockwise);

}  // namespace testdraw
