// Pencil and pen work. Fills are jittered polygons laid on with a grainy,
// slightly hatched grey (pencil never covers evenly); ticks and writing are
// anti-aliased strokes.
#include "vezezevora/tests/cardgen/student_marks.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace cardgen {
namespace {

constexpr double kMarkPi = 3.14159265358979323846;

// A ragged outline around box, grown by grow units: points along each side
// pushed in or out at random.
std::vector<cv::Point2d> RaggedOutline(const CardRect& box, double grow, double jitter, SeededRandom& random) {
  const double x0 = box.x - grow, y0 = box.y - grow, x1 = box.Right() + grow, y1 = box.Bottom() + grow;
  const cv::Point2d corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::vector<cv::Point2d> outline;
  for (int side = 0; side < 4; ++side) {
    const cv::Point2d a = corners[side], b = corners[(side + 1) % 4];
    const cv::Point2d along = b - a;
    const double length = std::hypot(along.x, along.y);
    const cv::Point2d outward(along.y / length, -along.x / length);
    const int steps = 4;
    for (int i = 0; i < steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const double push = random.Uniform(-jitter, jitter * 0.6);
      outline.push_back(a + along * t + outward * push);
    }
  }
  return outline;
}

// Mask (8-bit coverage) of a polygon in card units, with its top-left pixel.
cv::Mat PolygonMask(const CardPainter& painter, const std::vector<cv::Point2d>& outline, cv::Point* topLeft) {
  constexpr int kShift = 4;
  cv::Point2d low(1e18, 1e18), high(-1e18, -1e18);
  std::vector<cv::Point2d> pixels;
  for (const cv::Point2d& p : outline) {
    pixels.push_back(painter.ToPixel(p.x, p.y));
    low = cv::Point2d(std::min(low.x, pixels.back().x), std::min(low.y, pixels.back().y));
    high = cv::Point2d(std::max(high.x, pixels.back().x), std::max(high.y, pixels.back().y));
  }
  *topLeft = cv::Point(static_cast<int>(std::floor(low.x)) - 2, static_cast<int>(std::floor(low.y)) - 2);
  cv::Mat mask(static_cast<int>(std::ceil(high.y)) - topLeft->y + 3, static_cast<int>(std::ceil(high.x)) - topLeft->x + 3,
               CV_8UC1, cv::Scalar(0));
  std::vector<cv::Point> fixed;
  for (const cv::Point2d& p : pixels)
    fixed.emplace_back(static_cast<int>(std::lround((p.x - topLeft->x) * (1 << kShift))),
                       static_cast<int>(std::lround((p.y - topLeft->y) * (1 << kShift))));
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{fixed}, cv::Scalar(255), cv::LINE_AA, kShift);
  return mask;
}

// Grey of pencil over an area: base grey with grain and faint hatching
// running along a random direction; keyed by pixel position, not draw order.
cv::Mat PencilLevels(cv::Size size, cv::Point topLeft, float grey, double pixelsPerMm, SeededRandom& random) {
  const uint64_t grainKey = random.NextBits();
  const double angle = random.Uniform(0.3, 1.2);
  const double period = 0.45 * pixelsPerMm;
  const double c = std::cos(angle), s = std::sin(angle);
  cv::Mat levels(size, CV_32FC1);
  for (int y = 0; y < size.height; ++y) {
    float* row = levels.ptr<float>(y);
    for (int x = 0; x < size.width; ++x) {
      const int px = topLeft.x + x, py = topLeft.y + y;
      const uint64_t bits = MixBits(grainKey, static_cast<uint64_t>(px), static_cast<uint64_t>(py));
      const double grain = static_cast<double>(bits & 0xFFFF) / 65535.0 - 0.5;
      const bool gap = ((bits >> 16) & 0xFF) < 14;  // paper showing through
      const double hatch = std::sin(2 * kMarkPi * (px * c + py * s) / std::max(period, 1.5));
      double level = grey + 22 * grain + 7 * hatch + (gap ? 45 : 0);
      row[x] = static_cast<float>(std::clamp(level, 0.0, 255.0));
    }
  }
  return levels;
}

void LayPencil(CardPainter& painter, const std::vector<cv::Point2d>& outline, float grey, SeededRandom& random) {
  cv::Point topLeft;
  const cv::Mat mask = PolygonMask(painter, outline, &topLeft);
  const cv::Mat levels = PencilLevels(mask.size(), topLeft, grey, painter.PixelsPerMm(), random);
  painter.Composite(mask, topLeft, levels, CardPainter::Blend::kDarken);
}


