// Box chains by contours in a window around each expected box, and the
// first two readers' walks over the grid of answer blocks.
#include "vezezevora/boxes/block_grid_location.h"

#include <algorithm>
#include <initializer_list>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_blob.h"
#include "vezezevora/common/local_means.h"

namespace {

// Parameters and coordinates beyond these come from no card; keeping them
// bounded keeps every product and sum inside an int.
constexpr int kMagnitudeLimit = 1 << 14;
// Centres may range far wider than sizes, since the window arithmetic only adds or subtracts half
// a box and the margin to them.
constexpr int kCoordinateLimit = 1 << 28;
// Pixels added on every side of the expected box to form its search window: a 20 x 14 box is
// looked for in a 32 x 26 window, so a box up to six pixels off is still inside.
constexpr int kWindowMargin = 6;

bool Within(int value, int limit) { return value >= -limit && value <= limit; }

// Checked before any arithmetic. count is only bounded above: zero or less passes, and
// LocateBoxChain then returns an empty chain with zero total shift.
bool ChainUsable(const cv::Mat& binary, cv::Point centre, cv::Size box, int count, int pitch) {
  return !binary.empty() && binary.type() == CV_8UC1 && box.width > 0 && box.height > 0 &&
         box.width <= kMagnitudeLimit && box.height <= kMagnitudeLimit && count <= kMagnitudeLimit &&
         Within(pitch, kMagnitudeLimit) && Within(centre.x, kCoordinateLimit) && Within(centre.y, kCoordinateLimit);
}

// A blob larger than one box: the box-sized part of r (window coordinates)
// with the most ink, stepping a sixth of a box plus one, x outer, y inner.
cv::Rect SnapToBox(const cv::Mat& window, const cv::Rect& r, cv::Size box) {
  // The candidate is never larger than the blob. Example: box 18 x 12, blob 30 x 12 gives stepX 4
  // and candidates at ox 0, 4, 8, 12, with oy 0 only.
  const int width = std::min(box.width, r.width);
  const int height = std::min(box.height, r.height);
  const int stepX = box.width / 6 + 1;
  const int stepY = box.height / 6 + 1;
  cv::Rect best(r.x, r.y, width, height);
  // Starts below any count so the first candidate wins even with no ink; the strict comparison
  // keeps the earlier candidate on a tie.
  int bestCount = -1;
  for (int ox = 0; ox <= r.width - width; ox += stepX) {
    for (int oy = 0; oy <= r.height - height; oy += stepY) {
      const cv::Rect candidate(r.x + ox, r.y + oy, width, height);
      const int count = cv::countNonZero(window(candidate));
      if (count > bestCount) {
        bestCount = count;
        best = candidate;
      }
    }
  }
  return best;
}

// One box near (x, y): the correction from the expected centre to the
// found one, or false.
bool FindBoxNear(const cv::Mat& binary, int x, int y, cv::Size box, cv::Point& correction) {
  const int w = box.width;
  const int h = box.height;
  const cv::Rect window = cv::Rect(x - w / 2 - kWindowMargin, y - h / 2 - kWindowMargin, w + 2 * kWindowMargin,
                                   h + 2 * kWindowMargin) &
                          cv::Rect(0, 0, binary.cols, binary.rows);
  // A window cut by the image edge to under two thirds of a box's area is too little to judge.
  if (window.empty() || window.area() < (2 * w * h) / 3) return false;
  const LargestBlob blob = FindLargestBlobIn(binary(window));
  // The blob must be between half a box and twice a box in area.
  if (!blob.found || blob.area < (w * h) / 2 || blob.area > 2 * w * h) return false;
  cv::Rect r = blob.bounds;
  // Bounds over five quarters of a box mean the box touches other ink, so only its densest
  // box-sized part is kept.
  if (r.width * r.height > (5 * w * h) / 4) r = SnapToBox(binary(window), r, box);
  // Offset of the found centre from the window's centre. Example: width 20 gives window width 32;
  // a blob at x 8, width 20 gives 8 + (20 - 32) / 2 = 2, two pixels right.
  correction = cv::Point(r.x + (r.width - (w + 2 * kWindowMargin)) / 2, r.y + (r.height - (h + 2 * kWindowMargin)) / 2);
  return true;
}

// Bounds every parameter; the positive block pitches are divisors in the counts, and the last test
// keeps Binarize's neighbourhood at least 3.
bool WalkUsable(const BlockWalk& walk) {
  for (int v : {walk.firstRowGap, walk.start.x, walk.start.y, walk.pitch.width, walk.pitch.height, walk.box.width,
                walk.box.height, walk.group.width, walk.group.height, walk.gaps.width, walk.gaps.height}) {
    if (!Within(v, kMagnitudeLimit)) return false;
  }
  return walk.BlockPitchX() > 0 && walk.BlockPitchY() > 0 && (walk.pitch.width + walk.pitch.height) / 4 >= 1;
}

BlockWalk MakeWalk(int firstRowGap, cv::Point start, cv::Size pitch, cv::Size box, cv::Size group, cv::Size gaps) {
  return BlockWalk{firstRowGap, start, pitch, box, group, gaps};
}

// Where a block's chain would start with no drift accumulated.
cv::Point Nominal(const BlockWalk& walk, int row, int block) {
  return cv::Point(walk.start.x + block * walk.BlockPitchX(), walk.start.y + row * walk.BlockPitchY());
}

int ChainAt(const cv::Mat& binary, const BlockWalk& walk, cv::Point centre, KeyBoxRow& chain, cv::Point& firstShift,
            cv::Point& totalShift) {
  return LocateBoxChain(binary, chain, firstShift, totalShift, centre, walk.box, walk.group.width, walk.pitch.width);
}

// Offsets in thirds of a box, tried row by row: upward moves before downward.
const std::vector<int> kRetryRowsA = {0, -1, -2, +1};
const std::vector<int> kRetryColumnsA = {0, +1, -1};

// The walk of the first two readers on the binary image; rows completed
// before a failure stay in grid. lenient is the first reader's way: retry a
// lost block at thirds of a box, and let the last block row end after two
// blocks.
int WalkBlocks(const cv::Mat& binary, const BlockWalk& walk, cv::Size counts, bool lenient, BlockGrid& grid) {
  // Cleared first, so after a failure grid holds only rows completed by this walk.
  grid.clear();
  cv::Point rowStart(0, 0);
  for (int i = 0; i < counts.height; ++i) {
    // Each row starts from the drift gathered down the left edge so far, and within the row adds
    // each block's total correction.
    cv::Point shift = rowStart;
    std::vector<KeyBoxRow> row;
    for (int j = 0; j < counts.width; ++j) {
      const cv::Point nominal = Nominal(walk, i, j);
      KeyBoxRow chain;
      cv::Point first(0, 0), total(0, 0);
      if (ChainAt(binary, walk, nominal + shift, chain, first, total) != 0) {
        // The first block has no neighbour to follow, so its column is scanned downward.
        if (i == 0 && j == 0) {
          if (blockwalk::ScanFirstBlockDown(binary, walk, nominal, chain, first, total) != 0) return -1;
        } else if (!lenient || blockwalk::SearchAroundNominal(binary, walk, nominal, kRetryRowsA,
                                                                     kRetryColumnsA, chain, first, total) != 0) {
          // Only the lenient walk ends early without failing, and only in the last block row with
          // at least two blocks found. Example: 5 block rows, lost block at i 4, j 2: two chains
          // are kept and 0 is returned.
          if (!lenient || i != counts.height - 1 || j < 2) return -1;
          grid.push_back(row);  // a short last block row
          return 0;
        }
      }
      // Only the first box's correction of a row's first block carries to the next row.
      if (j == 0) rowStart += first;
      shift += total;
      row.push_back(chain);
    }
    grid.push_back(row);
  }
  return 0;
}

}  // namespace

