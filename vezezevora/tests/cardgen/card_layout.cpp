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
                double rowPitch, double boxWidth = kKeyWidth) {
  for (int s = 0; s < 5; ++s) {
    OptionStrip strip;
    strip.question = firstQuestion + s;
    const double x = keyLeft + pitchX * s;
    strip.key = Rect(x, keyTop, boxWidth, kKeyHeight);
    for (int k = 0; k < 4; ++k) strip.options[k] = Rect(x, keyTop + firstGap + rowPitch * k, boxWidth, kKeyHeight);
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
void PlaceSevenOfFive(CardLayout& card, double keyLeft, double keyCentreY, double pitchX, double boxWidth) {
  SevenOfFiveBlock block;
  const double frameX = keyLeft + boxWidth / 2 - boxWidth;
  const double frameY = keyCentreY - 12.5;
  const double right = keyLeft + 7 * pitchX + boxWidth + boxWidth / 2;
  const double bottom = keyCentreY + 4 * 18 + kKeyHeight / 2 + 8;
  block.frame = Frame(frameX, frameY, right - frameX, bottom - frameY, 1.5);
  for (int r = 0; r < 5; ++r) {
    const double top = keyCentreY + 18 * r - kKeyHeight / 2;
    block.keys[r] = Rect(keyLeft, top, boxWidth, kKeyHeight);
    for (int c = 0; c < 7; ++c) block.options[r][c] = Rect(keyLeft + pitchX * (c + 1), top, boxWidth, kKeyHeight);
  }
  card.sevenOfFive = block;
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
// blocks, for the third reader.
void BuildFamilyB(CardLayout& card, bool withSevenOfFive) {
  AddAnswerCardHeader(card, false);
  PlaceVersionBars(card, 274, kBarHeight);  // row y 281: code band 20..271

  card.codeFrame = Frame(300, 48, 372, 218, 2);  // inside 302..670 x 50..264
  AddText(card, "STUDENT NO.", 302, 42, 8, true);
  PlaceCodeBoxes(card, 322, 60, 24, 14, 38, 20);

  card.answerFrame = Frame(8, 303, 664, 469, 2);  // inside 10..670 x 305..770
  const double blockLeft[3] = {36, 250.5, 465};
  for (int row = 0; row < 4; ++row) {
    const double keyCentre = 334 + 109.5 * row;  // inside top + 29
    for (int column = 0; column < 3; ++column) {
      if (withSevenOfFive && row == 3 && column > 0) continue;
      PlaceBlock(card, static_cast<int>(card.strips.size()) + 1, blockLeft[column], keyCentre - kKeyHeight / 2, 40, 16,
                 21);
    }
    if (withSevenOfFive && row == 3) PlaceSevenOfFive(card, blockLeft[1], keyCentre, 40, kKeyWidth);
  }
}

// Versions "1" and "3", family A: the first reader's spacing, exactly five
// block rows (key box centre 19 below the answer frame's inside, first
// option 18 below the key, options 21 apart, block rows 104 apart) in a
// taller answer area under a version row at 232; four blocks a row of boxes
// 18 wide, 28 apart, and a last row of two blocks ending beside the framed
// seven-of-five block. 90 questions.
void BuildFamilyA(CardLayout& card) {
  AddAnswerCardHeader(card, true);
  PlaceVersionBars(card, 225, kBarHeight);  // row y 232: code band 20..222

  card.codeFrame = Frame(300, 48, 372, 170, 2);  // inside 302..670 x 50..216
  AddText(card, "STUDENT NO.", 302, 42, 8, true);
  PlaceCodeBoxes(card, 322, 55.5, 24, 11, 38, 16);

  card.answerFrame = Frame(8, 245, 664, 532, 2);  // inside 10..670 x 247..775
  constexpr double kBoxWidth = 18, kPitch = 28, kBlockPitch = 165;
  for (int row = 0; row < 5; ++row) {
    const double keyCentre = 266 + 104 * row;
    for (int column = 0; column < (row < 4 ? 4 : 2); ++column)
      PlaceBlock(card, static_cast<int>(card.strips.size()) + 1, 36 + kBlockPitch * column, keyCentre - kKeyHeight / 2,
                 kPitch, 18, 21, kBoxWidth);
    if (row == 4) PlaceSevenOfFive(card, 36 + kBlockPitch * 2, keyCentre, kPitch, kBoxWidth);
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

}  // namespace

CardRect PrintedFrame::Inner() const {
  return CardRect{outer.x + line, outer.y + line, outer.width - 2 * line, outer.height - 2 * line};
}

bool IsKnownVersion(const std::string& version) {
  return version == "1" || version == "2" || version == "2.1" || version == "3" || version == "5";
}

bool IsKnownFamily(const std::string& family) { return family == "A" || family == "B" || family == "C"; }

std::optional<CardLayout> MakeCardLayout(const std::string& version, const std::string& family) {
  const bool hasFamily = version == "1" || version == "3";
  if (!IsKnownVersion(version) || (hasFamily && !IsKnownFamily(family))) return std::nullopt;
  CardLayout card;
  card.version = version;
  card.family = hasFamily ? family : "";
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
    BuildFamilyA(card);
  } else {
    BuildFamilyB(card, family == "C");
  }
  return card;
}

}  // namespace cardgen
