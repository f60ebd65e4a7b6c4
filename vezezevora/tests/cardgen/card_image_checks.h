// Measurements on generated images for tests, independent
// of the library under test: where a mark's ink is centred, how dark a box
// is, where card units land in the image.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace cardgen::checks {

// Centre of the ink in a square window of the given side around near: each
// pixel weighs by how much darker it is than the window's paper (its 90th
// percentile), which is linear in ink coverage and so unbiased by
// anti-aliasing.
cv::Point2d InkCentre(const cv::Mat& image, cv::Point2d near, double side);

// Runs of dark and light along a line through centre (horizontal when
// horizontal, else vertical), out to half a side each way, thresholded half
// way between the window's ink and paper; the lengths from the first dark
// run to the last.
std::vector<int> DarkLightRuns(const cv::Mat& image, cv::Point2d centre, double side, bool horizontal);

// A card rectangle's place in the output image: its four corners mapped.
std::vector<cv::Point2d> ImageQuad(const CardTruth& truth, const CardRect& rect);
// Pixels inside a card rectangle (shrunk by inset card units on each side).
cv::Mat RectMask(const CardTruth& truth, const CardRect& rect, double inset);
// Mean grey of the image inside a card rectangle.
double MeanInside(const cv::Mat& image, const CardTruth& truth, const CardRect& rect, double inset);

}  // namespace cardgen::checks
