// How the grid reader of the answer code turns the boxes it found filled at
// three threshold levels, and the contrast of every box, into one digit per
// column: rows filled at every level are certain, rows filled at only some
// are doubtful; several rows in a column are settled by contrast, doubtful
// rows are promoted when their contrast is near that of the certain ones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vezezevora/boxes/box_grid.h"

// Per column: bit r set = the box of digit r.
struct DigitMasks {
  WordList certain;
  WordList doubtful;
};

// Contrast of box row of column, 0 where the measurements have no such box.
int BoxContrast(const BlockMeasures& measures, size_t column, size_t row);

// The level of the card: the rounded mean of the contrasts of the boxes set
// in masks whose contrast is not 0, 0 when there are none. Summed and divided
// unsigned, so a negative contrast wraps to a large level.
uint32_t CardContrastLevel(const BlockMeasures& measures, const WordList& masks);

// The three threshold offsets, weakest first, for a card of that level: a
// paler card takes offsets closer together.
std::array<int, 3> ThresholdOffsets(uint32_t level);

// Certain = filled at all three levels, doubtful = filled at some but not
// all. Columns missing from a level count as empty there.
DigitMasks CombineLevels(const std::array<WordList, 3>& levels);

// One row per column at most: a column with certain rows keeps the one of
// largest contrast (the first on a tie; all of them when every contrast is
// 0) and loses its doubtful rows; otherwise its doubtful rows are narrowed
// to the one of largest contrast, or none when that contrast is 0.
void ResolveSeveralRows(const BlockMeasures& measures, DigitMasks& masks);

// What the printed digit of row gives a box without a mark under this
// grid's light and blur, seen from column: the median of the row's
// contrasts in the other columns that are not 0 (0 is a box whose ink was
// not taken for a mark at all); 0 when there are none.
int PrintedDigitContrast(const BlockMeasures& measures, size_t row, size_t column);

// The contrast a doubtful box needs to become certain, from the contrasts
// accepted so far (20 when there are none).
int PromotionLevel(const std::vector<int>& accepted);

// The contrast a lone doubtful box of an undecided column needs at the end,
// from the smallest accepted contrast.
int FinalPromotionLevel(int smallest);

// Promotes doubtful boxes whose contrast reaches the promotion level, round
// after round while the level moves, then lone doubtful boxes of columns
// still undecided that reach the final level. Runs only when some column
// has a doubtful box. While no box is accepted, a doubtful box must also
// stand clear of the printed digit of its row (PrintedDigitContrast): on
// an empty grid under blur the digits alone reach the first level, and
// every column would read the digit with the most ink.
void RefineDoubtful(const BlockMeasures& measures, DigitMasks& masks);

// One character per grid column: the digit of its lowest certain row, or
// '-' when it has none.
std::string BuildCode(const BoxGrid& grid, const WordList& certain);

// Judges a built code: 0 for a blank code (emptied), for a code whose blanks
// are only trailing, or for one whose leading blanks the doubtful rows fill;
// -1 when a blank stays before a read digit (code then holds the
// characters, filled where doubtful rows allowed).
int DecideCode(std::string& code, const BoxGrid& grid, const WordList& doubtful);
