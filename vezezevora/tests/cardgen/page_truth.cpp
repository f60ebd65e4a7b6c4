// Disc geometry and the page-unit view of the printed boxes. A disc is
// 4.5 mm across, its centre 5.9 mm outside the card's top or bottom edge
// (off every straightened card) and 21 mm in from a corner mark along that
// edge: the corner search thresholds against the mean of a square about a
// tenth of the page's shorter side wide, and a disc any nearer to a mark
// than half of that darkens the mean around the mark and moves its hole's
// outline. That holds down to a print scale of 0.8.
#include "vezezevora/tests/cardgen/page_truth.h"

#include <algorithm>
#include <cmath>

#include "vezezevora/tests/cardgen/card_painter.h"
#include "vezezevora/tests/cardgen/card_printer.h"

namespace cardgen {
namespace {

constexpr double kDiscDiameterMm = 4.5;
constexpr double kDiscOutsideMm = 5.9;
constexpr double kDiscAlongMm = 21;
constexpr int kSubsamples = 4;

// Share of pixel (x, y) inside the circle, from kSubsamples squared samples.
double DiscCoverage(int x, int y, cv::Point2d centre, double radius) {
  int inside = 0;
  for (int j = 0; j < kSubsamples; ++j)
    for (int i = 0; i < kSubsamples; ++i) {
      const double dx = x - 0.5 + (i + 0.5) / kSubsamples - centre.x;
      const double dy = y - 0.5 + (j + 0.5) / kSubsamples - centre.y;
      inside += dx * dx + dy * dy <= radius * radius;
    }
  return static_cast<double>(inside) / (kSubsamples * kSubsamples);
}

void FillDisc(CardPainter& painter, cv::Point2d centreUnits, double diameterUnits) {
  const cv::Point2d centre = painter.ToPixel(centreUnits.x, centreUnits.y);
  const double radius = diameterUnits / 2 * painter.PixelsPerUnit();
  const cv::Point topLeft(static_cast<int>(std::floor(centre.x - radius)) - 1,
                          static_cast<int>(std::floor(centre.y - radius)) - 1);
  const int side = static_cast<int>(std::ceil(2 * radius)) + 3;
  cv::Mat mask(side, side, CV_8UC1);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      mask.at<uchar>(y, x) =
          static_cast<uchar>(std::lround(255 * DiscCoverage(topLeft.x + x, topLeft.y + y, centre, radius)));
  painter.Composite(mask, topLeft, kInkLevel);
}

}  // namespace

bool PageTruth::operator==(const PageTruth& o) const {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (pageToImage(r, c) != o.pageToImage(r, c)) return false;
  return widthMm == o.widthMm && heightMm == o.heightMm && dpi == o.dpi && widthPixels == o.widthPixels &&
         heightPixels == o.heightPixels && discsPrinted == o.discsPrinted && discs == o.discs && boxes == o.boxes;
}

std::array<cv::Point2d, 4> PeerDiscCentres(const CardLayout& layout) {
  const double along = kDiscAlongMm / layout.unitMm, out = kDiscOutsideMm / layout.unitMm;
  const std::array<cv::Point2d, 4> marks = CornerMarkCentres(layout);
  const cv::Point2d outwards[4] = {{along, -out}, {-along, -out}, {-along, out}, {along, out}};
  std::array<cv::Point2d, 4> centres;
  for (int i = 0; i < 4; ++i) centres[i] = marks[i] + outwards[i];
  return centres;
}

double PeerDiscDiameterUnits(const CardLayout& layout) { return kDiscDiameterMm / layout.unitMm; }

void PrintPeerDiscs(CardPainter& painter, const CardLayout& layout) {
  for (const cv::Point2d& centre : PeerDiscCentres(layout)) FillDisc(painter, centre, PeerDiscDiameterUnits(layout));
}

std::vector<PrintedBox> PrintedBoxes(const CardLayout& layout) {
  std::vector<PrintedBox> boxes;
  if (layout.codeFrame)
    for (int column = 0; column < 9; ++column)
      for (int digit = 0; digit < 10; ++digit) boxes.push_back({"code", column, digit, layout.codeBoxes[column][digit]});
  for (const OptionStrip& strip : layout.strips)
    for (int k = 0; k < 4; ++k) {
      const std::pair<int, int> box(strip.question, k + 1);
      if (std::find(layout.unprintedBoxes.begin(), layout.unprintedBoxes.end(), box) == layout.unprintedBoxes.end())
        boxes.push_back({"answer", strip.question, k + 1, strip.options[k]});
    }
  if (layout.sevenOfFive)
    for (int blank = 0; blank < 5; ++blank)
      for (int k = 0; k < 7; ++k) boxes.push_back({"seven_of_five", blank + 1, k + 1, layout.sevenOfFive->options[blank][k]});
  return boxes;
}

cv::Point2d CardPointToMm(const CardPainter& painter, cv::Point2d point) {
  const cv::Point2d pixel = painter.ToPixel(point.x, point.y);
  return {(pixel.x + 0.5) / painter.PixelsPerMm(), (pixel.y + 0.5) / painter.PixelsPerMm()};
}

CardRect CardRectToMm(const CardPainter& painter, const CardRect& rect) {
  const cv::Point2d a = CardPointToMm(painter, {rect.x, rect.y});
  const cv::Point2d b = CardPointToMm(painter, {rect.Right(), rect.Bottom()});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace cardgen