// Each found box corrects the point where the next is looked for, then x steps one pitch. On
// failure boxes and totalShift are unchanged, though firstShift may already be written.
int LocateBoxChain(const cv::Mat& binary, KeyBoxRow& boxes, cv::Point& firstShift, cv::Point& totalShift,
                   cv::Point centre, cv::Size box, int count, int pitch) {
  if (!ChainUsable(binary, centre, box, count, pitch)) return -1;
  KeyBoxRow found;
  cv::Point total(0, 0);
  int x = centre.x;
  int y = centre.y;
  for (int k = 0; k < count; ++k) {
    cv::Point correction;
    if (!FindBoxNear(binary, x, y, box, correction)) return -1;
    x += correction.x;
    y += correction.y;
    total += correction;
    if (k == 0) firstShift = correction;
    found.emplace_back(x - box.width / 2, y - box.height / 2, box.width, box.height);
    x += pitch;  // y stays corrected: the next box is expected on this line
  }
  boxes = std::move(found);
  totalShift = total;
  return 0;
}

int LocateBlockGridA(const cv::Mat& gray, int firstRowGap, BlockGrid& grid, cv::Point start, cv::Size pitch,
                     cv::Size box, cv::Size group, cv::Size gaps) {
  const BlockWalk walk = MakeWalk(firstRowGap, start, pitch, box, group, gaps);
  if (!blockwalk::Usable(gray, walk)) return -1;
  const cv::Mat binary = blockwalk::Binarize(gray, walk, 10);
  // The first reader's walk: offset 10, rounded counts, lenient.
  return WalkBlocks(binary, walk, blockwalk::RoundedBlockCounts(gray, walk), true, grid);
}