// One letter of joined-up writing, in coordinates relative to the baseline
// (y up is negative), appended to the word's stroke; x moves past it.
void AddLetter(std::vector<cv::Point2d>& stroke, double& x, double h, SeededRandom& random) {
  const int kind = random.Int(0, 5);
  const double w = h * random.Uniform(0.6, 1.0);
  const int steps = 14;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    double px = x + t * w, py = 0;
    switch (kind) {
      case 0:  // n, m: one or two arches
        py = -h * std::fabs(std::sin(kMarkPi * t * (w > 0.8 * h ? 2 : 1)));
        break;
      case 1:  // o, a: a closed round body left from the top
        px = x + w / 2 + w / 2 * std::cos(kMarkPi / 2 + 2 * kMarkPi * t);
        py = -h / 2 - h / 2 * std::sin(kMarkPi / 2 + 2 * kMarkPi * t);
        break;
      case 2:  // e: a small loop
        px = x + w * t + 0.3 * w * std::sin(2 * kMarkPi * t);
        py = -h * 0.6 * std::sin(kMarkPi * t);
        break;
      case 3:  // l, h, b: a tall loop
        px = x + w * t - 0.25 * w * std::sin(2 * kMarkPi * t);
        py = -h * 1.8 * std::sin(kMarkPi * t);
        break;
      case 4:  // g, y: a body and a descender
        px = x + w * t + 0.2 * w * std::sin(2 * kMarkPi * t);
        py = t < 0.5 ? -h * std::sin(2 * kMarkPi * t) : h * 0.8 * std::sin(2 * kMarkPi * (t - 0.5));
        break;
      default:  // u, i: a dip between two upstrokes
        py = -h * (0.5 + 0.5 * std::cos(2 * kMarkPi * t));
        break;
    }
    stroke.emplace_back(px, py);
  }
  x += w * random.Uniform(1.0, 1.2);
}
}  // namespace

void DrawPencilFill(CardPainter& painter, const CardRect& box, float grey, SeededRandom& random) {
  const double jitter = std::min(box.width, box.height) * 0.1;
  LayPencil(painter, RaggedOutline(box, 0.3, jitter, random), grey, random);
}

void DrawPartialFill(CardPainter& painter, const CardRect& box, double share, float grey, SeededRandom& random) {
  DrawPencilFill(painter, CardRect{box.x, box.y, box.width * share, box.height}, grey, random);
}

void DrawPencilTick(CardPainter& painter, const CardRect& box, float grey, SeededRandom& random) {
  const double w = box.width, h = box.height;
  auto jit = [&](double amount) { return random.Uniform(-amount, amount); };
  const std::vector<cv::Point2d> stroke = {
      {box.x + 0.12 * w + jit(1), box.y + 0.45 * h + jit(1)},
      {box.x + 0.38 * w + jit(1), box.y + 1.05 * h + jit(0.8)},
      {box.x + 0.62 * w + jit(1), box.y + 0.2 * h + jit(1)},
      {box.x + 1.02 * w + jit(1), box.y - 0.45 * h + jit(1)},
  };
  painter.DrawStroke(stroke, 0.45, grey, CardPainter::Blend::kDarken);
}

void DrawErasedFill(CardPainter& painter, const CardRect& box, float grey, SeededRandom& random) {
  const double jitter = std::min(box.width, box.height) * 0.15;
  LayPencil(painter, RaggedOutline(box, 0.8, jitter, random), grey, random);
}

void DrawHandwriting(CardPainter& painter, const WritingLine& line, SeededRandom& random) {
  const double end = line.x + line.width * random.Uniform(0.5, 1.0);
  const double xHeight = line.letterHeight * 0.55;
  const double slant = random.Uniform(0.1, 0.35);
  const float ink = static_cast<float>(random.Uniform(40, 75));
  double cursor = line.x;
  while (cursor + 3 * xHeight < end) {
    std::vector<cv::Point2d> stroke;
    const int letters = random.Int(2, 8);
    double x = cursor;
    for (int i = 0; i < letters && x + xHeight < end; ++i) AddLetter(stroke, x, xHeight, random);
    // Slant and a slowly wandering baseline, as a hand writes.
    const double wander = random.Uniform(-0.04, 0.04);
    for (cv::Point2d& p : stroke) p = cv::Point2d(p.x - p.y * slant, line.baseline + p.y + (p.x - cursor) * wander);
    painter.DrawStroke(stroke, 0.35, ink, CardPainter::Blend::kDarken);
    cursor = x + random.Uniform(0.8, 1.6) * xHeight;
  }
}

}  // namespace cardgen
