// The third option-box reader: cards of the second printed family (a key box
// over the boxes of options 1 to 4, taller boxes, block rows 109 high) that
// may carry a framed seven-of-five block among the question blocks and whose
// grid may have blank places or misprinted blocks. The block is looked for
// before the grid is walked, so that the walk can mask its frame out; this
// reader alone reports where the block stands against the questions.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"
#include "vezezevora/boxes/reader_common.h"

// The seven-of-five block found in an answer area: eight columns of five
// boxes (column 0 the key column) and the candidate frame it was tracked in.
struct TrackedSevenOfFive {
  BoxGrid columns;
  cv::Rect frame;
};

// Looks for the block in the candidate frames of area (8-bit, one channel;
// not changed), in their order: a column of five boxes (boxWidth x 15, 18
// apart) tracked from one box width right of the frame's left edge and 15
// below its top, else from half a box further right; the first column found
// is repeated eight times pitchX apart. 0 and the block (replaced), or -1
// (block untouched) when no frame gives a column.
int FindSevenOfFiveC(const cv::Mat& area, int boxWidth, int pitchX, TrackedSevenOfFive& block);

// Sets is7s5float to 1 when the block's middle key box lies above the last
// key box of the grid's last block, or within that block row's 109 pixels
// and left of it; leaves it as it is otherwise, and when the grid or the
// block has no such box.
void MarkFloatingSevenOfFive(const BlockGrid& grid, const BoxGrid& sevenOfFive, int& is7s5float);

// Reads the answer part of a straightened card (8-bit, one channel; not
// changed): answers[q] = {1..4: 1 marked, 0 not} for every question strip
// the walk found, numbered on over blank places; with a seven-of-five block
// also answers7s5[blank 1..5] = {option 1..7: 1 marked, 0 not} and, when the
// block floats, is7s5float = 1. Entries are replaced, others kept. 0 when
// read and stored; -1 when the card is not read by this reader (all three
// untouched).
int ReadOptionBoxesC(const cv::Mat& image, AnswerMap& answers, AnswerMap& answers7s5, int* is7s5float);
// The same from a card's common start, as the readers share it.
int ReadOptionBoxesC(const OptionBoxStart& common, AnswerMap& answers, AnswerMap& answers7s5, int* is7s5float);
