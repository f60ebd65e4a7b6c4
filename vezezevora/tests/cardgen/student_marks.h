// What a student adds to a printed card: pencil fills, ticks, the remains of
// erased fills, and handwriting. Each takes its own random stream, so one
// mark's shape does not depend on what else is drawn.
#pragma once

#include "vezezevora/tests/cardgen/card_layout.h"
#include "vezezevora/tests/cardgen/card_painter.h"
#include "vezezevora/tests/cardgen/seeded_random.h"

namespace cardgen {

// A box filled with pencil of the given grey, a little ragged at its edges.
void DrawPencilFill(CardPainter& painter, const CardRect& box, float grey, SeededRandom& random);
// A fill over the left share of the box only.
void DrawPartialFill(CardPainter& painter, const CardRect& box, double share, float grey, SeededRandom& random);
// A tick through the box instead of a fill.
void DrawPencilTick(CardPainter& painter, const CardRect& box, float grey, SeededRandom& random);
// What is left of a fill after rubbing it out: a faint grey smudge.
void DrawErasedFill(CardPainter& painter, const CardRect& box, float grey, SeededRandom& random);
// Cursive-looking pen writing along a line, never wider than the line.
void DrawHandwriting(CardPainter& painter, const WritingLine& line, SeededRandom& random);

}  // namespace cardgen
