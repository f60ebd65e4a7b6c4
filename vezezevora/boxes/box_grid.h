// The shapes that the option-box readers and the answer-code passes share:
// boxes grouped into strips, blocks and grids, their measurements, and the
// words in which a reader holds which boxes it judged marked.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/types.hpp>

// Boxes of one column, top to bottom. A question strip is one: its key box,
// then options 1 to 4. A digit column of the answer code is one too.
using BoxStrip = std::vector<cv::Rect>;

// Columns (strips) left to right: the digit-box grid of the answer code,
// a seven-of-five block (column 0 the key column), or the questions of one
// answer block.
using BoxGrid = std::vector<BoxStrip>;

// The key boxes of one answer block, left to right.
using KeyBoxRow = std::vector<cv::Rect>;

// Block rows (top to bottom) of blocks (left to right) of key boxes.
using BlockGrid = std::vector<std::vector<KeyBoxRow>>;

// Block rows of blocks of question strips: every box of every question.
using ExpandedGrid = std::vector<std::vector<BoxGrid>>;

// What the group measurement gives a box: the background level around it
// and how much darker its mark is; (0, 0) for a box that could not be
// measured.
struct BoxMeasure {
  int background = 0;
  int contrast = 0;
  bool operator==(const BoxMeasure&) const = default;
};

// One list per column (strip) of one measure per box.
using BlockMeasures = std::vector<std::vector<BoxMeasure>>;

// One word per strip or column: bit r set = box r judged marked.
using StripWord = int32_t;
using WordList = std::vector<StripWord>;
