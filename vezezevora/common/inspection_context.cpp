// Filling the working images of an inspection record, and showing them.
#include "vezezevora/common/inspection_context.h"

#include "vezezevora/common/inspection_display.h"

void InspectionContext::FillFrom(const cv::Mat& examined) {
  overlayImage = examined.clone();
  canvasImage = cv::Mat::zeros(examined.size(), examined.type());
  sourceImage = examined;
}

void InspectionContext::ShowAndWait(const std::string& window, const cv::Mat& image) const {
  if (!display) return;
  ShowInspectionImage(window, image);
  WaitInspectionKey();
}
