// Version mark search: bands of the card, bar-like blobs per band, and the
// grouping and width tests that turn a row of bars into a version text.
#include "vezezevora/layout/version_mark.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/inspection_display.h"
#include "vezezevora/common/local_means.h"

namespace {

// A row candidate taken from one bar: its vertical centre in band coordinates and its height,
// which also serves as the distance within which other bars join its row.
struct RowSeed {
  int centreY;  // band coordinates
  int height;
};

// Only these texts end ReadVersionMark after the first pass; any other text, such as "4" or empty,
// makes it scan again without the morphology.
bool IsKnownVersion(const std::string& text) {
  return text == "1" || text == "2" || text == "2.1" || text == "3" || text == "5";
}

void ShowStage(bool show, const char* window, const cv::Mat& image) {
  if (show) ShowInspectionImage(window, image);
}

void ApplyBarMorphology(cv::Mat& m, bool show) {
  const cv::Point anchor(-1, -1);
  const cv::Scalar border = cv::morphologyDefaultBorderValue();
  cv::Mat wide = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 3));
  cv::Mat tall = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 7));
  // Close with the wide kernel to join broken bars, then open with the tall
  // one to drop thin lines and text.
  cv::dilate(m, m, wide, anchor, 1, cv::BORDER_CONSTANT, border);
  ShowStage(show, "matD0", m);
  cv::erode(m, m, wide, anchor, 1, cv::BORDER_CONSTANT, border);
  ShowStage(show, "matE0", m);
  // The opening removes any blob into which the 5 x 7 rectangle does not fit, so strokes under
  // seven rows tall disappear before the contour search.
  cv::erode(m, m, tall, anchor, 1, cv::BORDER_CONSTANT, border);
  ShowStage(show, "matE", m);
  cv::dilate(m, m, tall, anchor, 1, cv::BORDER_CONSTANT, border);
  ShowStage(show, "matD", m);
}

// A bar joins when its centre lies within seed.height of the seed's centre. With centre 40 and
// height 20, a bar at y 25 and height 20 (centre 35) joins. The seed's own bar always joins, so
// the group is never empty, which PassesRowChecks relies on.
std::vector<cv::Rect> GroupOfSeed(const std::vector<cv::Rect>& rects, const RowSeed& seed) {
  std::vector<cv::Rect> group;
  for (const cv::Rect& r : rects) {
    if (std::abs(seed.centreY - r.height / 2 - r.y) <= seed.height) group.push_back(r);
  }
  return group;
}

// The checks of a row of several bars; false rejects the seed. A bar wider
// than seven eighths of the card replaces the group.
bool PassesRowChecks(std::vector<cv::Rect>& group, int cardWidth) {
  auto widest = std::max_element(group.begin(), group.end(),
                                 [](const cv::Rect& a, const cv::Rect& b) { return a.width < b.width; });
  // With a card 680 wide the limit is 595: a single 600-wide bar stands for the whole row.
  if (int64_t{widest->width} > (int64_t{7} * cardWidth) / 8) {
    group = {*widest};
    return true;
  }
  // front() is still the first bar in contour order here, not the leftmost, since the sort comes
  // later.
  if (group.front().width < 100) return false;
  int lowest = group.front().height;
  int highest = group.front().height;
  for (const cv::Rect& r : group) {
    lowest = std::min(lowest, r.height);
    highest = std::max(highest, r.height);
  }
  // The shortest bar must be at least two fifths of the tallest: with the tallest 30 tall, an
  // 11-tall bar rejects the row.
  if (lowest < (2 * highest) / 5) return false;
  std::sort(group.begin(), group.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.x < b.x; });
  for (size_t k = 1; k < group.size(); ++k) {
    // Space from one bar's right edge to the next bar's left edge; overlapping bars give a
    // negative gap and fail.
    int gap = group[k].x - (group[k - 1].x + group[k - 1].width);
    if (gap < 11 || gap > 49) return false;
  }
  return true;
}

// The group is taken by value, so the caller's order is kept.
std::vector<int> WidthsByCentre(std::vector<cv::Rect> group) {
  std::sort(group.begin(), group.end(), [](const cv::Rect& a, const cv::Rect& b) {
    return a.x + a.width / 2 < b.x + b.width / 2;
  });
  std::vector<int> widths;
  for (const cv::Rect& r : group) widths.push_back(r.width);
  return widths;
}

// For two widths with the wider 100: 20 fails (under 25), 40 passes (at most 50), 60 fails (under
// 80), 85 passes. Three widths must each differ from their neighbour by at most a quarter of the
// larger. Other counts pass unchecked.
bool PassesWidthTest(const std::vector<int>& w) {
  if (w.size() == 2) {
    int lo = std::min(w[0], w[1]);
    int hi = std::max(w[0], w[1]);
    if (lo < hi / 4) return false;
    if (lo <= hi / 2) return true;
    return int64_t{lo} >= (int64_t{4} * hi) / 5;
  }
  if (w.size() == 3) {
    if (std::abs(w[0] - w[1]) > std::max(w[0], w[1]) / 4) return false;
    if (std::abs(w[1] - w[2]) > std::max(w[1], w[2]) / 4) return false;
  }
  return true;
}

int64_t SumOfWidths(const std::vector<cv::Rect>& group) {
  int64_t sum = 0;
  for (const cv::Rect& r : group) sum += r.width;
  return sum;
}

