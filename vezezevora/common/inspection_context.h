// The working images that the box readers carry through their steps, and the
// switch that would let them show what they found. No creator in the library
// turns the switch on, so the record never changes a result.
#pragma once

#include <string>

#include <opencv2/core.hpp>

struct InspectionContext {
  // A copy of the examined image; box outlines go on it when displayed.
  cv::Mat overlayImage;
  // All zero, the examined image's size; blobs are painted on it.
  cv::Mat canvasImage;
  // The examined grey image.
  cv::Mat sourceImage;
  // The readers set this themselves; it starts off so that a reader that
  // forgets cannot open windows by accident.
  bool display = false;

  // Fills the three images from the examined image: a copy, an all-zero
  // canvas of its size and type, and the image itself.
  void FillFrom(const cv::Mat& examined);
  // With the switch on, shows image through the inspection display and
  // waits for a key; with it off, does nothing.
  void ShowAndWait(const std::string& window, const cv::Mat& image) const;
};
