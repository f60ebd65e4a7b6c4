// Box contrast: blob acceptance, the blob's level, the surround with the box
// blanked out, and the choice of the background level from it.
#include "vezezevora/boxes/box_contrast.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_blob.h"

namespace {

using Histogram = std::array<int64_t, 256>;

// Each pixel of region is counted by its 8-bit value. Region must already lie inside image, and
// image must be one 8-bit channel, because rows are read through ptr<uint8_t> without checks; the
// callers clip first.
Histogram HistogramOf(const cv::Mat& image, const cv::Rect& region) {
  Histogram counts{};
  for (int y = region.y; y < region.y + region.height; ++y) {
    const uint8_t* row = image.ptr<uint8_t>(y);
    for (int x = region.x; x < region.x + region.width; ++x) ++counts[row[x]];
  }
  return counts;
}

// The trimmed level of the values from `first` up: the histogram stands for
// the sorted list, so positions lo .. hi - 1 are summed level by level.
int TrimmedLevelOf(const Histogram& counts, int first) {
  // The values from first up stand for a sorted list of n entries, and the middle part from lo to
  // hi is kept. For n = 10, lo = 2 and hi = 8, so sorted positions 2 to 7 (m = 6) are averaged.
  int64_t n = 0;
  for (int v = first; v < 256; ++v) n += counts[v];
  const int64_t lo = n / 5;
  const int64_t hi = (4 * n) / 5;
  const int64_t m = hi - lo;
  if (m < 1) return 0;
  int64_t sum = 0;
  int64_t position = 0;
  for (int v = first; v < 256; ++v) {
    const int64_t end = position + counts[v];
    // This is the overlap of this level's positions [position, end) with [lo, hi). With 4 pixels
    // at 50 and 6 at 100 (lo 2, hi 8), level 50 gives 2 pixels and level 100 gives 4, so sum = 500
    // and (3 + 500) / 6 = 83.
    const int64_t taken = std::min(end, hi) - std::max(position, lo);
    if (taken > 0) sum += taken * v;
    position = end;
  }
  return static_cast<int>((m / 2 + sum) / m);
}

// An empty clip gives 0, which DecideBoxMeasure reads as no level. With first = 1 the zeros, which
// the surround uses for blanked or too-dark pixels, are left out.
int RegionLevel(const cv::Mat& image, const cv::Rect& region, int first) {
  const cv::Rect r = ClipToImage(region.x, region.y, region.width, region.height, image.size());
  if (r.empty()) return 0;
  return TrimmedLevelOf(HistogramOf(image, r), first);
}

// The mark must match gray in size because blob bounds found in mark are used directly as gray
// coordinates.
bool ValidPair(const cv::Mat& gray, const cv::Mat& mark) {
  return !gray.empty() && gray.type() == CV_8UC1 && mark.type() == CV_8UC1 && gray.size() == mark.size();
}

// The blob must be box-sized and centred in the box.
bool AcceptsBlob(const LargestBlob& blob, const cv::Rect& b) {
  // For a 20x10 box (area 200) the blob area must exceed 66 and its bounding area 80. Its sides
  // must exceed 10 and 5, and its bounding centre must fall inside the box.
  const int64_t boxArea = int64_t{b.width} * b.height;
  const cv::Rect& r = blob.bounds;
  const int64_t cx = int64_t{r.x} + r.width / 2;
  const int64_t cy = int64_t{r.y} + r.height / 2;
  return blob.area > boxArea / 3 && int64_t{r.width} * r.height > (2 * boxArea) / 5 && b.x <= cx &&
         cx < int64_t{b.x} + b.width && b.y <= cy && cy < int64_t{b.y} + b.height && r.width > b.width / 2 &&
         r.height > b.height / 2;
}

// A level of 0 means no level, so it is dropped before sorting and front() is the darkest real
// level.
std::vector<int> NonZeroSorted(std::vector<int> levels) {
  std::erase(levels, 0);
  std::sort(levels.begin(), levels.end());
  return levels;
}

// The darkest level is taken only when it lies 0 to 9 levels above the blob. With blob 145, s =
// 150 gives 150, while s = 160 falls back to the ring level.
int BackgroundFrom(const std::vector<int>& sortedLevels, int ringLevel, int blobLevel) {
  const int s = sortedLevels.front();
  return (s - blobLevel >= 0 && s - blobLevel < 10) ? s : ringLevel;
}

// The surround margins, two thirds of the clear space between boxes. For pitchX 30 and boxWidth 20
// this is (2 * 10) / 3 = 6.
struct Spacing {
  int64_t mx;
  int64_t my;
};

// b is a box-sized rectangle re-centred on the blob's bounds and clipped to the image. The blob
// level is read over those bounds with zeros included.
BoxMeasure MeasureBox(const cv::Mat& gray, const cv::Mat& mark, const cv::Rect& box, const Spacing& space) {
  const LargestBlob blob = FindLargestBlob(mark, box);
  if (!blob.found || !AcceptsBlob(blob, box)) return {};
  const cv::Rect& r = blob.bounds;
  const cv::Rect b = ClipToImage(int64_t{r.x} - (int64_t{box.width} - r.width) / 2,
                                 int64_t{r.y} - (int64_t{box.height} - r.height) / 2, box.width, box.height,
                                 gray.size());
  const int blobLevel = RegionLevel(gray, r, 0);

  const cv::Rect w =
      ClipToImage(b.x - space.mx, b.y - space.my, b.width + 2 * space.mx, b.height + 2 * space.my, gray.size());
  if (w.empty()) return {};
  cv::Mat surround;
  // TOZERO keeps only pixels brighter than the blob level, so ink and anything as dark as the blob
  // become 0 and drop out of every later level.
  cv::threshold(gray(w), surround, blobLevel, 255, cv::THRESH_TOZERO);
  // The box itself is no part of its surround, wherever clipping put it.
  const cv::Rect inSurround =
      ClipToImage(int64_t{b.x} - w.x, int64_t{b.y} - w.y, b.width, b.height, surround.size());
  if (!inSurround.empty()) surround(inSurround).setTo(0);

  const Histogram all = HistogramOf(surround, cv::Rect(0, 0, surround.cols, surround.rows));
  // When no surround pixel is brighter than the blob, the box stays unmeasured.
  if (all[0] == int64_t{surround.cols} * surround.rows) return {};
  const int ringLevel = TrimmedLevelOf(all, 1);

  const int ww = surround.cols;
  const int wh = surround.rows;
  // These are the left, right, top and bottom halves. ww - ww / 2 makes odd sizes share the middle
  // line, so ww = 25 gives x 0..12 and x 12..24.
  const std::vector<int> halves = {
      RegionLevel(surround, cv::Rect(0, 0, ww - ww / 2, wh), 1),
      RegionLevel(surround, cv::Rect(ww / 2, 0, ww - ww / 2, wh), 1),
      RegionLevel(surround, cv::Rect(0, 0, ww, wh - wh / 2), 1),
      RegionLevel(surround, cv::Rect(0, wh / 2, ww, wh - wh / 2), 1),
  };
  const int64_t bx = int64_t{b.x} - w.x;
  const int64_t by = int64_t{b.y} - w.y;
  const auto band = [&](int64_t x, int64_t y, int64_t bandWidth, int64_t bandHeight) {
    const cv::Rect inside = ClipToImage(x, y, bandWidth, bandHeight, surround.size());
    return inside.empty() ? 0 : TrimmedLevelOf(HistogramOf(surround, inside), 1);
  };
  // These are the bands left of, right of, above and below the box. A band pushed wholly outside
  // the surround by clipping gives 0 and is later dropped.
  const std::vector<int> bands = {
      band(0, by, space.mx, b.height),
      band(bx + b.width, by, space.mx, b.height),
      band(bx, 0, b.width, space.my),
      band(bx, by + b.height, b.width, space.my),
  };
  return DecideBoxMeasure(halves, bands, ringLevel, blobLevel);
}

}  // namespace

