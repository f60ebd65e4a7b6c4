// Faults a print run can have that the code and block readers must survive
// or refuse: a code frame side outside the cut they take, ink joining boxes
// across the blank row between them, and the checks that say where each
// fault can be printed at all.
#pragma once

#include <string>

#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_layout.h"
#include "vezezevora/tests/cardgen/card_painter.h"

namespace cardgen {

// The request's faults against its card: a code grid for code faults, the
// built-in blocks for a merged block, columns 0..8, digits 0..9 (0..8 for
// a merged box), no entry twice, room for a frame cut. The message names
// the first bad one.
bool CheckPrintedFaults(const CardRequest& request, std::string* error);

// The mark faults against the resolved nine-character answer code: solid
// and extra marks only in columns the code marks, an extra mark never in
// the code's own box.
bool CheckCodeMarkFaults(const CodeGridFaults& faults, const std::string& code, std::string* error);

// Moves one side ("right", "top" or "bottom") of the code frame outside the
// cut the readers take; the digit boxes stay. The side must have passed
// CheckPrintedFaults.
void CutCodeFrame(CardLayout& layout, const std::string& side);

// The joining ink of merged code boxes and of the merged fixed block.
void PrintJoiningInk(CardPainter& painter, const CardLayout& layout, const CardRequest& request);

// How many of the built-in fixed answer blocks the card prints: twelve on
// "1" and "3" of family B, sixteen on "5", none elsewhere. Block b holds
// strips 5b .. 5b + 4, in the blocks' reading order.
int FixedBlockCount(const CardLayout& layout);

}  // namespace cardgen
