// The second option-box reader: cards whose answer area is a grid of blocks
// of question strips (a key box over the boxes of options 1 to 4) with the
// taller boxes and wider spacing of the second printed family, any number
// of block rows and no seven-of-five block. Its grid walk is strict: a block
// that is not where the drift of the print puts it fails the reader.
#pragma once

#include <map>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/reader_common.h"

// The second family's layout, in pixels of the answer area: key-box centres
// of the first block row at y 29, first option box 16 below its key box,
// option boxes 21 apart and 15 high, five boxes a strip, 30 from a block
// row's last option box to the next row's key boxes (a block row 109 high).
// Writes those six values and returns 0.
int GetGridConstantsB(int& firstRowGap, int& rowPitch, int& firstRowY, int& boxHeight, int& rowsPerBlock,
                      int& blockGap);

// Reads the answer part of a straightened card (8-bit, one channel; not
// changed) and stores every question it finds: answers[q] = {1..4: 1 marked,
// 0 not}, replacing those question numbers and keeping the other entries.
// 0 when read and stored; -1 when this layout does not fit (answers
// untouched).
int ReadOptionBoxesB(const cv::Mat& image, std::map<int, std::map<int, int>>& answers);
// The same from a card's common start, as the readers share it.
int ReadOptionBoxesB(const OptionBoxStart& common, AnswerMap& answers);
