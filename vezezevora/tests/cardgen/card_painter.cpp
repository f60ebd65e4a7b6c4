// Flat-page drawing. Rectangles are composited with their exact area share
// of every pixel (separable in x and y), which keeps the centre of a drawn
// mark where the card says it is; glyphs and strokes use OpenCV's
// anti-aliased drawing on an 8-bit mask that is then laid onto the page.
#include "vezezevora/tests/cardgen/card_painter.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace cardgen {
namespace {

// Share of pixel i's extent [i - 0.5, i + 0.5] inside [low, high].
double Overlap(int i, double low, double high) {
  // Pixel i's centre sits at coordinate i, so it covers [i - 0.5, i + 0.5]; the share is the
  // length of that span left after clipping to [low, high], 0 when they miss. Example: pixel 3 and
  // [3.2, 5.0] give a = 3.2, b = 3.5, share 0.3.
  const double a = std::max(low, i - 0.5);
  const double b = std::min(high, i + 0.5);
  return b > a ? b - a : 0.0;
}

int FontFor(bool bold) { return bold ? cv::FONT_HERSHEY_DUPLEX : cv::FONT_HERSHEY_SIMPLEX; }

// Renders text sharp and large (simplex font, strokes a tenth of the cap
// height after shrinking) and returns its ink bounds; the rendering is kept
// in *canvas when asked.
cv::Rect InkBox(const std::string& text, double scale, cv::Mat* canvas) {
  int base = 0;
  // At the fixed scale of 4 this is lround(10.4) = 10 pixels. The image is padded by the thickness
  // on every side so no stroke is clipped.
  const int thickness = static_cast<int>(std::lround(scale * 2.6));
  const cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &base);
  cv::Mat image(size.height + base + 2 * thickness, size.width + 2 * thickness, CV_8UC1, cv::Scalar(0));
  cv::putText(image, text, cv::Point(thickness, thickness + size.height), cv::FONT_HERSHEY_SIMPLEX, scale,
              cv::Scalar(255), thickness, cv::LINE_AA);
  std::vector<cv::Point> ink;
  // Only pixels above half ink count, so the faint anti-aliased fringe does not widen the bounds;
  // text with no ink yields an empty rectangle.
  cv::findNonZero(image > 127, ink);
  if (canvas) *canvas = image;
  return ink.empty() ? cv::Rect() : cv::boundingRect(ink);
}

}  // namespace

CardPainter::CardPainter(const CardLayout& layout, int dpi, double printScale) {
  // The page is a float image filled with the paper level; rectangles and masks later blend into
  // it.
  pixelsPerMm_ = dpi / 25.4;
  const int width = static_cast<int>(std::lround(layout.paperWidthMm * pixelsPerMm_));
  const int height = static_cast<int>(std::lround(layout.paperHeightMm * pixelsPerMm_));
  page_ = cv::Mat(height, width, CV_32FC1, cv::Scalar(kPaperLevel));
  pixelsPerUnit_ = layout.unitMm * printScale * pixelsPerMm_;
  const double centreX = layout.paperWidthMm / 2;
  const double centreY = layout.paperHeightMm / 2;
  // printScale shrinks or grows the print about the paper centre, so the mark origin moves toward
  // or away from the centre. The -0.5 maps a paper edge onto the outer edge of pixel 0 rather than
  // onto its centre.
  offsetX_ = (centreX + (layout.originXmm - centreX) * printScale) * pixelsPerMm_ - 0.5;
  offsetY_ = (centreY + (layout.originYmm - centreY) * printScale) * pixelsPerMm_ - 0.5;
}

// Integer results are pixel centres, the convention Overlap and CoveringPixels rely on.
cv::Point2d CardPainter::ToPixel(double x, double y) const {
  return {offsetX_ + x * pixelsPerUnit_, offsetY_ + y * pixelsPerUnit_};
}

// The same mapping as ToPixel, as a homogeneous 3 x 3 matrix.
cv::Matx33d CardPainter::UnitsToPage() const {
  return cv::Matx33d(pixelsPerUnit_, 0, offsetX_, 0, pixelsPerUnit_, offsetY_, 0, 0, 1);
}

