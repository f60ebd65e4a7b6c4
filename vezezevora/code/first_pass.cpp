// The grid reader of the answer code and its fallback to the lattice reader.
#include "vezezevora/code/first_pass.h"

#include <algorithm>
#include <array>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_blob.h"
#include "vezezevora/boxes/key_column_reading.h"
#include "vezezevora/code/code_frame.h"
#include "vezezevora/code/digit_masks.h"
#include "vezezevora/code/lattice_code.h"
#include "vezezevora/common/grey_range.h"
#include "vezezevora/common/local_means.h"
#include "vezezevora/common/median_filter.h"

namespace {

// Largest blob around one box: its area and bounding size, 0 without ink.
struct BoxBlob {
  int area = 0;
  int width = 0;
  int height = 0;
};

BoxBlob MeasureBox(const cv::Mat& binary, const cv::Rect& box) {
  const LargestBlob found = FindLargestBlob(binary, box);
  return {found.area, found.bounds.width, found.bounds.height};
}

// The middle element after sorting and appending the printed box's value.
int Reference(std::vector<int> values, int printed) {
  std::sort(values.begin(), values.end());
  values.push_back(printed);
  return values[values.size() / 2];
}

// Box size and pitch of the grid, from its first box and the box on its
// diagonal as far out as the grid allows.
struct GridSpacing {
  int boxWidth = 0;
  int boxHeight = 0;
  int pitchX = 0;
  int pitchY = 0;
};

bool MeasureSpacing(const BoxGrid& grid, GridSpacing& spacing) {
  if (grid.empty() || grid[0].empty()) return false;
  const size_t z = std::min(grid[0].size(), grid.size()) - 1;
  if (z < 1 || grid[z].size() <= z) return false;  // one column or one row: no pitch
  const cv::Rect& first = grid[0][0];
  const int steps = static_cast<int>(z);
  spacing = {first.width, first.height, (grid[z][z].x - first.x) / steps, (grid[z][z].y - first.y) / steps};
  return true;
}

// The frame's inside with printed lines lightened away: a wide median lifts
// everything thinner than a filled box to the paper around it, a narrow one
// then closes the light specks left inside the fills.
cv::Mat RemoveThinLines(const cv::Mat& gray, const GridSpacing& s) {
  cv::Mat blurred;
  MedianBlur(gray, blurred, 2 * std::max(s.boxHeight / 3, s.boxWidth / 4) + 1);
  cv::Mat lifted = cv::max(gray, blurred);
  MedianBlur(lifted, blurred, 2 * std::max(s.boxHeight / 6, s.boxWidth / 8) + 1);
  return cv::min(lifted, blurred);
}

WordList FilledAt(const LocalMeans& means, const BoxGrid& grid, int offset) {
  WordList masks;
  DecideFilledDigits(means.Binarize(offset), grid, masks);
  return masks;
}

// The frame's inside of the band spread over 0 .. 255, and its box grid;
// false when the band is too flat or no frame or grid is found.
bool LocateGrid(const cv::Mat& band, cv::Mat& inside, BoxGrid& grid) {
  cv::Mat stretched;
  if (!SpreadGreyRange(band, stretched)) return false;
  cv::Rect frame;
  if (FindCodeFrame(stretched, frame) != 0) return false;
  inside = stretched(frame);
  cv::Mat binary = LocalMeans(inside, 51).Binarize(5);
  // Only the top row and the left column fall inside: they cut the boxes
  // off a frame line that the inside still touches there.
  cv::rectangle(binary, cv::Point(0, 0), cv::Point(binary.cols, binary.rows), cv::Scalar(0), 1, cv::LINE_8);
  return FindCodeBoxGrid(binary, grid) == 0;
}

}  // namespace

int ReadCodeGrid(const cv::Mat& band, std::string& code) {
  if (band.empty() || band.type() != CV_8UC1) return -1;
  cv::Mat inside;
  BoxGrid grid;
  GridSpacing spacing;
  if (!LocateGrid(band, inside, grid) || !MeasureSpacing(grid, spacing)) return -1;
  const cv::Mat gray = RemoveThinLines(inside, spacing);
  const int block = ((spacing.pitchX + spacing.pitchY) / 4) * 2 + 1;
  if (block < 3) return -1;  // the threshold needs a block of at least 3

  const LocalMeans means(gray, block);
  BlockMeasures measures;
  if (MeasureBlockBoxes(measures, means.Binarize(5), gray, grid, cv::Size(spacing.boxWidth, spacing.boxHeight),
                        cv::Point(spacing.pitchX, spacing.pitchY)) != 0)
    return -1;
  const uint32_t level = CardContrastLevel(measures, FilledAt(means, grid, 15));
  const std::array<int, 3> offsets = ThresholdOffsets(level);
  std::array<WordList, 3> levels;
  for (size_t i = 0; i < offsets.size(); ++i) levels[i] = FilledAt(means, grid, offsets[i]);

  DigitMasks masks = CombineLevels(levels);
  ResolveSeveralRows(measures, masks);
  RefineDoubtful(measures, masks);
  std::string built = BuildCode(grid, masks.certain);
  const int result = DecideCode(built, grid, masks.doubtful);
  code = built;
  return result;
}

int ReadAnswerCode(std::string& code, const cv::Mat& band) {
  return ReadAnswerCodeWith(code, band, ReadCodeGrid, ReadAnswerCodeByLattice);
}

int ReadAnswerCodeWith(std::string& code, const cv::Mat& band, const CodeReader& gridReader,
                       const CodeReader& latticeReader) {
  if (gridReader(band, code) == 0) return 0;
  const std::string gridCode = code;
  code.clear();
  if (latticeReader(band, code) == 0) return 0;
  if (!gridCode.empty()) code = gridCode;
  return -1;
}

int DecideFilledDigits(const cv::Mat& binary, const BoxGrid& grid, WordList& masks) {
  std::vector<std::vector<BoxBlob>> blobs(grid.size());
  std::vector<int> areas, widths, heights;
  const cv::Rect* first = nullptr;
  for (size_t k = 0; k < grid.size(); ++k) {
    for (const cv::Rect& box : grid[k]) {
      if (first == nullptr) first = &box;
      const BoxBlob blob = binary.empty() ? BoxBlob{} : MeasureBox(binary, box);
      blobs[k].push_back(blob);
      if (blob.area > (box.width * box.height) / 2) areas.push_back(blob.area);
      if (blob.width > (3 * box.width) / 5) widths.push_back(blob.width);
      if (blob.height > (3 * box.height) / 5) heights.push_back(blob.height);
    }
  }
  int a0 = 0, w0 = 0, h0 = 0;
  if (first != nullptr) {
    a0 = Reference(areas, first->width * first->height);
    w0 = Reference(widths, first->width);
    h0 = Reference(heights, first->height);
  }
  for (const std::vector<BoxBlob>& column : blobs) {
    StripWord mask = 0;
    for (size_t r = 0; r < column.size() && r < 31; ++r) {
      const BoxBlob& b = column[r];
      const bool filled = b.area >= (3 * a0) / 5 || (b.area > a0 / 3 && b.width >= (7 * w0) / 10 && b.height > h0 / 2);
      if (filled) mask |= StripWord{1} << r;
    }
    masks.push_back(mask);
  }
  return 0;
}

std::string TrimDashes(const std::string& text) {
  const size_t first = text.find_first_not_of('-');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of('-') - first + 1);
}