// Turns an accepted row into the version text, flipping the card when it
// lies upside down.
std::string FinishRow(RecognitionContext& context, cv::Mat& image, const cv::Mat& band,
                      const std::vector<int>& widths, unsigned char& flip, int32_t& rowY) {
  // The text is the bar count. A row below the middle of the card means upside down, unless two
  // bars of clearly different widths decide by which side the narrow one lies on.
  std::string text = std::to_string(widths.size());
  bool upsideDown = rowY > image.rows / 2;
  if (widths.size() == 2) {
    if (widths[0] < widths[1] / 2) {
      upsideDown = true;
      text = "2.1";
    } else if (widths[1] < widths[0] / 2) {
      upsideDown = false;
      text = "2.1";
    }
  }
  if (context.displayFlag) {
    std::printf("sresult%s\n", text.c_str());
    std::fflush(stdout);
    ShowInspectionImage("matVersion", band);
    WaitInspectionKey();
  }
  if (upsideDown) {
    // Flip code -1 mirrors both axes, a half turn; rowY 600 on 800 rows becomes 200.
    cv::flip(image, image, -1);
    rowY = image.rows - rowY;
  }
  flip = upsideDown ? 1 : 0;
  return text;
}

}  // namespace

int FindMarkRects(const cv::Mat& band, std::vector<cv::Rect>& rects, bool morphology, bool show) {
  // An empty band appends nothing.
  if (band.empty()) return 0;
  ShowStage(show, "matSrc", band);
  cv::Mat m = LocalMeans(band, 51).Binarize(10);
  ShowStage(show, "matT", m);
  if (morphology) ApplyBarMorphology(m, show);

  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(m, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  cv::Mat filled = cv::Mat::zeros(m.size(), CV_8UC1);
  cv::Mat outlined = cv::Mat::zeros(m.size(), CV_8UC1);
  for (size_t k = 0; k < contours.size(); ++k) {
    cv::Rect r = cv::boundingRect(contours[k]);
    // Bars are 10 to 50 rows tall, at least 30 wide, and end at least 8 rows above the band's
    // bottom: in a 100-row band a blob ending at row 92 is kept, one ending at 93 is not.
    bool barLike = r.height >= 10 && r.width >= 30 && r.height <= 50 && m.rows - (r.y + r.height) >= 8;
    if (!barLike) continue;
    rects.push_back(r);
    if (show) {
      cv::drawContours(filled, contours, static_cast<int>(k), cv::Scalar(255), cv::FILLED);
      cv::rectangle(outlined, r, cv::Scalar(255), 1);
    }
  }
  if (show) {
    ShowInspectionImage("matCont", filled);
    ShowInspectionImage("matRect", outlined);
    WaitInspectionKey();
  }
  return 0;
}

std::string ScanVersionBands(RecognitionContext& context, cv::Mat& image, std::string& version,
                             unsigned char& flip, int32_t& rowY, int32_t& rowHeight, bool morphology) {
  version.clear();
  const int rows = image.rows;
  const int cols = image.cols;
  const cv::Rect whole(0, 0, cols, rows);
  for (int i = 1; i <= 13; ++i) {
    // Band i starts at i sixteenths of the height and is an eighth tall, so each overlaps the next
    // by half. On 680 x 800: x 6, width 668, height 100, and band 13 spans rows 650 to 750.
    cv::Rect band(cols / 100, (rows / 16) * i, cols - 2 * (cols / 100), rows / 8);
    band &= whole;
    if (band.empty()) continue;
    cv::Mat bandImage = image(band);
    std::vector<cv::Rect> rects;
    FindMarkRects(bandImage, rects, morphology, false);
    if (rects.empty()) continue;

    std::vector<RowSeed> seeds;
    for (const cv::Rect& r : rects) {
      // r is in band coordinates and band.y in card coordinates; the test
      // has always mixed the two, and bands from the second on pass it.
      if (r.y < band.y + 5 && r.y + r.height < band.y + band.height - 5) {
        seeds.push_back({r.y + r.height / 2, r.height});
      }
    }
    for (const RowSeed& seed : seeds) {
      std::vector<cv::Rect> group = GroupOfSeed(rects, seed);
      // A group of one bar skips the row checks.
      if (group.size() >= 2 && !PassesRowChecks(group, cols)) continue;
      // Together the bars must span three quarters of the card width: 510 of 680.
      if (SumOfWidths(group) < (int64_t{3} * cols) / 4) continue;
      std::vector<int> widths = WidthsByCentre(group);
      if (!PassesWidthTest(widths)) continue;
      rowY = band.y + seed.centreY;
      rowHeight = seed.height;
      // rowY and rowHeight are already written here; more than five bars only stop this band's
      // seeds, and later bands are still scanned.
      if (group.size() > 5) break;
      // The band is cloned before FinishRow may flip image, since bandImage shares its pixels.
      version = FinishRow(context, image, bandImage.clone(), widths, flip, rowY);
      return version;
    }
  }
  return version;
}

std::string ReadVersionMark(RecognitionContext& context, cv::Mat& image, std::string& version,
                            unsigned char& flip, int32_t& rowY, int32_t& rowHeight) {
  std::string text = ScanVersionBands(context, image, version, flip, rowY, rowHeight, true);
  // The second pass sees image as the first left it, half-turned if that pass read an unknown
  // count on an upside-down row.
  if (!IsKnownVersion(text)) text = ScanVersionBands(context, image, version, flip, rowY, rowHeight, false);
  version = text;
  return text;
}
