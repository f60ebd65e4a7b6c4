// Option-box reader A: five block rows walked with retries, and the
// seven-of-five block beside the short last row.
#include "vezezevora/boxes/reader_a.h"

#include <vector>

#include "vezezevora/boxes/block_grid_location.h"
#include "vezezevora/boxes/box_column_tracking.h"
#include "vezezevora/boxes/frame_finding.h"
#include "vezezevora/boxes/reader_common.h"

namespace {

// This family always prints five block rows; a walk that finds another
// number is reading some other card.
constexpr int kBlockRows = 5;

// The seven-of-five block: five blanks, 18 pixels apart, in eight columns
// (the key column and seven options) one option pitch apart.
constexpr int kSevenOfFiveBlanks = 5;
constexpr int kSevenOfFiveRowStep = 18;

// The question strips of the five block rows, or -1 when the walk fails or
// finds another number of block rows.
int LocateQuestionStrips(const ReaderStart& start, const GridConstants& c, ExpandedGrid& strips) {
  BlockGrid grid;
  if (LocateBlockGridA(start.area, c.firstRowGap, grid, {start.groupPhase, c.firstRowY}, {start.pitchX, c.rowPitch},
                       {start.boxWidth, c.boxHeight}, {start.groupSize, c.rowsPerBlock},
                       {start.groupGap, c.blockGap}) != 0)
    return -1;
  if (static_cast<int>(grid.size()) != kBlockRows) return -1;
  return ExpandBlockRows(grid, c.firstRowGap, strips, c.rowPitch, c.rowsPerBlock);
}

// The eight columns of the seven-of-five block: the key column tracked down
// from one box into the first candidate frame that holds one, then repeated
// one option pitch at a time. False (block left empty) when no frame or no
// key column is found: the card then simply has no such block.
bool FindSevenOfFiveBlock(const OptionBoxStart& common, const ReaderStart& start, BoxGrid& block) {
  std::vector<cv::Rect> frames;
  if (common.BlockFrames(frames) != 0) return false;
  for (const cv::Rect& f : frames) {
    BoxStrip keyColumn;
    const cv::Point first(f.x + start.boxWidth, f.y + start.boxHeight);
    if (TrackBoxColumn(start.area, keyColumn, first, {start.boxWidth, start.boxHeight}, kSevenOfFiveBlanks,
                       start.pitchX, kSevenOfFiveRowStep) == 0) {
      RepeatBoxColumn(keyColumn, block, start.pitchX, kSevenOfFiveColumns);
      return true;
    }
  }
  return false;
}

}  // namespace

int GetGridConstantsA(int& firstRowGap, int& rowPitch, int& firstRowY, int& boxHeight, int& rowsPerBlock,
                      int& blockGap) {
  firstRowGap = 18;
  rowPitch = 21;
  firstRowY = 19;
  boxHeight = 12;
  rowsPerBlock = 5;
  blockGap = 23;
  return 0;
}

int ReadOptionBoxesA(const cv::Mat& image, AnswerMap& answers7s5, AnswerMap& answers) {
  return ReadOptionBoxesA(OptionBoxStart(image), answers7s5, answers);
}

int ReadOptionBoxesA(const OptionBoxStart& common, AnswerMap& answers7s5, AnswerMap& answers) {
  const GridConstants c = ReadGridConstants(GetGridConstantsA);
  ReaderStart start;
  if (common.Take(c.boxHeight, start) != 0) return -1;

  ExpandedGrid strips;
  if (LocateQuestionStrips(start, c, strips) != 0) return -1;

  BoxGrid sevenOfFive;
  const bool hasSevenOfFive = FindSevenOfFiveBlock(common, start, sevenOfFive);

  WordList sure;
  if (JudgeStripMarks(sure, start.area, strips, start.boxWidth, c.boxHeight, start.pitchX, c.rowPitch,
                      sevenOfFive) != 0)
    return -1;
  return StoreStripWords(sure, hasSevenOfFive, answers, answers7s5);
}
