// Prints a card layout onto a flat page: corner marks, version bars, frames,
// ruled lines, digit and option boxes, key boxes and text.
#pragma once

#include "vezezevora/tests/cardgen/card_layout.h"
#include "vezezevora/tests/cardgen/card_painter.h"

namespace cardgen {

void PrintCard(CardPainter& painter, const CardLayout& layout);

// Centres of the four corner marks in card units: top-left, top-right,
// bottom-right, bottom-left.
std::array<cv::Point2d, 4> CornerMarkCentres(const CardLayout& layout);
double MarkModuleUnits(const CardLayout& layout);

}  // namespace cardgen
