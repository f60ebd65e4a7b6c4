// The printed cards. Sizes are card units of the layout the reader resizes a
// straightened card to (680 x 800, or 640 x 945 for version "5"); the version
// mark, the answer-code region and the fixed answer blocks are read on those
// images, so their limits below are limits in these units. Each element
// follows the reading steps named beside it.
//
// Corner marks (FindRingMarks, VezezevoraFinderPatternFinder): a dark ring one
// module wide, a light ring one module wide and a dark centre three modules
// wide, so every line through the centre crosses 1:1:3:1:1; the light ring
// is the ring mark's hole, which has to be nearly square, at least 10 pixels
// and at most an eighth of the shorter side once the scan is reduced to a
// shorter side of 800. A module of 1 mm gives a 5 mm hole, 19 pixels on an
// A4-wide card reduced that way. The mark centres are the card's corners
// (StraightenCard maps them onto the straightened image's corners).
//
// Version mark (ScanVersionBands, FindMarkRects): bars 14 units high (10 to 50
// count), at least 100 wide, 22 to 24 apart (11 to 49), together at least
// three quarters of the card width, in a row whose centre lies in the upper
// half except on "2.1", where the narrow right bar alone tells the card is
// upright. Frames and lines are thin, so the bands' morphology removes them;
// written lines stay narrower than three quarters of the card.
//
// Answer code, "1", "3" and "5" (FindCodeFrame, FindDigitColumns and
// FindDigitRows, LocateCodeBox, ReadCodeCells): a frame inside the region
// (290, 43, 390 x 250) of the 680 x 800 card, its inside at least 2 in and
// half the region wide and high, and, on "1" and "3", inside the band above
// the version row (20 .. row y - 10), three quarters of it high, right of the
// middle; in it nine columns of ten digit boxes "[0]" to "[9]", 20 to 50
// units wide and 5 to 20 high, apart by blank rows and columns. The
// brackets' top and bottom strokes stop short of each other, so no row of an
// unmarked box is dark over seven tenths of it, and the digits of a column
// fill the gap, so no pixel column inside a box column is blank.
//
// Option boxes, "1", "3" and "5": a question is a strip of a solid key box
// (the reference a fill is measured against, ReadMarkedOptions) over the
// option boxes "[A]" to "[D]"; five strips side by side make a block, inside
// a printed answer frame that lies wholly in the answer area below the
// version row (FindAnswerFrame).
// - Family B (LocateBlockGridB; ReadLayoutBlocks on the built-in 680 x 800
//   blocks): key centre 29 below the frame's inside, first option 16 below
//   the key, options 21 apart, block rows 109.5 apart, boxes 22 x 10, every
//   block with blank margins inside the fixed block of its number (three
//   columns at x 21, 234, 450, four rows at y 318, 427, 538, 648, 212 x 110).
// - Family C (LocateBlockGridC with its mask, TrackBoxColumn): family B with
//   the last two blocks replaced by a framed seven-of-five block, its key
//   column's first box centred one box width right of and 12.5 below the
//   frame's corner, rows 18 apart, columns one strip pitch apart, the frame
//   a seventh to a third of the answer frame high, a quarter to two thirds
//   wide (FindBlockFrames).
// - Family A (LocateBlockGridA, reader A's seven-of-five search): exactly
//   five block rows, key centre 19 below the inside, first option 18 below,
//   options 21 apart, rows 104 apart, under a version row at 232; the last row
//   ends after two blocks beside the seven-of-five block.
// - Version "5" (ReadLayoutBlocks on the built-in 640 x 945 blocks): four by
//   four blocks at 15 + 153 c, 375 + 130 r, 153 x 130, each strip inside its
//   own block with blank margins.
//
// Written answers, "2" and "2.1" (the recognition driver's two crops): two
// framed, ruled areas inside the two crops: above the version row (to row
// y - row height + 6) and below it (from row y + 10, card height - row y - 30
// high, - 10 on "2.1").
#include "vezezevora/tests/cardgen/card_layout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace cardgen {
namespace {

constexpr double kBarHeight = 14;
constexpr double kKeyWidth = 22;
constexpr double kKeyHeight = 10;

CardRect Rect(double x, double y, double w, double h) { return CardRect{x, y, w, h}; }

PrintedFrame Frame(double x, double y, double w, double h, double line) { return PrintedFrame{Rect(x, y, w, h), line}; }

// Bars of each version, as (left, width) in units of a 680-wide card.
std::vector<std::pair<double, double>> BarSpans(const std::string& version) {
  if (version == "1") return {{60, 560}};
  if (version == "2") return {{38, 290}, {352, 290}};
  if (version == "2.1") return {{63, 380}, {467, 150}};  // narrow bar right: upright
  if (version == "3") return {{46, 180}, {250, 180}, {454, 180}};
  if (version == "5") return {{26, 108}, {156, 108}, {286, 108}, {416, 108}, {546, 108}};
  return {};
}

void PlaceVersionBars(CardLayout& card, double top, double height) {
  const double sx = card.unitsWide / 680.0;
  for (const auto& [left, width] : BarSpans(card.version)) card.versionBars.push_back(Rect(left * sx, top, width * sx, height));
  card.versionRow = Rect(0, top, card.unitsWide, height);
}

void PlaceCodeBoxes(CardLayout& card, double left, double top, double width, double height, double pitchX, double pitchY) {
  for (int column = 0; column < 9; ++column)
    for (int digit = 0; digit < 10; ++digit)
      card.codeBoxes[column][digit] = Rect(left + pitchX * column, top + pitchY * digit, width, height);
}

// Strips of one block: five questions side by side, key box on top.
void PlaceBlock(CardLayout& card, int firstQuestion, double keyLeft, double keyTop, double pitchX, double firstGap,
                double rowPitch, double boxWidth = kKeyWidth, double boxHeight = kKeyHeight) {
  for (int s = 0; s < 5; ++s) {
    OptionStrip strip;
    strip.question = firstQuestion + s;
    const double x = keyLeft + pitchX * s;
    strip.key = Rect(x, keyTop, boxWidth, boxHeight);
    for (int k = 0; k < 4; ++k) strip.options[k] = Rect(x, keyTop + firstGap + rowPitch * k, boxWidth, boxHeight);
    card.strips.push_back(strip);
  }
}

void AddText(CardLayout& card, std::string text, double x, double baseline, double height, bool bold = false,
             int level = 30) {
  card.texts.push_back(PrintedText{std::move(text), x, baseline, height, bold, level});
}

// A seven-of-five block whose key column's first box is centred one box
// width right of the frame's left edge and 12.5 below its top (the readers
// start tracking one box width in and 12 or 15 down), rows 18 apart, columns
// pitchX apart.
void PlaceSevenOfFive(CardLayout& card, double keyLeft, double keyCentreY, double pitchX, double boxWidth,
                      double boxHeight = kKeyHeight) {
  SevenOfFiveBlock block;
  const double frameX = keyLeft + boxWidth / 2 - boxWidth;
  const double frameY = keyCentreY - 12.5;
  const double right = keyLeft + 7 * pitchX + boxWidth + boxWidth / 2;
  const double bottom = keyCentreY + 4 * 18 + boxHeight / 2 + 8;
  block.frame = Frame(frameX, frameY, right - frameX, bottom - frameY, 1.5);
  for (int r = 0; r < 5; ++r) {
    const double top = keyCentreY + 18 * r - boxHeight / 2;
    block.keys[r] = Rect(keyLeft, top, boxWidth, boxHeight);
    for (int c = 0; c < 7; ++c) block.options[r][c] = Rect(keyLeft + pitchX * (c + 1), top, boxWidth, boxHeight);
  }
  card.sevenOfFive = block;
}

bool Contains(const std::vector<std::pair<int, int>>& places, std::pair<int, int> place) {
  return std::find(places.begin(), places.end(), place) != places.end();
}

const MisprintedBlock* FindMisprint(const BoxGridVariant& variant, int row, int column) {
  for (const MisprintedBlock& m : variant.misprints)
    if (m.row == row && m.column == column) return &m;
  return nullptr;
}

// (row, first column) of the two block places family C's seven-of-five
// block takes: right of the last row's first block (reader C leaves its
// float flag as it is), left of the last row's remaining block or above the
// last row (it floats), or in a row of its own below the last one, its
// middle row over 109 below the last key box (it does not). (-1, -1) for
// no block.
using BlockPlace = std::pair<int, int>;
constexpr BlockPlace kNoPlace{-1, -1};

BlockPlace SevenOfFivePlace(const std::string& where, int rows) {
  if (where.empty()) return {rows - 1, 1};
  if (where == "left") return {rows - 1, 0};
  if (where == "above") return {rows - 2, 1};
  if (where == "below") return {rows, 0};
  return kNoPlace;
}

bool Takes(const BlockPlace& seven, int row, int column) {
  return seven != kNoPlace && row == seven.first && (column == seven.second || column == seven.second + 1);
}

void AddRule(CardLayout& card, double x, double y, double width, double thickness = 1) {
  card.lines.push_back(PrintedLine{Rect(x, y, width, thickness), false});
}

void AddNameField(CardLayout& card, const std::string& label, double x, double baseline, double lineStart,
                  double lineEnd, bool handwritten) {
  AddText(card, label, x, baseline, 8);
  AddRule(card, lineStart, baseline + 2, lineEnd - lineStart);
  if (handwritten) card.writingLines.push_back(WritingLine{lineStart + 4, baseline, (lineEnd - lineStart) * 0.6, 10});
}

// Header of the 680 x 800 cards with an answer code: everything left of
// x 285, where no reader of the code region or the version row looks for
// anything wide or framed. The compact form fits above a version row at 232.
void AddAnswerCardHeader(CardLayout& card, bool compact) {
  AddText(card, "ENGLISH HOMEWORK", 24, 44, 11, true);
  AddText(card, "ANSWER CARD", 24, 66, 14, true);
  AddNameField(card, "Name", 24, 96, 70, 280, true);
  AddNameField(card, "Class", 24, 118, 70, 160, false);
  AddNameField(card, "Date", 170, 118, 205, 280, false);
  const double top = compact ? 130 : 140;
  const double line = compact ? 14 : 16;
  card.otherFrames.push_back(Frame(22, top, 260, compact ? 82 : 118, 1));
  AddText(card, "INSTRUCTIONS", 30, top + 14, compact ? 7 : 8, true);
  AddText(card, "1. Use a 2B pencil only.", 30, top + 14 + line, 7);
  AddText(card, "2. Fill the box completely:", 30, top + 14 + 2 * line, 7);
  const double examples = top + 14 + 3 * line + (compact ? 3 : 5);
  AddText(card, "Right", 36, examples, 7);
  AddText(card, "Wrong", 120, examples, 7);
  for (double x : {76.0, 166.0, 196.0, 226.0}) card.exampleBoxes.push_back(Rect(x, examples - 9, kKeyWidth, kKeyHeight));
  AddText(card, "3. Erase mistakes cleanly.", 30, examples + line + (compact ? 1 : 6), 7);
  if (!compact) AddText(card, "4. Do not fold this card.", 30, examples + 2 * line + 6, 7);
}

// Versions "1" and "3", families B and C: the second reader's spacing.
// Family B has 60 questions in twelve blocks, each inside its fixed block;
// family C has 50, and a seven-of-five block in place of the last two
// blocks, for the third reader. A grid variant changes the number of block
// rows, leaves places blank, misprints blocks, makes the boxes 14 high
// (centred where the 10-high ones are) or moves family C's seven-of-five
// block below, left beside or above the last block row, at the place of
// two blocks; questions are numbered on over every gap.
void BuildFamilyB(CardLayout& card, bool withSevenOfFive, const BoxGridVariant& variant) {
  AddAnswerCardHeader(card, false);
  PlaceVersionBars(card, 274, kBarHeight);  // row y 281: code band 20..271

  card.codeFrame = Frame(300, 48, 372, 218, 2);  // inside 302..670 x 50..264
  AddText(card, "STUDENT NO.", 302, 42, 8, true);
  PlaceCodeBoxes(card, 322, 60, 24, 14, 38, 20);

  card.answerFrame = Frame(8, 303, 664, 469, 2);  // inside 10..670 x 305..770
  const double blockLeft[3] = {36, 250.5, 465};
  const double boxHeight = variant.tallBoxes ? 14 : kKeyHeight;
  const int rows = variant.blockRows > 0 ? variant.blockRows : 4;
  const BlockPlace seven = withSevenOfFive ? SevenOfFivePlace(variant.sevenOfFive, rows) : kNoPlace;
  const int printedRows = std::max(rows, seven.first + 1);
  for (int row = 0; row < printedRows; ++row) {
    const double keyCentre = 334 + 109.5 * row;  // inside top + 29
    for (int column = 0; column < 3; ++column) {
      if (Takes(seven, row, column)) {
        if (column == seven.second) PlaceSevenOfFive(card, blockLeft[column], keyCentre, 40, kKeyWidth, boxHeight);
        continue;
      }
      if (row >= rows || Contains(variant.blankPlaces, {row, column})) continue;
      const MisprintedBlock* misprint = FindMisprint(variant, row, column);
      const int first = static_cast<int>(card.strips.size()) + 1;
      const double dx = misprint ? misprint->shiftX : 0, dy = misprint ? misprint->shiftY : 0;
      PlaceBlock(card, first, blockLeft[column] + dx, keyCentre - boxHeight / 2 + dy, 40, 16, 21, kKeyWidth,
                 boxHeight);
      if (misprint && misprint->missingStrip >= 0)
        card.unprintedBoxes.emplace_back(first + misprint->missingStrip, misprint->missingBox);
    }
  }
}

// Versions "1" and "3", family A: the first reader's spacing, exactly five
// block rows (key box centre 19 below the answer frame's inside, first
// option 18 below the key, options 21 apart, block rows 104 apart) in a
// taller answer area under a version row at 232; four blocks a row of boxes
// 18 wide, 28 apart, and a last row of two blocks ending beside the framed
// seven-of-five block. 90 questions.
void BuildFamilyA(CardLayout& card, const BoxGridVariant& variant) {
  AddAnswerCardHeader(card, true);
  PlaceVersionBars(card, 225, kBarHeight);  // row y 232: code band 20..222

  card.codeFrame = Frame(300, 48, 372, 170, 2);  // inside 302..670 x 50..216
  AddText(card, "STUDENT NO.", 302, 42, 8, true);
  PlaceCodeBoxes(card, 322, 55.5, 24, 11, 38, 16);

  card.answerFrame = Frame(8, 245, 664, 532, 2);  // inside 10..670 x 247..775
  constexpr double kBoxWidth = 18, kPitch = 28, kBlockPitch = 165;
  const double boxHeight = variant.tallBoxes ? 12 : kKeyHeight;
  for (int row = 0; row < 5; ++row) {
    const double keyCentre = 266 + 104 * row;
    for (int column = 0; column < (row < 4 ? 4 : 2); ++column)
      PlaceBlock(card, static_cast<int>(card.strips.size()) + 1, 36 + kBlockPitch * column, keyCentre - boxHeight / 2,
                 kPitch, 18, 21, kBoxWidth, boxHeight);
    if (row == 4 && variant.sevenOfFive != "none")
      PlaceSevenOfFive(card, 36 + kBlockPitch * 2, keyCentre, kPitch, kBoxWidth, boxHeight);
  }
}

void AddWrittenArea(CardLayout& card, const std::string& name, const PrintedFrame& frame, const CardRect& crop,
                    const std::string& label) {
  card.writtenAreas.push_back(WrittenArea{name, frame, crop});
  const CardRect& r = frame.outer;
  AddText(card, label, r.x + 8, r.y + 14, 8, true);
  for (double y = r.y + 40; y <= r.Bottom() - 10; y += 24) {
    card.lines.push_back(PrintedLine{Rect(r.x + 10, y, r.width - 20, 1), true});
    // Written lines stay under 480 units, short of a version row's 510.
    card.writingLines.push_back(WritingLine{r.x + 14, y - 2, 470, 13});
  }
}

// Versions "2" and "2.1": a header and two written-answer areas around the
// version row. The crops follow from the printed row (centre y, height h):
// upper from 0, y - h + 6 high; lower from y + 10, 800 - y - k high, with k
// 30 on "2" and 10 on "2.1".
// A frame's bottom edge lies 1 to 9 units below a multiple of 50, so that no
// band of the version search holds its lower part as a flat wide blob.
void BuildWrittenAnswerCard(CardLayout& card) {
  const bool variant = card.version == "2.1";
  AddText(card, "WRITING ANSWER SHEET", 24, 40, 12, true);
  AddNameField(card, "Name", 24, 68, 70, 260, true);
  AddNameField(card, "Class", 300, 68, 345, 450, false);
  AddNameField(card, "No.", 470, 68, 500, 640, false);

  const double barTop = variant ? 462 : 318;
  PlaceVersionBars(card, barTop, kBarHeight);
  const double rowY = barTop + kBarHeight / 2;
  const double upperEnd = rowY - kBarHeight + 6;
  const double lowerStart = rowY + 10;
  const double lowerHeight = card.unitsHigh - rowY - (variant ? 10 : 30);

  const double upperBottom = variant ? 456 : 306;
  AddWrittenArea(card, "upper", Frame(20, 84, 640, upperBottom - 84, 1.2), Rect(0, 0, card.unitsWide, upperEnd),
                 "TASK 1");
  const double lowerTop = variant ? 488 : 342;
  const double lowerBottom = variant ? 778 : 770;
  AddWrittenArea(card, "lower", Frame(20, lowerTop, 640, lowerBottom - lowerTop, 1.2),
                 Rect(0, lowerStart, card.unitsWide, lowerHeight), "TASK 2");
}

// Version "5": the 640 x 945 card with 80 questions in sixteen blocks. The
// version row and the code region are read after a resize to 680 x 800
// (x by 680/640, y by 800/945), so the limits are met in those units.
void BuildVersion5(CardLayout& card) {
  AddText(card, "ENGLISH HOMEWORK", 20, 48, 12, true);
  AddText(card, "ANSWER CARD", 20, 74, 15, true);
  AddNameField(card, "Name", 20, 110, 66, 262, true);
  AddNameField(card, "Class", 20, 138, 66, 150, false);
  AddNameField(card, "Date", 160, 138, 194, 262, false);
  card.otherFrames.push_back(Frame(18, 160, 246, 160, 1));
  AddText(card, "INSTRUCTIONS", 26, 178, 9, true);
  AddText(card, "1. Use a 2B pencil only.", 26, 200, 8);
  AddText(card, "2. Fill the box completely:", 26, 220, 8);
  AddText(card, "Right", 32, 244, 8);
  AddText(card, "Wrong", 110, 244, 8);
  card.exampleBoxes = {Rect(70, 234, kKeyWidth, kKeyHeight), Rect(156, 234, kKeyWidth, kKeyHeight),
                       Rect(184, 234, kKeyWidth, kKeyHeight), Rect(212, 234, kKeyWidth, kKeyHeight)};
  AddText(card, "3. Erase mistakes cleanly.", 26, 274, 8);
  AddText(card, "4. Do not fold this card.", 26, 296, 8);

  PlaceVersionBars(card, 342, 16.5);  // row y 296 in 800 units

  card.codeFrame = Frame(278, 56, 354, 274, 2);  // inside 297..669 x 49..278 in 680 x 800 units
  AddText(card, "STUDENT NO.", 280, 48, 8, true);
  PlaceCodeBoxes(card, 300, 72, 22, 16, 36, 25);

  card.answerFrame = Frame(6, 364, 628, 542, 2);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      PlaceBlock(card, (row * 4 + column) * 5 + 1, 15 + 153 * column + 11.5, 375 + 130 * row + 17, 27, 20, 22);
}

bool Refuse(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

std::string Place(const std::pair<int, int>& place) {
  return "(" + std::to_string(place.first) + ", " + std::to_string(place.second) + ")";
}

// A place of a question block on a family B or C grid: inside the rows,
// not where the seven-of-five block stands.
bool CheckBlockPlace(const BlockPlace& place, int rows, const BlockPlace& seven,
                     const std::string& what, std::string* error) {
  const auto [row, column] = place;
  if (row < 0 || row >= rows || column < 0 || column > 2)
    return Refuse(error, what + ": block " + Place(place) + " is not on the grid (rows 0.." + std::to_string(rows - 1) +
                             ", columns 0..2)");
  if (Takes(seven, row, column))
    return Refuse(error, what + ": block " + Place(place) + " is where the seven-of-five block stands");
  return true;
}

bool CheckMisprints(const BoxGridVariant& v, int rows, const BlockPlace& seven,
                    std::string* error) {
  std::set<std::pair<int, int>> seen;
  for (const MisprintedBlock& m : v.misprints) {
    const std::pair<int, int> place(m.row, m.column);
    if (!CheckBlockPlace(place, rows, seven, "misprinted block", error)) return false;
    if (Contains(v.blankPlaces, place)) return Refuse(error, "misprinted block: " + Place(place) + " is left blank");
    if (!seen.insert(place).second) return Refuse(error, "misprinted block: " + Place(place) + " is listed twice");
    if (!(std::fabs(m.shiftX) <= 20 && std::fabs(m.shiftY) <= 20))
      return Refuse(error, "misprinted block: a shift must lie in -20..20 units");
    const bool noBox = m.missingStrip == -1 && m.missingBox == -1;
    if (!noBox && (m.missingStrip < 0 || m.missingStrip > 4 || m.missingBox < 0 || m.missingBox > 4))
      return Refuse(error, "misprinted block: the missing box is a strip 0..4 and a box 0..4 (0 the key box)");
  }
  return true;
}

bool CheckGridVariant(const BoxGridVariant& v, const std::string& family, std::string* error) {
  if (v.IsDefault()) return true;
  if (family.empty()) return Refuse(error, "box grid variants need an option-box family (versions 1 and 3)");
  const std::string& s = v.sevenOfFive;
  if (family == "A") {
    if (!s.empty() && s != "none") return Refuse(error, "seven-of-five place \"" + s + "\": family A takes only none");
    if (v.blockRows != 0 || !v.blankPlaces.empty() || !v.misprints.empty())
      return Refuse(error, "family A keeps its five block rows: no block rows, blank places or misprints");
    return true;
  }
  if (family == "B" && !s.empty()) return Refuse(error, "seven-of-five place: family B has no seven-of-five block");
  if (family == "C" && !s.empty() && s != "below" && s != "left" && s != "above")
    return Refuse(error, "seven-of-five place \"" + s + "\": below, left or above is expected on family C");
  if (v.blockRows < 0 || v.blockRows > 4) return Refuse(error, "block rows must lie in 1..4");
  const int rows = v.blockRows > 0 ? v.blockRows : 4;
  if (s == "below" && rows > 3) return Refuse(error, "seven-of-five place below: at most 3 block rows leave room for it");
  if (s == "above" && rows < 2) return Refuse(error, "seven-of-five place above: it needs 2 block rows or more");
  const BlockPlace seven = family == "C" ? SevenOfFivePlace(s, rows) : kNoPlace;
  std::set<std::pair<int, int>> blank;
  for (const std::pair<int, int>& place : v.blankPlaces) {
    if (!CheckBlockPlace(place, rows, seven, "blank place", error)) return false;
    if (!blank.insert(place).second) return Refuse(error, "blank place: " + Place(place) + " is listed twice");
  }
  const int questionBlocks = 3 * rows - (seven != kNoPlace && seven.first < rows ? 2 : 0);
  if (static_cast<int>(blank.size()) >= questionBlocks) return Refuse(error, "blank places: no question block is left");
  return CheckMisprints(v, rows, seven, error);
}

// Shifted blocks stay inside the answer frame's inside.
bool CheckShiftedBlocks(const CardLayout& card, const BoxGridVariant& v, std::string* error) {
  if (v.misprints.empty() || !card.answerFrame) return true;
  const CardRect inner = card.answerFrame->Inner();
  for (const OptionStrip& strip : card.strips)
    for (const CardRect& r : {strip.key, strip.options[3]})
      if (r.x < inner.x + 2 || r.Right() > inner.Right() - 2 || r.y < inner.y + 2 || r.Bottom() > inner.Bottom() - 2)
        return Refuse(error, "misprinted block: question " + std::to_string(strip.question) +
                                 " is shifted out of the answer frame");
  return true;
}

}  // namespace

CardRect PrintedFrame::Inner() const {
  return CardRect{outer.x + line, outer.y + line, outer.width - 2 * line, outer.height - 2 * line};
}

bool IsKnownVersion(const std::string& version) {
  return version == "1" || version == "2" || version == "2.1" || version == "3" || version == "5";
}

bool IsKnownFamily(const std::string& family) { return family == "A" || family == "B" || family == "C"; }

std::optional<CardLayout> MakeCardLayout(const std::string& version, const std::string& family) {
  return MakeCardLayout(version, family, BoxGridVariant{}, nullptr);
}

std::optional<CardLayout> MakeCardLayout(const std::string& version, const std::string& family,
                                         const BoxGridVariant& variant, std::string* error) {
  const bool hasFamily = version == "1" || version == "3";
  if (!IsKnownVersion(version) || (hasFamily && !IsKnownFamily(family))) {
    if (error) *error = "no card for version " + version + " family " + family;
    return std::nullopt;
  }
  if (!CheckGridVariant(variant, hasFamily ? family : "", error)) return std::nullopt;
  CardLayout card;
  card.version = version;
  card.family = hasFamily ? family : "";
  card.gridVariant = !variant.IsDefault();
  if (version == "5") {
    // A4: 640 x 945 units of 0.29 mm between the mark centres.
    card.size = LayoutSize::k640x945;
    card.unitsWide = 640;
    card.unitsHigh = 945;
    card.unitMm = 0.29;
    card.paperWidthMm = 210;
    card.paperHeightMm = 297;
    card.originXmm = (210 - 640 * 0.29) / 2;
    card.originYmm = (297 - 945 * 0.29) / 2;
    BuildVersion5(card);
  } else if (version == "2" || version == "2.1") {
    BuildWrittenAnswerCard(card);
  } else if (family == "A") {
    BuildFamilyA(card, variant);
  } else {
    BuildFamilyB(card, family == "C", variant);
  }
  if (!CheckShiftedBlocks(card, variant, error)) return std::nullopt;
  return card;
}

}  // namespace cardgen
