// A display for the library's tests: records what the library would have
// shown, in place of windows, and answers every key wait at once with 'q'.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/common/inspection_display.h"

namespace marksight_test {

class RecordingDisplay : public InspectionDisplay {
 public:
  void Show(const std::string& window, const cv::Mat& image) override {
    windows.push_back(window);
    images.push_back(image.clone());
  }
  int WaitKey() override {
    ++keyWaits;
    return 'q';
  }
  void CloseAll() override { ++closes; }

  std::vector<std::string> windows;
  std::vector<cv::Mat> images;  // copies, as shown
  int keyWaits = 0;
  int closes = 0;
};

}  // namespace marksight_test
