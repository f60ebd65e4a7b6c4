// The first option-box reader: cards whose answer area is a grid of exactly
// five block rows of question strips (a key box over the boxes of options 1
// to 4), perhaps with a separate framed seven-of-five block. Its grid walk
// retries a lost block at small offsets and lets the last block row end
// early.
#pragma once

#include <map>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/reader_common.h"

// The first family's layout, in pixels of the answer area: key-box centres
// of the first block row at y 19, first option box 18 below its key box,
// option boxes 21 apart and 12 high, five boxes a strip, 23 from a block
// row's last option box to the next row's key boxes (a block row 104 high).
// Writes those six values and returns 0.
int GetGridConstantsA(int& firstRowGap, int& rowPitch, int& firstRowY, int& boxHeight, int& rowsPerBlock,
                      int& blockGap);

// Reads the answer part of a straightened card (8-bit, one channel; not
// changed): answers[q] = {1..4: 1 marked, 0 not} for every question of the
// grid and, when the card carries a seven-of-five block,
// answers7s5[blank 1..5] = {option 1..7: 1 marked, 0 not}. Entries are
// replaced, others kept. 0 when read and stored; -1 when this layout does
// not fit (both maps untouched).
int ReadOptionBoxesA(const cv::Mat& image, std::map<int, std::map<int, int>>& answers7s5,
                     std::map<int, std::map<int, int>>& answers);
// The same from a card's common start, as the readers share it.
int ReadOptionBoxesA(const OptionBoxStart& common, AnswerMap& answers7s5, AnswerMap& answers);
