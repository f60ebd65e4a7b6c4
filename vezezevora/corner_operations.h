// The operations that work with the corner marks alone: find them, report
// them as JSON, and draw given points onto the card for a person to check.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// 0 with the four marks (top-left, top-right, bottom-right, bottom-left) in
// points, or -1 with points emptied when they were not found; 1000 with
// points left as they were when the image could not be loaded; -1 / -2 for
// a standard / other exception.
int FindCardCorners(const char* image, std::vector<cv::Point2f>& points);

// "{ \"points\": [{\"x\":..., \"y\":...},...] }" with "%f" numbers.
std::string CornerPointsJson(const std::vector<cv::Point2f>& points);

// Loads the image (an address is fetched into download subfolder 15186)
// and shows the points on it; nothing is drawn for an empty list or an
// image that cannot be loaded. Always 0.
int ShowCardCorners(const char* image, const std::vector<cv::Point2f>& points);

// Draws a line from the first point to the origin and the closed polygon of
// the points into image (black, 1 pixel), turns a landscape image to
// portrait, scales it to 800 rows and shows it in the window "Image",
// waiting for a key. Always 0.
int ShowCornerPolygon(const std::vector<cv::Point2f>& points, cv::Mat& image);
