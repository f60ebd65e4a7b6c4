// Draws a card onto a flat page image (one float grey value per pixel, the
// paper as printed, before any scanning): rectangles with their exact area
// coverage, so printed marks keep their true centres at any resolution, and
// anti-aliased text and strokes through OpenCV's drawing.
//
// Pixel coordinates put the centre of the top-left pixel at (0, 0); pixel i
// covers [i - 0.5, i + 0.5].
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/tests/cardgen/card_layout.h"

namespace cardgen {

constexpr float kPaperLevel = 246;
constexpr float kInkLevel = 28;

class CardPainter {
 public:
  // A page of the layout's paper size at dpi; the content is printed at
  // printScale about the page centre.
  CardPainter(const CardLayout& layout, int dpi, double printScale);

  cv::Mat& Page() { return page_; }
  const cv::Mat& Page() const { return page_; }
  double PixelsPerUnit() const { return pixelsPerUnit_; }
  double PixelsPerMm() const { return pixelsPerMm_; }
  cv::Point2d ToPixel(double x, double y) const;
  // Card units to page pixels, as a 3 x 3 matrix.
  cv::Matx33d UnitsToPage() const;

  // Disjoint rectangles in card units, filled as one shape.
  void FillRects(const std::vector<CardRect>& rects, float level);
  // A frame's outline, as four disjoint pieces.
  void DrawFrame(const PrintedFrame& frame, float level);
  // A box printed as "[label]": brackets whose top and bottom strokes stop
  // short of the middle, and the label fitted into glyphBox (card units) as
  // the reference text would be (see DrawFittedText).
  void DrawBracketBox(const CardRect& box, double serifLength, const std::string& label, const std::string& reference,
                      const CardRect& glyphBox, float level);
  void DrawRingMark(double centreX, double centreY, double moduleUnits, float level);

  // Text with its left end at x and its baseline at baseline (card units).
  void DrawText(const std::string& text, double x, double baseline, double height, bool bold, float level);
  void DrawTextCentred(const std::string& text, const CardRect& box, double height, bool bold, float level);
  // Glyphs stretched so that the reference text's ink would fill target
  // exactly; text is centred in target with the same stretch, so the digits
  // of one column share one ink box.
  void DrawFittedText(const std::string& text, const std::string& reference, const CardRect& target, float level);

  // How a layer meets what is below it: printing covers blank paper; pencil
  // and pen only darken, so print stays as dark under them.
  enum class Blend { kCover, kDarken };

  // An anti-aliased coverage mask (8-bit, 255 = covered) laid onto the page
  // at topLeft (pixels) with one level or a level per pixel (float image of
  // the mask's size).
  void Composite(const cv::Mat& mask, cv::Point topLeft, float level, Blend blend = Blend::kCover);
  void Composite(const cv::Mat& mask, cv::Point topLeft, const cv::Mat& levels, Blend blend = Blend::kCover);

  // Stroked polyline in card units, thickness in millimetres.
  void DrawStroke(const std::vector<cv::Point2d>& points, double thicknessMm, float level, Blend blend = Blend::kCover);

 private:
  cv::Mat page_;
  double pixelsPerMm_;
  double pixelsPerUnit_;
  double offsetX_;
  double offsetY_;
};

// Pixel rectangle covering the given card rectangle (with a margin of whole
// pixels), clipped to the page.
cv::Rect CoveringPixels(const CardPainter& painter, const CardRect& rect, int margin);

}  // namespace cardgen