int LocateBlockGridB(const cv::Mat& gray, int firstRowGap, BlockGrid& grid, cv::Point start, cv::Size pitch,
                     cv::Size box, cv::Size group, cv::Size gaps) {
  const BlockWalk walk = MakeWalk(firstRowGap, start, pitch, box, group, gaps);
  if (!blockwalk::Usable(gray, walk)) return -1;
  const cv::Mat binary = blockwalk::Binarize(gray, walk, 10);
  // Counts only blocks whose last block ends in the image, a block being a pitch minus its gap.
  // Example: 640 columns, gap 10, start 20, pitch 150 gives 630 / 150 = 4.
  const cv::Size counts((gray.cols + walk.gaps.width - walk.start.x) / walk.BlockPitchX(),
                        (gray.rows + walk.gaps.height - walk.start.y) / walk.BlockPitchY());
  return WalkBlocks(binary, walk, counts, false, grid);
}

// Appends to expanded without clearing it. Each key box grows into rowsPerBlock boxes: key y 100,
// gap 30, pitch 20, 4 rows give y 100, 130, 150, 170. Zero rows gives empty strips.
int ExpandBlockRows(const BlockGrid& grid, int firstRowGap, ExpandedGrid& expanded, int rowPitch, int rowsPerBlock) {
  if (rowsPerBlock < 0 || rowsPerBlock > kMagnitudeLimit || !Within(firstRowGap, kMagnitudeLimit) ||
      !Within(rowPitch, kMagnitudeLimit)) {
    return -1;
  }
  for (const std::vector<KeyBoxRow>& row : grid) {
    std::vector<BoxGrid> blocks;
    for (const KeyBoxRow& keys : row) {
      BoxGrid strips;
      for (const cv::Rect& key : keys) {
        BoxStrip strip;
        cv::Rect r = key;
        for (int k = 0; k < rowsPerBlock; ++k) {
          if (k == 1) r.y += firstRowGap;
          if (k > 1) r.y += rowPitch;
          strip.push_back(r);
        }
        strips.push_back(std::move(strip));
      }
      blocks.push_back(std::move(strips));
    }
    expanded.push_back(std::move(blocks));
  }
  return 0;
}

namespace blockwalk {

bool Usable(const cv::Mat& gray, const BlockWalk& walk) {
  return !gray.empty() && gray.type() == CV_8UC1 && WalkUsable(walk);
}

cv::Mat Binarize(const cv::Mat& gray, const BlockWalk& walk, int offset) {
  // Always odd, as LocalMeans needs for a centred window: pitch 24 x 16 gives 10 * 2 + 1 = 21.
  const int blockSize = ((walk.pitch.width + walk.pitch.height) / 4) * 2 + 1;
  return LocalMeans(gray, blockSize).Binarize(offset);
}

int ScanFirstBlockDown(const cv::Mat& binary, const BlockWalk& walk, cv::Point nominal, KeyBoxRow& chain,
                       cv::Point& firstShift, cv::Point& totalShift) {
  // Steps a third of a box; a box under three pixels high gives no step.
  const int step = walk.box.height / 3;
  if (step <= 0) return -1;  // the scan would never move
  // From one box height down to two row pitches below the nominal place, x kept fixed.
  for (int y = walk.box.height; y < nominal.y + 2 * walk.pitch.height; y += step) {
    cv::Point first, total;
    if (ChainAt(binary, walk, cv::Point(nominal.x, y), chain, first, total) == 0) {
      // Shifts are given relative to the nominal place, so the caller's drift accounts for the
      // scan's move.
      firstShift = first + cv::Point(0, y - nominal.y);
      totalShift = total + cv::Point(0, y - nominal.y);
      return 0;
    }
  }
  return -1;
}

int SearchAroundNominal(const cv::Mat& binary, const BlockWalk& walk, cv::Point nominal,
                        const std::vector<int>& verticalFactors, const std::vector<int>& horizontalFactors,
                        KeyBoxRow& chain, cv::Point& firstShift, cv::Point& totalShift) {
  for (int fy : verticalFactors) {
    for (int fx : horizontalFactors) {
      // Integer division truncates toward zero: box 18 x 12 with fx +1, fy -2 gives (6, -8).
      const cv::Point offset((fx * walk.box.width) / 3, (fy * walk.box.height) / 3);
      cv::Point first, total;
      if (ChainAt(binary, walk, nominal + offset, chain, first, total) == 0) {
        firstShift = first + offset;
        totalShift = total + offset;
        return 0;
      }
    }
  }
  return -1;
}

cv::Size RoundedBlockCounts(const cv::Mat& gray, const BlockWalk& walk) {
  const int pitchX = walk.BlockPitchX();
  const int pitchY = walk.BlockPitchY();
  // Half a pitch is added so a block more than half inside the image counts: 640 columns, start
  // 20, pitch 150 give (75 + 620) / 150 = 4.
  return cv::Size((pitchX / 2 + gray.cols - walk.start.x) / pitchX, (pitchY / 2 + gray.rows - walk.start.y) / pitchY);
}

}  // namespace blockwalk
