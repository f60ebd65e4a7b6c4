// The built-in sheet layouts and the resize to the working card size.
#include "vezezevora/layout/sheet_layout.h"

#include <opencv2/imgproc.hpp>

namespace {

// Origins go row after row, left to right within a row: three columns by four rows give the 680 x
// 800 layout's twelve blocks, four by four the 640 x 945 layout's sixteen.
void AppendGrid(SheetLayout& layout, std::initializer_list<int> columns, std::initializer_list<int> rows) {
  for (int y : rows) {
    for (int x : columns) layout.blockOrigins.emplace_back(x, y);
  }
}

}  // namespace

int InitSheetLayout680x800(SheetLayout& layout) {
  layout.width = 680;
  layout.height = 800;
  layout.blockRect = cv::Rect(39, 25, 212, 110);
  layout.boxSize = cv::Size(21, 8);
  AppendGrid(layout, {21, 234, 450}, {318, 427, 538, 648});
  layout.optionCount = 4;
  layout.questionCount = 5;
  layout.answerCodeRect = cv::Rect(290, 43, 450, 250);
  return 0;
}

int InitSheetLayout640x945(SheetLayout& layout) {
  layout.width = 640;
  layout.height = 945;
  layout.blockRect = cv::Rect(39, 25, 153, 130);
  layout.boxSize = cv::Size(21, 8);
  AppendGrid(layout, {15, 168, 321, 474}, {375, 505, 635, 765});
  layout.optionCount = 4;
  layout.questionCount = 5;
  layout.answerCodeRect = cv::Rect(290, 43, 420, 250);
  // Only this layout sets a corner window; the 680 x 800 one keeps the empty default rectangle.
  layout.cornerWindowRect = cv::Rect(0, 10, 110, 110);
  return 0;
}

cv::Mat ResizeCardTo680x800(const cv::Mat& image) {
  SheetLayout layout;
  InitSheetLayout680x800(layout);
  // The card is made at the layout size first so cv::resize takes its target size from it, and an
  // empty input returns it all zero.
  cv::Mat card(layout.height, layout.width, CV_8UC1, cv::Scalar(0));
  if (image.empty()) return card;
  CV_Assert(image.type() == CV_8UC1);
  cv::resize(image, card, card.size(), 0, 0, cv::INTER_AREA);
  return card;
}
