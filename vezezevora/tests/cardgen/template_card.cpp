// Blank template cards: geometry in whole pixels, drawn without smoothing so
// that a clean card's thresholded ink is exactly the printed rectangles.
#include "vezezevora/tests/cardgen/template_card.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "vezezevora/tests/cardgen/scan_effects.h"
#include "vezezevora/tests/cardgen/seeded_random.h"

namespace cardgen {
namespace {

// Page greys on a float canvas: light paper and dark ink with nothing drawn in between, so any
// threshold between the two recovers exactly the filled rectangles of a clean card.
constexpr float kPaper = 235;
constexpr float kInk = 25;

// Every length of the request at the chosen scale, and where the parts go.
struct TemplateGeometry {
  // Scaled pixel lengths: L is the line width of the frame, band lines and segments, and mark is
  // the corner mark's side; the remaining fields are absolute image positions set by MakeGeometry.
  int L = 0, mark = 0, markGap = 0, margin = 0;
  int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
  int topBoxY = 0, topBoxHeight = 0;
  int barY = 0, barHeight = 0;
  int bottomBoxY = 0, bottomBoxHeight = 0;
  int lowerBandLineY = 0;
  std::vector<int> topRows, bottomRows;  // from their box's top
  cv::Size image;
  std::array<cv::Point, 4> markCorners;  // top-left, top-right, bottom-left, bottom-right
};

// Rounds half away from zero, so a line width of 3 at scale 1.5 becomes 5 pixels, not 4.
int Scaled(double scale, int value) { return static_cast<int>(std::lround(value * scale)); }

// Stacks the parts top to bottom: margin, mark, gap, frame top line, top box, upper band line,
// bandGap, bars, bandGap, lower band line, bottom box, bottom line. With the defaults at scale 1,
// L is 3, the mark 20 and the frame starts at 44, so the bars start at y 278, the bottom box at
// 305, the frame is 524 high and the image is 648 by 612.
TemplateGeometry MakeGeometry(const TemplateCardRequest& r) {
  TemplateGeometry g;
  g.L = Scaled(r.scale, r.lineWidth);
  // An even side puts the mark's centre on a pixel, also after erosion.
  g.mark = 2 * Scaled(r.scale / 2, r.markSide);
  g.markGap = Scaled(r.scale, r.markGap);
  g.margin = Scaled(r.scale, r.paperMargin);
  g.frameWidth = Scaled(r.scale, r.frameWidth);
  g.topBoxHeight = Scaled(r.scale, r.topBoxHeight);
  g.bottomBoxHeight = Scaled(r.scale, r.bottomBoxHeight);
  g.barHeight = Scaled(r.scale, r.barHeight);
  const int bandGap = Scaled(r.scale, r.bandGap);
  for (int y : r.topRows) g.topRows.push_back(Scaled(r.scale, y));
  for (int y : r.bottomRows) g.bottomRows.push_back(Scaled(r.scale, y));
  g.frameX = g.frameY = g.margin + g.mark + g.markGap;
  g.topBoxY = g.frameY + g.L;
  // The added L is the upper band line, which lies directly below the top box.
  g.barY = g.topBoxY + g.topBoxHeight + g.L + bandGap;
  g.lowerBandLineY = g.barY + g.barHeight + bandGap;
  g.bottomBoxY = g.lowerBandLineY + g.L;
  g.frameHeight = g.bottomBoxY + g.bottomBoxHeight + g.L - g.frameY;
  // The image repeats margin, mark and gap past the frame's right and bottom edges, so the far
  // marks sit as far outside the frame as the near ones.
  const int outside = g.margin + g.mark + g.markGap;
  g.image = cv::Size(2 * outside + g.frameWidth, 2 * outside + g.frameHeight);
  const int farX = g.frameX + g.frameWidth + g.markGap;
  const int farY = g.frameY + g.frameHeight + g.markGap;
  g.markCorners = {cv::Point(g.margin, g.margin), cv::Point(farX, g.margin), cv::Point(g.margin, farY),
                   cv::Point(farX, farY)};
  return g;
}

// Rows stay inside the box shrunk by a line width, and keep blank rows
// between them and the frame and each other that a blurred edge cannot fill.
bool RowsFit(const std::vector<int>& rows, int boxHeight, int L) {
  // A row covers rows[k] to rows[k] + L, so with L 3 in a 260-high box it may start from 5 to 252.
  // Each row must start at least L + 3 below the one before, which also refuses rows out of
  // ascending order; an empty list fits.
  for (size_t k = 0; k < rows.size(); ++k) {
    if (rows[k] < L + 2 || rows[k] + L > boxHeight - L - 2) return false;
    if (k > 0 && rows[k] < rows[k - 1] + L + 3) return false;
  }
  return true;
}

// Returns the first problem found, or an empty string when the request can be drawn; the geometry
// is built before this check, so it may hold numbers from out-of-range values.
std::string CheckRequest(const TemplateCardRequest& r, const TemplateGeometry& g) {
  // Each range is a negated test, so a NaN, which fails every comparison, is refused too.
  if (!(r.scale >= 0.5 && r.scale <= 4)) return "scale must lie in 0.5 .. 4";
  if (r.rotate != 0 && r.rotate != 90 && r.rotate != 180 && r.rotate != 270) return "rotate must be 0, 90, 180 or 270";
  if (!(r.blurSigma >= 0 && r.blurSigma <= 1)) return "blur must lie in 0 .. 1";
  if (!(r.noiseSigma >= 0 && r.noiseSigma <= 10)) return "noise must lie in 0 .. 10";
  if (!(r.lighting >= 0 && r.lighting <= 0.15)) return "lighting must lie in 0 .. 0.15";
  // Segment columns need more than one ink pixel to be seen.
  if (g.L < 2) return "the line width must be at least 2 pixels";
  // A mark must outlive the learner's erosion with more than a line width.
  if (g.mark - static_cast<int>(g.L * 1.7) + 1 <= g.L) return "corner marks too small for the line width";
  if (g.frameWidth < 100 * g.L / 3 || g.frameWidth > 4000) return "frame width out of range";
  if (g.topBoxHeight < 6 * g.L || g.bottomBoxHeight < 6 * g.L) return "boxes too low";
  if (g.barHeight < 3 * g.L) return "bars thinner than three line widths";
  if (g.image.height > 6000) return "card too tall";
  if (!RowsFit(g.topRows, g.topBoxHeight, g.L)) return "top rows leave the top box or overlap";
  if (!RowsFit(g.bottomRows, g.bottomBoxHeight, g.L)) return "bottom rows leave the bottom box or overlap";
  return {};
}

// Bar extents (x, width) left to right, inside the band, edge to edge wide
// enough that the bar rows are frame-like.
std::vector<std::pair<int, int>> BarExtents(const TemplateCardRequest& r, const TemplateGeometry& g) {
  // Bars keep edge pixels clear of each frame side and gap pixels apart. With the defaults the
  // usable width is 542: long and short become 327 and 185, equal 256 each, and three 160 each,
  // leaving two pixels spare at the right.
  const int edge = Scaled(r.scale, 6);
  const int gap = Scaled(r.scale, 30);
  const int usable = g.frameWidth - 2 * g.L - 2 * edge;
  std::vector<int> widths;
  switch (r.bars) {
    case TemplateBars::kLongShort: {
      const int total = usable - gap;
      widths = {total * 64 / 100, total - total * 64 / 100};
      break;
    }
    case TemplateBars::kEqual: widths = {(usable - gap) / 2, (usable - gap) / 2}; break;
    case TemplateBars::kOne: widths = {usable}; break;
    case TemplateBars::kThree: widths = std::vector<int>(3, (usable - 2 * gap) / 3); break;
  }
  std::vector<std::pair<int, int>> extents;
  int x = g.frameX + g.L + edge;
  for (int w : widths) {
    extents.push_back({x, w});
    x += w + gap;
  }
  return extents;
}

// The segments of one writing row, left to right, in image pixels: two to
// four of seeded lengths, spread over the box's inner width.
std::vector<cv::Rect> RowSegments(const TemplateCardRequest& r, const TemplateGeometry& g, int y, const char* tag,
                                  int index) {
  // Each row draws from its own stream keyed by seed, tag and row index, so its segments depend
  // neither on other rows nor on the other box.
  SeededRandom random(r.seed, tag, index);
  const int count = random.Int(2, 4);
  std::vector<int> weights;
  for (int k = 0; k < count; ++k) weights.push_back(random.Int(3, 6));
  int weightSum = 0;
  for (int w : weights) weightSum += w;
  const int pad = Scaled(r.scale, 8);
  const int gap = Scaled(r.scale, 12);
  // Segments start L + pad inside the frame's inner left edge and end the same distance from its
  // inner right edge.
  const int left = g.frameX + 2 * g.L + pad;
  const int span = g.frameWidth - 4 * g.L - 2 * pad - (count - 1) * gap;
  std::vector<cv::Rect> segments;
  int x = left;
  for (int k = 0; k < count; ++k) {
    // Every segment but the last takes its weighted share of span, rounded down; the last runs to
    // the row's right end and absorbs the rounding. With span 508 and weights 3, 4, 5 the lengths
    // are 127, 169 and 212.
    const int length = k + 1 < count ? span * weights[k] / weightSum : left + span + (count - 1) * gap - x;
    segments.push_back({x, y, length, g.L});
    x += length + gap;
  }
  return segments;
}

std::vector<std::vector<cv::Rect>> BoxRows(const TemplateCardRequest& r, const TemplateGeometry& g,
                                           const std::vector<int>& rows, int boxY, const char* tag) {
  std::vector<std::vector<cv::Rect>> lines;
  for (size_t k = 0; k < rows.size(); ++k) {
    lines.push_back(RowSegments(r, g, boxY + rows[k], tag, static_cast<int>(k)));
  }
  return lines;
}

// LINE_8 draws no anti-aliasing, so each pixel of the rectangle gets exactly kInk and no pixel
// outside it changes.
void Fill(cv::Mat& page, const cv::Rect& r) { cv::rectangle(page, r, cv::Scalar(kInk), cv::FILLED, cv::LINE_8); }

// Every fill uses the same ink value, so their order does not change the page; marks are filled
// from their top-left corners.
cv::Mat DrawPage(const TemplateGeometry& g, const std::vector<std::pair<int, int>>& bars,
                 const std::vector<std::vector<cv::Rect>>& allRows) {
  cv::Mat page(g.image, CV_32FC1, cv::Scalar(kPaper));
  const int x0 = g.frameX, y0 = g.frameY, w = g.frameWidth, h = g.frameHeight, L = g.L;
  Fill(page, {x0, y0, w, L});
  Fill(page, {x0, y0 + h - L, w, L});
  Fill(page, {x0, y0, L, h});
  Fill(page, {x0 + w - L, y0, L, h});
  Fill(page, {x0, g.topBoxY + g.topBoxHeight, w, L});
  Fill(page, {x0, g.lowerBandLineY, w, L});
  for (const auto& [x, width] : bars) Fill(page, {x, g.barY, width, g.barHeight});
  for (const std::vector<cv::Rect>& row : allRows) {
    for (const cv::Rect& segment : row) Fill(page, segment);
  }
  for (const cv::Point& corner : g.markCorners) Fill(page, {corner.x, corner.y, g.mark, g.mark});
  return page;
}

std::vector<std::vector<cv::Rect>> Rebased(std::vector<std::vector<cv::Rect>> lines, cv::Point origin) {
  for (auto& line : lines) {
    for (cv::Rect& segment : line) segment -= origin;
  }
  return lines;
}

// The spacing template learning reports: the difference at index pick among
// the sorted differences of the rows' first segments, or half the single
// row's distance from the box top.
int Span(const std::vector<int>& rows, bool median) {
  if (rows.empty()) return 0;
  if (rows.size() == 1) return rows[0] / 2;
  std::vector<int> differences;
  for (size_t k = 1; k < rows.size(); ++k) differences.push_back(rows[k] - rows[k - 1]);
  std::sort(differences.begin(), differences.end());
  return median ? differences[differences.size() / 2] : differences.front();
}

// Positions are relative to the top-left mark's centre. With defaults at scale 1 that centre is
// (26, 26), both boxes and the bar start at x 21 with width 554, and the anchor spans 596 by 560.
TemplateCardTruth MakeTruth(const TemplateGeometry& g,
                            const std::vector<std::vector<cv::Rect>>& top,
                            const std::vector<std::vector<cv::Rect>>& bottom) {
  TemplateCardTruth t;
  const int half = g.mark / 2;
  const cv::Point first = g.markCorners[0] + cv::Point(half, half);
  const cv::Point right = g.markCorners[1] + cv::Point(half, half);
  const cv::Point below = g.markCorners[2] + cv::Point(half, half);
  const int insideX = g.frameX + g.L - first.x;
  const int insideWidth = g.frameWidth - 2 * g.L;
  t.firstMarkCentre = first;
  t.toplines = Rebased(top, first);
  t.btlines = Rebased(bottom, first);
  t.topbox = {insideX, g.topBoxY - first.y, insideWidth, g.topBoxHeight};
  t.btbox = {insideX, g.bottomBoxY - first.y, insideWidth, g.bottomBoxHeight};
  t.verbar = {insideX, g.barY - first.y, insideWidth, g.barHeight};
  t.anchor = {0, 0, right.x - first.x, below.y - first.y};
  t.lwidth = g.L;
  // The top box reports the median row distance, the bottom box the smallest.
  t.toprspan = Span(g.topRows, true);
  t.btrspan = Span(g.bottomRows, false);
  return t;
}

// CheckRequest has already limited rotate to quarter turns, so anything not 90 or 180 here is 270.
cv::Mat Turned(const cv::Mat& grey, int rotate) {
  if (rotate == 0) return grey;
  cv::Mat turned;
  const int code = rotate == 90 ? cv::ROTATE_90_CLOCKWISE
                   : rotate == 180 ? cv::ROTATE_180
                                   : cv::ROTATE_90_COUNTERCLOCKWISE;
  cv::rotate(grey, turned, code);
  return turned;
}

}  // namespace

// Lighting, blur and noise act on the upright page before it is quantized and turned, so each
// turned card is a pixel permutation of the upright one. Lighting and noise take request.seed, so
// the same request gives the same bytes. The truth always describes the upright card.
std::optional<TemplateCard> GenerateTemplateCard(const TemplateCardRequest& request, std::string* error) {
  const TemplateGeometry g = MakeGeometry(request);
  const std::string problem = CheckRequest(request, g);
  if (!problem.empty()) {
    if (error) *error = problem;
    return std::nullopt;
  }
  const auto top = BoxRows(request, g, g.topRows, g.topBoxY, "template-top-row");
  const auto bottom = BoxRows(request, g, g.bottomRows, g.bottomBoxY, "template-bottom-row");
  // Top and bottom rows stay apart for the truth and are joined only for drawing.
  std::vector<std::vector<cv::Rect>> allRows = top;
  allRows.insert(allRows.end(), bottom.begin(), bottom.end());
  cv::Mat page = DrawPage(g, BarExtents(request, g), allRows);
  ApplyUnevenLighting(page, request.lighting, request.seed);
  ApplyBlur(page, request.blurSigma);
  ApplyNoise(page, request.noiseSigma, request.seed);
  TemplateCard card;
  card.image = Turned(Quantize(page), request.rotate);
  card.truth = MakeTruth(g, top, bottom);
  return card;
}

}  // namespace cardgen
