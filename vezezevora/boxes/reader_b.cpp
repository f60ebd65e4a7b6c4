// Option-box reader B: the strict walk over any number of block rows.
#include "vezezevora/boxes/reader_b.h"

#include "vezezevora/boxes/block_grid_location.h"
#include "vezezevora/boxes/reader_common.h"

namespace {

// The question strips of every block row the strict walk finds, or -1 when
// a block is not where the drift of the print puts it.
int LocateQuestionStripsB(const ReaderStart& start, const GridConstants& c, ExpandedGrid& strips) {
  BlockGrid grid;
  if (LocateBlockGridB(start.area, c.firstRowGap, grid, {start.groupPhase, c.firstRowY}, {start.pitchX, c.rowPitch},
                       {start.boxWidth, c.boxHeight}, {start.groupSize, c.rowsPerBlock},
                       {start.groupGap, c.blockGap}) != 0)
    return -1;
  return ExpandBlockRows(grid, c.firstRowGap, strips, c.rowPitch, c.rowsPerBlock);
}

}  // namespace

int GetGridConstantsB(int& firstRowGap, int& rowPitch, int& firstRowY, int& boxHeight, int& rowsPerBlock,
                      int& blockGap) {
  firstRowGap = 16;
  rowPitch = 21;
  firstRowY = 29;
  boxHeight = 15;
  rowsPerBlock = 5;
  blockGap = 30;
  return 0;
}

int ReadOptionBoxesB(const cv::Mat& image, AnswerMap& answers) { return ReadOptionBoxesB(OptionBoxStart(image), answers); }

int ReadOptionBoxesB(const OptionBoxStart& common, AnswerMap& answers) {
  const GridConstants c = ReadGridConstants(GetGridConstantsB);
  ReaderStart start;
  if (common.Take(c.boxHeight, start) != 0) return -1;

  ExpandedGrid strips;
  if (LocateQuestionStripsB(start, c, strips) != 0) return -1;

  WordList sure;
  if (JudgeStripMarks(sure, start.area, strips, start.boxWidth, c.boxHeight, start.pitchX, c.rowPitch, BoxGrid()) !=
      0)
    return -1;
  StoreQuestionWords(sure, answers);
  return 0;
}
