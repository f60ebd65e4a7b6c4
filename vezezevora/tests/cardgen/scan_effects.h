// The scan of a printed page: where the page lands in the image (quarter
// turn, skew, perspective) and what the scanner does to its grey values
// (uneven lighting, blur, streaks, noise, 1-bit output). Images are float
// grey until Quantize.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

namespace cardgen {

constexpr float kScannerLidLevel = 250;

struct ScanGeometry {
  cv::Matx33d pageToImage = cv::Matx33d::eye();
  cv::Size imageSize;
  int quarterTurns = 0;       // clockwise
  bool onlyQuarterTurn = true;  // exact pixel permutation, no resampling
};

// rotateDegrees is 0, 90, 180 or 270 (clockwise); perspective pulls each page
// corner inwards by a seeded share (at most perspective) of the page size.
ScanGeometry MakeScanGeometry(cv::Size page, int rotateDegrees, double skewDegrees, double perspective, uint64_t seed);
cv::Mat PlacePageInImage(const cv::Mat& page, const ScanGeometry& geometry);
cv::Point2d MapPoint(const cv::Matx33d& transform, cv::Point2d point);

// Darkens towards one side and one spot: the darkest place keeps exactly
// 1 - strength of its grey, the brightest all of it.
void ApplyUnevenLighting(cv::Mat& image, double strength, uint64_t seed);
void ApplyBlur(cv::Mat& image, double sigma);
// Full-height lines along image columns, darker or lighter than their place.
void ApplyStreaks(cv::Mat& image, int count, uint64_t seed);
void ApplyNoise(cv::Mat& image, double sigma, uint64_t seed);
cv::Mat Quantize(const cv::Mat& image);
// Error diffusion to 0 and 255.
cv::Mat DitherToOneBit(const cv::Mat& grey);

}  // namespace cardgen