cv::Rect CoveringPixels(const CardPainter& painter, const CardRect& rect, int margin) {
  const cv::Point2d a = painter.ToPixel(rect.x, rect.y);
  const cv::Point2d b = painter.ToPixel(rect.Right(), rect.Bottom());
  // The first pixel whose span reaches a is floor(a + 0.5) and the last reaching b is ceil(b -
  // 0.5). Example: a.x = 10.2 gives pixel 10, b.x = 20.5 gives pixel 20. The margin widens this,
  // and the result is clipped to the page, so it can be empty.
  const int x0 = static_cast<int>(std::floor(a.x + 0.5)) - margin;
  const int y0 = static_cast<int>(std::floor(a.y + 0.5)) - margin;
  const int x1 = static_cast<int>(std::ceil(b.x - 0.5)) + margin;
  const int y1 = static_cast<int>(std::ceil(b.y - 0.5)) + margin;
  const cv::Rect whole(0, 0, painter.Page().cols, painter.Page().rows);
  return cv::Rect(cv::Point(x0, y0), cv::Point(x1 + 1, y1 + 1)) & whole;
}

void CardPainter::FillRects(const std::vector<CardRect>& rects, float level) {
  if (rects.empty()) return;
  // The union of all rects bounds one coverage buffer for the whole call.
  CardRect bounds = rects.front();
  for (const CardRect& r : rects) {
    const double right = std::max(bounds.Right(), r.Right());
    const double bottom = std::max(bounds.Bottom(), r.Bottom());
    bounds.x = std::min(bounds.x, r.x);
    bounds.y = std::min(bounds.y, r.y);
    bounds.width = right - bounds.x;
    bounds.height = bottom - bounds.y;
  }
  const cv::Rect roi = CoveringPixels(*this, bounds, 1);
  if (roi.empty()) return;
  cv::Mat coverage(roi.size(), CV_32FC1, cv::Scalar(0));
  std::vector<double> across(roi.width);
  for (const CardRect& r : rects) {
    const cv::Point2d a = ToPixel(r.x, r.y);
    const cv::Point2d b = ToPixel(r.Right(), r.Bottom());
    for (int i = 0; i < roi.width; ++i) across[i] = Overlap(roi.x + i, a.x, b.x);
    for (int j = 0; j < roi.height; ++j) {
      const double down = Overlap(roi.y + j, a.y, b.y);
      if (down == 0) continue;
      float* row = coverage.ptr<float>(j);
      // Coverage is the product of the x and y shares and adds up across rects, so rects that only
      // abut, such as a frame's sides, fill shared pixels fully.
      for (int i = 0; i < roi.width; ++i) row[i] += static_cast<float>(down * across[i]);
    }
  }
  cv::Mat area = page_(roi);
  for (int j = 0; j < roi.height; ++j) {
    const float* c = coverage.ptr<float>(j);
    float* p = area.ptr<float>(j);
    for (int i = 0; i < roi.width; ++i) {
      // Clamping at 1 keeps overlapping rects from pushing a pixel past the ink level.
      const float share = std::min(c[i], 1.0f);
      p[i] = p[i] * (1 - share) + level * share;
    }
  }
}

void CardPainter::DrawFrame(const PrintedFrame& frame, float level) {
  const CardRect& o = frame.outer;
  const double t = frame.line;
  // The side bars run only between the top and bottom bars, so corner pixels are not covered
  // twice.
  FillRects({{o.x, o.y, o.width, t},
             {o.x, o.Bottom() - t, o.width, t},
             {o.x, o.y + t, t, o.height - 2 * t},
             {o.Right() - t, o.y + t, t, o.height - 2 * t}},
            level);
}

void CardPainter::DrawBracketBox(const CardRect& box, double serifLength, const std::string& label,
                                 const std::string& reference, const CardRect& glyphBox, float level) {
  constexpr double kStroke = 2.0;
  constexpr double kSerif = 1.2;
  const double x = box.x, y = box.y, w = box.width, h = box.height;
  // Each serif starts at the inner edge of its vertical stroke, so stroke plus serif spans
  // serifLength from the box edge.
  const double reach = serifLength - kStroke;
  FillRects({{x, y, kStroke, h},
             {x + kStroke, y, reach, kSerif},
             {x + kStroke, y + h - kSerif, reach, kSerif},
             {x + w - kStroke, y, kStroke, h},
             {x + w - serifLength, y, reach, kSerif},
             {x + w - serifLength, y + h - kSerif, reach, kSerif}},
            level);
  // The label is scaled by the reference text's ink, not its own, so labels sharing a reference
  // come out at one size.
  if (!label.empty()) DrawFittedText(label, reference, glyphBox, level);
}

