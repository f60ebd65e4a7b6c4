// Synthetic test drawings; see the header.
#include "vezezevora/tests/corners_test_drawing.h"

#include <opencv2/imgproc.hpp>

namespace testdraw {

namespace {

// A filled square of side modules x module centred at centre. Pixel (x, y)
// covers [x, x+1), so a centre of 100.0 falls on the border of pixels 99
// and 100, and one of 100.5 on the middle of pixel 100.
void FillSquare(cv::Mat& image, cv::Point2f centre, float side, int value) {
  int x0 = cvRound(centre.x - side / 2);
  int y0 = cvRound(centre.y - side / 2);
  int x1 = cvRound(centre.x + side / 2);
  int y1 = cvRound(centre.y + side / 2);
  cv::rectangle(image, cv::Rect(x0, y0, x1 - x0, y1 - y0), cv::Scalar::all(value), cv::FILLED);
}

}  // namespace

void DrawCornerMark(cv::Mat& image, cv::Point2f centre, float module, int ink, int paper) {
  FillSquare(image, centre, 7 * module, ink);
  FillSquare(image, centre, 5 * module, paper);
  FillSquare(image, centre, 3 * module, ink);
}

cv::Mat MarkedCard(int width, int height, float inset, float module, std::array<cv::Point2f, 4>* centres) {
  cv::Mat card(height, width, CV_8UC1, cv::Scalar(255));
  std::array<cv::Point2f, 4> at = {cv::Point2f(inset, inset), cv::Point2f(width - inset, inset),
                                   cv::Point2f(width - inset, height - inset), cv::Point2f(inset, height - inset)};
  for (const cv::Point2f& c : at) DrawCornerMark(card, c, module);
  if (centres) *centres = at;
  return card;
}

cv::Mat VersionCard(const std::vector<std::pair<int, int>>& bars, int top, int height) {
  cv::Mat card(800, 680, CV_8UC1, cv::Scalar(255));
  for (const auto& [x, width] : bars) {
    cv::rectangle(card, cv::Rect(x, top, width, height), cv::Scalar(0), cv::FILLED);
  }
  return card;
}

cv::Mat Turned(const cv::Mat& image, int quarterTurnsClockwise) {
  cv::Mat out;
  switch (quarterTurnsClockwise % 4) {
    case 1: cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE); break;
    case 2: cv::rotate(image, out, cv::ROTATE_180); break;
    case 3: cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    default: out = image.clone(); break;
  }
  return out;
}

cv::Point2f TurnedPoint(cv::Point2f p, cv::Size size, int quarterTurnsClockwise) {
  // Continuous coordinates: the image spans [0, w) x [0, h).
  const float w = static_cast<float>(size.width);
  const float h = static_cast<float>(size.height);
  switch (quarterTurnsClockwise % 4) {
    case 1: return {h - p.y, p.x};
    case 2: return {w - p.x, h - p.y};
    case 3: return {p.y, w - p.x};
    default: return p;
  }
}

}  // namespace testdraw