int TrimmedLevel(const cv::Mat& pixels) {
  CV_Assert(pixels.empty() || pixels.type() == CV_8UC1);
  return RegionLevel(pixels, cv::Rect(0, 0, pixels.cols, pixels.rows), 0);
}

int NonZeroTrimmedLevel(const cv::Mat& pixels) {
  CV_Assert(pixels.empty() || pixels.type() == CV_8UC1);
  return RegionLevel(pixels, cv::Rect(0, 0, pixels.cols, pixels.rows), 1);
}

// For halves {150, 180, 0, 170} and blob 145, the nonzero halves sort to {150, 170, 180}. Their
// spread of 30 makes 150 the background because 150 - 145 = 5 < 10, and the contrast is 5. The
// bands are consulted only when the halves are even.
BoxMeasure DecideBoxMeasure(std::vector<int> halfLevels, std::vector<int> bandLevels, int ringLevel,
                            int blobLevel) {
  const std::vector<int> halves = NonZeroSorted(std::move(halfLevels));
  if (halves.size() < 3) return {};
  int background = ringLevel;
  if (halves.back() - halves.front() >= 25) {
    background = BackgroundFrom(halves, ringLevel, blobLevel);
  } else {
    const std::vector<int> bands = NonZeroSorted(std::move(bandLevels));
    if (bands.size() >= 2 && bands.back() - bands.front() >= 25) {
      background = BackgroundFrom(bands, ringLevel, blobLevel);
    }
  }
  return {background, background - blobLevel};
}

// The context is not used. The spacing is computed in 64 bits, and a list is appended for each
// strip even when none of its boxes is measured.
int MeasureGroupContrast(const cv::Mat& gray, BlockMeasures& out, const cv::Mat& mark, const BoxGrid& block,
                         [[maybe_unused]] InspectionContext& context, int boxWidth, int boxHeight, int pitchX,
                         int pitchY) {
  if (!ValidPair(gray, mark)) return -1;
  const Spacing space{(2 * (int64_t{pitchX} - boxWidth)) / 3, (2 * (int64_t{pitchY} - boxHeight)) / 3};
  for (const BoxStrip& strip : block) {
    std::vector<BoxMeasure> measures;
    measures.reserve(strip.size());
    for (const cv::Rect& box : strip) measures.push_back(MeasureBox(gray, mark, box, space));
    out.push_back(std::move(measures));
  }
  return 0;
}

// One context is built for all blocks. The results are appended flat, one BlockMeasures per block,
// so block-row boundaries are not kept in out.
int MeasureBoxContrasts(std::vector<BlockMeasures>& out, const cv::Mat& gray, const cv::Mat& mark,
                        const ExpandedGrid& grid, int boxWidth, int boxHeight, int pitchX, int pitchY) {
  if (!ValidPair(gray, mark)) return -1;
  InspectionContext context;
  context.display = false;
  context.FillFrom(gray);
  for (const std::vector<BoxGrid>& blockRow : grid) {
    for (const BoxGrid& block : blockRow) {
      BlockMeasures measures;
      MeasureGroupContrast(gray, measures, mark, block, context, boxWidth, boxHeight, pitchX, pitchY);
      out.push_back(std::move(measures));
    }
  }
  return 0;
}