void CardPainter::DrawRingMark(double cx, double cy, double m, float level) {
  // The mark is 7 modules wide: a ring one module thick whose outside is 3.5 modules from the
  // centre, a one-module gap, then a solid core 3 modules square. The ring's side bars run between
  // its top and bottom bars.
  const double outer = 3.5 * m;
  const double inner = 2.5 * m;
  const double core = 1.5 * m;
  FillRects({{cx - outer, cy - outer, 2 * outer, m},
             {cx - outer, cy + inner, 2 * outer, m},
             {cx - outer, cy - inner, m, 2 * inner},
             {cx + inner, cy - inner, m, 2 * inner},
             {cx - core, cy - core, 2 * core, 2 * core}},
            level);
}

void CardPainter::Composite(const cv::Mat& mask, cv::Point topLeft, float level, Blend blend) {
  // A constant level image lets both overloads share one blending loop.
  cv::Mat levels(mask.size(), CV_32FC1, cv::Scalar(level));
  Composite(mask, topLeft, levels, blend);
}

void CardPainter::Composite(const cv::Mat& mask, cv::Point topLeft, const cv::Mat& levels, Blend blend) {
  const cv::Rect placed(topLeft, mask.size());
  const cv::Rect roi = placed & cv::Rect(0, 0, page_.cols, page_.rows);
  if (roi.empty()) return;
  // The part of the mask left after clipping to the page, in mask coordinates.
  const cv::Rect inMask(roi.tl() - topLeft, roi.size());
  for (int j = 0; j < roi.height; ++j) {
    const uchar* m = mask.ptr<uchar>(inMask.y + j) + inMask.x;
    const float* l = levels.ptr<float>(inMask.y + j) + inMask.x;
    float* p = page_.ptr<float>(roi.y + j) + roi.x;
    for (int i = 0; i < roi.width; ++i) {
      if (m[i] == 0) continue;
      const float share = m[i] / 255.0f;
      // kDarken takes the darker of page and layer, so a stroke never lightens ink already
      // printed; otherwise the layer replaces the page in proportion to the mask.
      const float layer = blend == Blend::kDarken ? std::min(p[i], l[i]) : l[i];
      p[i] = p[i] * (1 - share) + layer * share;
    }
  }
}

void CardPainter::DrawText(const std::string& text, double x, double baseline, double height, bool bold,
                           float level) {
  const int font = FontFor(bold);
  const double heightPx = height * pixelsPerUnit_;
  int base = 0;
  // The scale makes the cap height of "H" equal the requested height. Example: 10 units at 0.28 mm
  // per unit and 300 dpi is about 33 pixels, giving a plain stroke of lround(3.3) = 3.
  const double unitHeight = cv::getTextSize("H", font, 1.0, 1, &base).height;
  const double scale = heightPx / unitHeight;
  const int thickness = std::max(1, static_cast<int>(std::lround(heightPx * (bold ? 0.14 : 0.1))));
  const cv::Size size = cv::getTextSize(text, font, scale, thickness, &base);
  const int pad = thickness + 2;
  cv::Mat mask(size.height + base + 2 * pad, size.width + 2 * pad, CV_8UC1, cv::Scalar(0));
  cv::putText(mask, text, cv::Point(pad, pad + size.height), font, scale, cv::Scalar(255), thickness, cv::LINE_AA);
  const cv::Point2d origin = ToPixel(x, baseline);
  // The baseline lies pad + size.height below the mask top. The origin is rounded, so text lands
  // on whole pixels, unlike area-weighted rects.
  const cv::Point topLeft(static_cast<int>(std::lround(origin.x)) - pad,
                          static_cast<int>(std::lround(origin.y)) - pad - size.height);
  Composite(mask, topLeft, level);
}

