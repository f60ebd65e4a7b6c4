// The print run of one card. Frames go first, since nothing else overlaps
// them; marks last, so nothing can touch their quiet zone unnoticed.
#include "vezezevora/tests/cardgen/card_printer.h"

#include <algorithm>
#include <string>
#include <utility>

namespace cardgen {
namespace {

constexpr float kRuleLevel = 150;
constexpr float kExampleLevel = 40;

// Ink box of a glyph centred in box, width by height.
CardRect GlyphBox(const CardRect& box, double width, double height) {
  return {box.CentreX() - width / 2, box.CentreY() - height / 2, width, height};
}

// "[A]": letters 4.6 x 5.6 in a 10-unit box leave 1.0 unit between them and
// the bracket strokes, and the top and bottom strokes stop well short of the
// letter, so no row of an unmarked box is dark over most of its width.
void PrintOptionBox(CardPainter& painter, const CardRect& box, const std::string& letter) {
  painter.DrawBracketBox(box, 6, letter, letter, GlyphBox(box, 4.6, 5.6), kInkLevel);
}

// "[0]" to "[9]": digits up to 7 units high keep at least 1.8 units from the
// top and bottom strokes; those strokes reach 1 unit into the digits' columns, so
// the digits of a column close every gap between them while no row of an
// unmarked box is dark across.
void PrintDigitBox(CardPainter& painter, const CardRect& box, int digit) {
  const double glyphWidth = box.width * 0.29;
  const double glyphHeight = std::min(7.0, box.height - 6);
  const double serif = (box.width - glyphWidth) / 2 + 1;
  painter.DrawBracketBox(box, serif, std::to_string(digit), "0", GlyphBox(box, glyphWidth, glyphHeight), kInkLevel);
}

void PrintDottedLine(CardPainter& painter, const CardRect& rect) {
  std::vector<CardRect> dots;
  for (double x = rect.x; x + 1.5 <= rect.Right(); x += 4) dots.push_back({x, rect.y, 1.5, rect.height});
  painter.FillRects(dots, kRuleLevel);
}

void PrintKeyBox(CardPainter& painter, const CardRect& key, int number) {
  painter.FillRects({key}, kInkLevel);
  painter.DrawTextCentred(std::to_string(number), key, 6, false, kPaperLevel);
}

void PrintOptionStrips(CardPainter& painter, const CardLayout& layout) {
  static const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G"};
  auto printed = [&](int question, int box) {
    return std::find(layout.unprintedBoxes.begin(), layout.unprintedBoxes.end(), std::make_pair(question, box)) ==
           layout.unprintedBoxes.end();
  };
  for (const OptionStrip& strip : layout.strips) {
    if (printed(strip.question, 0)) PrintKeyBox(painter, strip.key, strip.question);
    for (int k = 0; k < 4; ++k)
      if (printed(strip.question, k + 1)) PrintOptionBox(painter, strip.options[k], kLetters[k]);
  }
  if (layout.sevenOfFive) {
    const SevenOfFiveBlock& block = *layout.sevenOfFive;
    painter.DrawFrame(block.frame, kInkLevel);
    for (int blank = 0; blank < 5; ++blank) {
      PrintKeyBox(painter, block.keys[blank], blank + 1);
      for (int k = 0; k < 7; ++k) PrintOptionBox(painter, block.options[blank][k], kLetters[k]);
    }
  }
}

void PrintCodeGrid(CardPainter& painter, const CardLayout& layout) {
  if (!layout.codeFrame) return;
  painter.DrawFrame(*layout.codeFrame, kInkLevel);
  for (const auto& column : layout.codeBoxes)
    for (int digit = 0; digit < 10; ++digit) PrintDigitBox(painter, column[digit], digit);
}

// Printed examples of the instructions: a right fill and three wrong marks.
void PrintExamples(CardPainter& painter, const CardLayout& layout) {
  for (size_t i = 0; i < layout.exampleBoxes.size(); ++i) {
    const CardRect& box = layout.exampleBoxes[i];
    PrintOptionBox(painter, box, "A");
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    switch (i) {
      case 0: painter.FillRects({{x + 1, y + 0.5, w - 2, h - 1}}, kExampleLevel); break;
      case 1: painter.DrawStroke({{x + 4, y + 5}, {x + 9, y + h - 1}, {x + w - 2, y - 2}}, 0.35, kExampleLevel); break;
      case 2:
        painter.DrawStroke({{x + 4, y}, {x + w - 4, y + h}}, 0.35, kExampleLevel);
        painter.DrawStroke({{x + w - 4, y}, {x + 4, y + h}}, 0.35, kExampleLevel);
        break;
      default: painter.FillRects({{x + w / 2 - 2, y + h / 2 - 1.5, 4, 3}}, kExampleLevel); break;
    }
  }
}

}  // namespace

double MarkModuleUnits(const CardLayout& layout) { return layout.markModuleMm / layout.unitMm; }

std::array<cv::Point2d, 4> CornerMarkCentres(const CardLayout& layout) {
  const double w = layout.unitsWide, h = layout.unitsHigh;
  return {cv::Point2d(0, 0), cv::Point2d(w, 0), cv::Point2d(w, h), cv::Point2d(0, h)};
}

void PrintCard(CardPainter& painter, const CardLayout& layout) {
  if (layout.answerFrame) painter.DrawFrame(*layout.answerFrame, kInkLevel);
  for (const PrintedFrame& frame : layout.otherFrames) painter.DrawFrame(frame, kInkLevel);
  for (const WrittenArea& area : layout.writtenAreas) painter.DrawFrame(area.frame, kInkLevel);
  for (const PrintedLine& line : layout.lines) {
    if (line.dotted) PrintDottedLine(painter, line.rect);
    else painter.FillRects({line.rect}, kInkLevel);
  }
  painter.FillRects(layout.versionBars, kInkLevel);
  PrintCodeGrid(painter, layout);
  PrintOptionStrips(painter, layout);
  PrintExamples(painter, layout);
  for (const PrintedText& text : layout.texts)
    painter.DrawText(text.text, text.x, text.baseline, text.height, text.bold, static_cast<float>(text.level));
  for (const cv::Point2d& centre : CornerMarkCentres(layout))
    painter.DrawRingMark(centre.x, centre.y, MarkModuleUnits(layout), kInkLevel);
}

}  // namespace cardgen
