// The third option-box reader.
#include "vezezevora/boxes/reader_c.h"

#include "vezezevora/boxes/block_grid_c.h"
#include "vezezevora/boxes/block_grid_location.h"
#include "vezezevora/boxes/box_column_tracking.h"
#include "vezezevora/boxes/frame_finding.h"
#include "vezezevora/boxes/reader_b.h"

namespace {

// Reader C's fixed box height and the seven-of-five block's shape.
constexpr int kBoxHeight = 15;
constexpr int kBlockRowsC = 5;
constexpr int kBlockColumns = 8;
constexpr int kBlockRowStep = 18;
// The height of one block row: 16 + 21 * 3 + 30.
constexpr int kBlockPitchY = 109;

}  // namespace

namespace {

// The key column tracked in the first candidate frame that holds one.
int TrackSevenOfFive(const cv::Mat& area, const std::vector<cv::Rect>& frames, int boxWidth, int pitchX,
                     TrackedSevenOfFive& block) {
  const cv::Size box(boxWidth, kBoxHeight);
  for (const cv::Rect& f : frames) {
    BoxStrip column;
    // A print half a box right of where the key column should start is
    // still found from a second start point.
    if (TrackBoxColumn(area, column, cv::Point(f.x + boxWidth, f.y + kBoxHeight), box, kBlockRowsC, pitchX,
                       kBlockRowStep) != 0 &&
        TrackBoxColumn(area, column, cv::Point(f.x + (3 * boxWidth) / 2, f.y + kBoxHeight), box, kBlockRowsC,
                       pitchX, kBlockRowStep) != 0)
      continue;
    BoxGrid columns;
    RepeatBoxColumn(column, columns, pitchX, kBlockColumns);
    block.columns = std::move(columns);
    block.frame = f;
    return 0;
  }
  return -1;
}

}  // namespace

int FindSevenOfFiveC(const cv::Mat& area, int boxWidth, int pitchX, TrackedSevenOfFive& block) {
  std::vector<cv::Rect> frames;
  if (FindBlockFrames(area, frames) != 0) return -1;
  return TrackSevenOfFive(area, frames, boxWidth, pitchX, block);
}

void MarkFloatingSevenOfFive(const BlockGrid& grid, const BoxGrid& sevenOfFive, int& is7s5float) {
  // A walk that kept no block (no block column fits the area) leaves no last
  // key box to compare with: the block's place is then unknown.
  if (grid.empty() || grid.back().empty() || grid.back().back().empty()) return;
  if (sevenOfFive.empty() || sevenOfFive.front().size() <= 2) return;
  const cv::Rect& k = grid.back().back().back();
  const cv::Rect& b = sevenOfFive.front()[2];
  if (b.y < k.y || (b.y < k.y + kBlockPitchY && b.x < k.x)) is7s5float = 1;
}

int ReadOptionBoxesC(const cv::Mat& image, AnswerMap& answers, AnswerMap& answers7s5, int* is7s5float) {
  return ReadOptionBoxesC(OptionBoxStart(image), answers, answers7s5, is7s5float);
}

int ReadOptionBoxesC(const OptionBoxStart& common, AnswerMap& answers, AnswerMap& answers7s5, int* is7s5float) {
  const GridConstants c = ReadGridConstants(GetGridConstantsB);
  ReaderStart start;
  if (common.Take(c.boxHeight, start) != 0) return -1;

  // The block is found first: the grid walk must not take its boxes for a
  // question block.
  TrackedSevenOfFive block;
  std::vector<cv::Rect> frames;
  const bool hasBlock = common.BlockFrames(frames) == 0 &&
                        TrackSevenOfFive(start.area, frames, start.boxWidth, start.pitchX, block) == 0;
  const std::vector<cv::Rect> mask = hasBlock ? std::vector<cv::Rect>{block.frame} : std::vector<cv::Rect>{};

  BlockGrid grid;
  if (TryLocateBlockGridC(start.area, c.firstRowGap, mask, grid, cv::Point(start.groupPhase, c.firstRowY),
                          cv::Size(start.pitchX, c.rowPitch), cv::Size(start.boxWidth, c.boxHeight),
                          cv::Size(start.groupSize, c.rowsPerBlock), cv::Size(start.groupGap, c.blockGap)) != 0)
    return -1;
  // Decided now, from the grid as walked, but written with the answers so
  // that a reader that fails later leaves the flag as it found it.
  int floating = is7s5float ? *is7s5float : 0;
  if (hasBlock) MarkFloatingSevenOfFive(grid, block.columns, floating);

  ExpandedGrid strips;
  if (ExpandBlockRows(grid, c.firstRowGap, strips, c.rowPitch, c.rowsPerBlock) != 0) return -1;
  WordList sure;
  if (JudgeStripMarks(sure, start.area, strips, start.boxWidth, c.boxHeight, start.pitchX, c.rowPitch,
                      hasBlock ? block.columns : BoxGrid{}) != 0)
    return -1;
  if (StoreStripWords(sure, hasBlock, answers, answers7s5) != 0) return -1;
  if (is7s5float) *is7s5float = floating;
  return 0;
}