void CardPainter::DrawTextCentred(const std::string& text, const CardRect& box, double height, bool bold,
                                  float level) {
  const int font = FontFor(bold);
  const double heightPx = height * pixelsPerUnit_;
  int base = 0;
  const double unitHeight = cv::getTextSize("H", font, 1.0, 1, &base).height;
  const double scale = heightPx / unitHeight;
  const int thickness = std::max(1, static_cast<int>(std::lround(heightPx * (bold ? 0.14 : 0.1))));
  const cv::Size size = cv::getTextSize(text, font, scale, thickness, &base);
  // Width is measured with the same font, scale and thickness DrawText will use, then converted
  // back to card units.
  const double widthUnits = size.width / pixelsPerUnit_;
  // The baseline sits half a cap height below the box centre, which centres the capitals
  // vertically.
  DrawText(text, box.CentreX() - widthUnits / 2, box.CentreY() + height / 2, height, bold, level);
}

void CardPainter::DrawFittedText(const std::string& text, const std::string& reference, const CardRect& target,
                                 float level) {
  constexpr double kLarge = 4.0;  // scale of the sharp rendering that is shrunk onto the page
  cv::Mat glyphs;
  const cv::Rect textInk = InkBox(text, kLarge, &glyphs);
  const cv::Rect referenceInk = reference == text ? textInk : InkBox(reference, kLarge, nullptr);
  if (textInk.empty() || referenceInk.empty()) return;
  // The factors make the reference's ink fill the target; the text's own ink is shrunk by the same
  // factors, so it can come out smaller than the target.
  const double sx = target.width * pixelsPerUnit_ / referenceInk.width;
  const double sy = target.height * pixelsPerUnit_ / referenceInk.height;
  const cv::Size size(std::max(1, static_cast<int>(std::lround(textInk.width * sx))),
                      std::max(1, static_cast<int>(std::lround(textInk.height * sy))));
  cv::Mat mask;
  // INTER_AREA averages the sharp large rendering, giving grey edges of the right coverage.
  cv::resize(glyphs(textInk), mask, size, 0, 0, cv::INTER_AREA);
  const cv::Point2d centre = ToPixel(target.CentreX(), target.CentreY());
  // Pixel centres are integers, so subtracting (size - 1) / 2 puts the middle of the mask on the
  // target centre; for a width of 5 the middle pixel is topLeft + 2.
  const cv::Point topLeft(static_cast<int>(std::lround(centre.x - (size.width - 1) / 2.0)),
                          static_cast<int>(std::lround(centre.y - (size.height - 1) / 2.0)));
  Composite(mask, topLeft, level);
}

void CardPainter::DrawStroke(const std::vector<cv::Point2d>& points, double thicknessMm, float level, Blend blend) {
  // Points are in card units, and a single point draws nothing.
  if (points.size() < 2) return;
  constexpr int kShift = 4;
  const int thickness = std::max(1, static_cast<int>(std::lround(thicknessMm * pixelsPerMm_)));
  std::vector<cv::Point2d> pixels;
  cv::Point2d low(1e18, 1e18), high(-1e18, -1e18);
  for (const cv::Point2d& p : points) {
    pixels.push_back(ToPixel(p.x, p.y));
    low = cv::Point2d(std::min(low.x, pixels.back().x), std::min(low.y, pixels.back().y));
    high = cv::Point2d(std::max(high.x, pixels.back().x), std::max(high.y, pixels.back().y));
  }
  // The mask spans the points' pixel bounds plus the stroke thickness and a little slack on every
  // side.
  const int pad = thickness + 3;
  const cv::Point topLeft(static_cast<int>(std::floor(low.x)) - pad, static_cast<int>(std::floor(low.y)) - pad);
  cv::Mat mask(static_cast<int>(std::ceil(high.y - topLeft.y)) + pad + 1,
               static_cast<int>(std::ceil(high.x - topLeft.x)) + pad + 1, CV_8UC1, cv::Scalar(0));
  std::vector<cv::Point> fixed;
  for (const cv::Point2d& p : pixels)
    fixed.emplace_back(static_cast<int>(std::lround((p.x - topLeft.x) * (1 << kShift))),
                       static_cast<int>(std::lround((p.y - topLeft.y) * (1 << kShift))));
  cv::polylines(mask, fixed, false, cv::Scalar(255), thickness, cv::LINE_AA, kShift);
  Composite(mask, topLeft, level, blend);
}

}  // namespace cardgen
