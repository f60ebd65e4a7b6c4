// Where the faults go. Limits are in units of the 680 x 800 working card
// and scaled to the layout's own units (version "5" is 640 x 945):
// - the code band of versions "1" and "3" runs from y 20 to the version
//   row's centre - 10, and the code region from y 43 to 293 and up to the
//   card's right edge at x 680; a cut side keeps 2.5 units outside them,
//   so a straightened card a unit off still leaves it out;
// - a side moved up or right must keep off the corner marks and the paper's
//   edge, and a side moved down must keep 4 units above the version bars,
//   or the version row would read other bars.
// Joining ink is a bar four tenths of a box wide centred on the boxes:
// clear of the brackets' side strokes, so no pixel column through a joined
// pair is dark for longer than the bar itself.
#include "vezezevora/tests/cardgen/printed_faults.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "vezezevora/tests/cardgen/card_printer.h"

namespace cardgen {
namespace {

constexpr double kCodeBandTop = 20;
constexpr double kBandEndAboveRow = 10;
constexpr double kCodeRegionBottom = 43 + 250;
constexpr double kCardRight = 680;
constexpr double kClearOfCut = 2.5;
constexpr double kClearOfVersionRow = 4;
constexpr double kJoinShare = 0.4;

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

std::string Units(double value) { return std::to_string(static_cast<int>(std::lround(value))); }

double ScaleX(const CardLayout& layout) { return layout.unitsWide / 680.0; }
double ScaleY(const CardLayout& layout) { return layout.unitsHigh / 800.0; }

// Where the moved side must end (bottom): below the band of the first code
// pass on "1" and "3", below the code region on "5", which only the region
// is read on.
double BottomLimit(const CardLayout& layout) {
  if (layout.version == "5") return kCodeRegionBottom;
  return layout.versionRow.CentreY() / ScaleY(layout) - kBandEndAboveRow;
}

CardRect CutOuter(const CardLayout& layout, const std::string& side) {
  const PrintedFrame& frame = *layout.codeFrame;
  CardRect r = frame.outer;
  if (side == "right") {
    r.width = (kCardRight + 4) * ScaleX(layout) + frame.line - r.x;
  } else if (side == "top") {
    const double bottom = r.Bottom();
    r.y = (kCodeBandTop - kClearOfCut) * ScaleY(layout) - frame.line;
    r.height = bottom - r.y;
  } else if (side == "bottom") {
    r.height = (BottomLimit(layout) + kClearOfCut) * ScaleY(layout) + frame.line - r.y;
  }
  return r;
}

std::string CardName(const CardLayout& layout) {
  return "version " + layout.version + (layout.family.empty() ? "" : " family " + layout.family);
}

bool CheckCutRoom(const CardLayout& layout, const std::string& side, std::string* error) {
  const CardRect r = CutOuter(layout, side);
  const double markReach = 4 * MarkModuleUnits(layout);  // half a mark and its quiet zone
  const std::string what = "frame cut \"" + side + "\": " + CardName(layout);
  if (side == "right" && r.Right() > (layout.paperWidthMm - layout.originXmm) / layout.unitMm - 1)
    return Fail(error, what + " has no paper right of the card for the code frame's right side");
  if (side == "top" && r.y < markReach && (r.x < markReach || r.Right() > layout.unitsWide - markReach))
    return Fail(error, what + " has no room for the code frame's top side above y " + Units(kCodeBandTop) +
                           " beside the corner marks");
  if (side == "bottom" && r.Bottom() + kClearOfVersionRow * ScaleY(layout) > layout.versionRow.y)
    return Fail(error, what + " has no room for the code frame's bottom side between y " +
                           Units(BottomLimit(layout)) + ", where the code is cut, and the version row at y " +
                           Units(layout.versionRow.y / ScaleY(layout)));
  return true;
}

template <typename T>
bool HasDuplicates(const std::vector<T>& items) {
  return std::set<T>(items.begin(), items.end()).size() != items.size();
}

bool CheckCells(const std::vector<std::pair<int, int>>& cells, int lastDigit, const std::string& what,
                std::string* error) {
  for (const auto& [column, digit] : cells)
    if (column < 0 || column > 8 || digit < 0 || digit > lastDigit)
      return Fail(error, what + ": (" + std::to_string(column) + ", " + std::to_string(digit) +
                             ") is not a box (columns 0..8, digits 0.." + std::to_string(lastDigit) + ")");
  if (HasDuplicates(cells)) return Fail(error, what + ": a box is listed twice");
  return true;
}

bool CheckCodeFaults(const CodeGridFaults& f, const CardLayout& layout, std::string* error) {
  if (!layout.codeFrame) return Fail(error, "code faults: " + CardName(layout) + " has no answer-code grid");
  for (int column : f.solidColumns)
    if (column < 0 || column > 8) return Fail(error, "solid columns: " + std::to_string(column) + " is not a column (0..8)");
  if (HasDuplicates(f.solidColumns)) return Fail(error, "solid columns: a column is listed twice");
  if (!CheckCells(f.extraMarks, 9, "extra marks", error)) return false;
  if (!CheckCells(f.mergedBoxes, 8, "merged boxes", error)) return false;
  if (f.frameCut.empty()) return true;
  if (f.frameCut != "right" && f.frameCut != "top" && f.frameCut != "bottom")
    return Fail(error, "frame cut \"" + f.frameCut + "\": right, top or bottom is expected");
  return CheckCutRoom(layout, f.frameCut, error);
}

void JoinDown(CardPainter& painter, const CardRect& upper, const CardRect& lower) {
  const double width = upper.width * kJoinShare;
  painter.FillRects({{upper.CentreX() - width / 2, upper.Bottom(), width, lower.y - upper.Bottom()}}, kInkLevel);
}

}  // namespace

int FixedBlockCount(const CardLayout& layout) {
  if (layout.gridVariant) return 0;  // the built-in blocks are those of the default grid
  const bool builtIn = layout.version == "5" || ((layout.version == "1" || layout.version == "3") && layout.family == "B");
  return builtIn ? layout.QuestionCount() / 5 : 0;
}

bool CheckPrintedFaults(const CardRequest& request, std::string* error) {
  const bool codeFaults = request.codeFaults != CodeGridFaults{};
  if (!codeFaults && request.mergedFixedBlock == -1) return true;
  const std::optional<CardLayout> layout = MakeCardLayout(request.version, request.family, request.grid, error);
  if (!layout) return false;
  if (codeFaults && !CheckCodeFaults(request.codeFaults, *layout, error)) return false;
  if (request.mergedFixedBlock == -1) return true;
  const int blocks = FixedBlockCount(*layout);
  if (blocks == 0)
    return Fail(error, "merged fixed block: " + CardName(*layout) +
                           " has no built-in answer blocks (versions 1 and 3 of family B, and 5 have)");
  if (request.mergedFixedBlock < 0 || request.mergedFixedBlock >= blocks)
    return Fail(error, "merged fixed block must lie in 0.." + std::to_string(blocks - 1) + " on " + CardName(*layout));
  return true;
}

bool CheckCodeMarkFaults(const CodeGridFaults& faults, const std::string& code, std::string* error) {
  auto marked = [&](int column) { return column >= 0 && column < static_cast<int>(code.size()) && code[column] != '-'; };
  for (int column : faults.solidColumns)
    if (!marked(column))
      return Fail(error, "solid columns: column " + std::to_string(column) + " has no mark in the answer code " + code);
  for (const auto& [column, digit] : faults.extraMarks) {
    if (!marked(column))
      return Fail(error, "extra marks: column " + std::to_string(column) + " has no mark of its own in the answer code " +
                             code);
    if (code[column] == '0' + digit)
      return Fail(error, "extra marks: (" + std::to_string(column) + ", " + std::to_string(digit) +
                             ") is the code's own mark");
  }
  return true;
}

void CutCodeFrame(CardLayout& layout, const std::string& side) {
  if (!layout.codeFrame || side.empty()) return;
  layout.codeFrame->outer = CutOuter(layout, side);
}

void PrintJoiningInk(CardPainter& painter, const CardLayout& layout, const CardRequest& request) {
  if (layout.codeFrame)
    for (const auto& [column, digit] : request.codeFaults.mergedBoxes)
      JoinDown(painter, layout.codeBoxes[column][digit], layout.codeBoxes[column][digit + 1]);
  const int block = request.mergedFixedBlock;
  if (block < 0 || block >= FixedBlockCount(layout)) return;
  // The blank row between option rows 2 and 3, in every strip of the block.
  for (int s = 0; s < 5; ++s) {
    const OptionStrip& strip = layout.strips[5 * block + s];
    JoinDown(painter, strip.options[1], strip.options[2]);
  }
}

}  // namespace cardgen
