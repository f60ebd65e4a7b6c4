// The third reader's grid walk: wider search for a lost block, skipping of
// blank places and of the seven-of-five frame's band.
#include "vezezevora/boxes/block_grid_c.h"

#include "vezezevora/boxes/block_grid_location.h"

namespace {

const std::vector<int> kSearchRows = {0, -1, -2, -3, +1, -4, +2, -5, +3, -6};
const std::vector<int> kSearchColumns = {0, +1, -1, +2, -2, +3, -3};

// Ink above this share of a block's place means a block is printed there.
constexpr int kBlankShare = 15;

bool MeetsMask(const cv::Rect& strip, const std::vector<cv::Rect>& mask) {
  for (const cv::Rect& m : mask) {
    if ((strip & m).area() > 0) return true;
  }
  return false;
}

enum class LostBlock { kSkip, kFail };

// A block not found anywhere around its place: skipped when the band
// through the middle of its block row meets the mask or its place is
// blank; a place with ink, or reaching out of the image, fails the walk.
LostBlock JudgeLostBlock(const cv::Mat& binary, const BlockWalk& walk, const std::vector<cv::Rect>& mask,
                         cv::Point nominal) {
  const int pitchX = walk.BlockPitchX();
  const int pitchY = walk.BlockPitchY();
  const cv::Rect band(nominal.x, nominal.y + pitchY / 2 - walk.box.height, pitchX, walk.box.height);
  if (MeetsMask(band, mask)) return LostBlock::kSkip;
  const cv::Rect place(nominal.x, nominal.y, pitchX - walk.gaps.width, pitchY - walk.gaps.height);
  const bool inside =
      place.x >= 0 && place.y >= 0 && place.x + place.width <= binary.cols && place.y + place.height <= binary.rows;
  if (!inside) return LostBlock::kFail;
  if (place.width <= 0 || place.height <= 0) return LostBlock::kSkip;  // a place of no area holds no ink
  const int ink = cv::countNonZero(binary(place));
  return ink > (place.width * place.height) / kBlankShare ? LostBlock::kFail : LostBlock::kSkip;
}

int WalkBlocksC(const cv::Mat& binary, const BlockWalk& walk, const std::vector<cv::Rect>& mask, cv::Size counts,
                BlockGrid& grid) {
  cv::Point rowStart(0, 0);
  cv::Point shift(0, 0);
  for (int i = 0; i < counts.height; ++i) {
    std::vector<KeyBoxRow> row;
    for (int j = 0; j < counts.width; ++j) {
      if (j == 0) shift = rowStart;
      const cv::Point nominal(walk.start.x + j * walk.BlockPitchX(), walk.start.y + i * walk.BlockPitchY());
      KeyBoxRow chain;
      cv::Point first(0, 0), total(0, 0);
      if (LocateBoxChain(binary, chain, first, total, nominal + shift, walk.box, walk.group.width,
                         walk.pitch.width) != 0) {
        if (i == 0 && j == 0) {
          if (blockwalk::ScanFirstBlockDown(binary, walk, nominal, chain, first, total) != 0) return -1;
        } else if (blockwalk::SearchAroundNominal(binary, walk, nominal, kSearchRows, kSearchColumns, chain, first,
                                                  total) != 0) {
          if (JudgeLostBlock(binary, walk, mask, nominal) == LostBlock::kFail) return -1;
          continue;
        }
      }
      if (j == 0) rowStart += first;
      shift += total;
      row.push_back(chain);
    }
    if (!row.empty()) grid.push_back(row);
  }
  return 0;
}

}  // namespace

int TryLocateBlockGridC(const cv::Mat& gray, int firstRowGap, const std::vector<cv::Rect>& mask, BlockGrid& grid,
                        cv::Point start, cv::Size pitch, cv::Size box, cv::Size group, cv::Size gaps) {
  for (int offset : {10, 15, 20}) {
    if (LocateBlockGridC(gray, firstRowGap, mask, grid, start, pitch, box, group, gaps, offset) == 0) return 0;
  }
  return -1;
}

int LocateBlockGridC(const cv::Mat& gray, int firstRowGap, const std::vector<cv::Rect>& mask, BlockGrid& grid,
                     cv::Point start, cv::Size pitch, cv::Size box, cv::Size group, cv::Size gaps, int offset) {
  const BlockWalk walk{firstRowGap, start, pitch, box, group, gaps};
  if (!blockwalk::Usable(gray, walk)) return -1;
  cv::Mat binary = blockwalk::Binarize(gray, walk, offset);
  const cv::Rect image(0, 0, binary.cols, binary.rows);
  for (const cv::Rect& m : mask) {
    const cv::Rect cleared = m & image;
    if (!cleared.empty()) binary(cleared).setTo(0);
  }
  BlockGrid found;
  if (WalkBlocksC(binary, walk, mask, blockwalk::RoundedBlockCounts(gray, walk), found) != 0) return -1;
  grid = std::move(found);
  return 0;
}
