// What is printed on an answer card and where, in card units: the frame
// spanned by the four corner-mark centres, (0, 0) at the top-left mark and
// (unitsWide, unitsHigh) at the bottom-right one, which is the image the
// reader straightens the card to. Every element's place follows the reading
// rules it has to satisfy (see card_layout.cpp for which rule fixes what).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cardgen {

struct CardRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
  double CentreX() const { return x + width / 2; }
  double CentreY() const { return y + height / 2; }
  bool operator==(const CardRect&) const = default;
};

// A rectangular outline printed as a line of the given thickness inside outer.
struct PrintedFrame {
  CardRect outer;
  double line = 1;
  CardRect Inner() const;
};

// One question: a solid key box (with its number in white) over the four
// option boxes "[A]" to "[D]".
struct OptionStrip {
  int question = 0;
  CardRect key;
  std::array<CardRect, 4> options;
};

// Five blanks answered with one of seven options: a framed block of eight
// columns of five boxes, column 0 the solid key boxes of the blank numbers.
struct SevenOfFiveBlock {
  PrintedFrame frame;
  std::array<CardRect, 5> keys;
  std::array<std::array<CardRect, 7>, 5> options;  // [blank][option]
};

struct PrintedText {
  std::string text;
  double x = 0;         // left end
  double baseline = 0;
  double height = 0;    // cap height
  bool bold = false;
  int level = 30;       // grey of the ink
};

// A line of ink; dotted lines are printed light, as ruled writing lines are.
struct PrintedLine {
  CardRect rect;
  bool dotted = false;
};

// A place where a student writes by hand: a name line or a ruled line of a
// written-answer area. Writing stays inside width, which keeps any written
// line narrower than a version bar row.
struct WritingLine {
  double x = 0;
  double baseline = 0;
  double width = 0;
  double letterHeight = 0;
};

// A written-answer area of a version "2" or "2.1" card: the printed frame and
// the rectangle the reader crops for it, both in card units.
struct WrittenArea {
  std::string name;
  PrintedFrame frame;
  CardRect crop;
};

enum class LayoutSize { k680x800, k640x945 };

// A block of a family B or C grid printed wrongly: moved off its place by
// (shiftX, shiftY) units, and/or one box of one strip left unprinted.
struct MisprintedBlock {
  int row = 0;     // block row, from 0
  int column = 0;  // block column, 0 .. 2
  double shiftX = 0;
  double shiftY = 0;
  int missingStrip = -1;  // 0 .. 4 with missingBox, or -1
  int missingBox = -1;    // 0 the key box, 1 .. 4 an option box
  bool operator==(const MisprintedBlock&) const = default;
};

// Other option-box grids of families A, B and C than the ones they print
// by default; the default value changes nothing.
struct BoxGridVariant {
  // Where the seven-of-five block stands: "" where the family puts it;
  // "none" leaves family A without it; "below", "left" or "above" the last
  // block row move family C's.
  std::string sevenOfFive;
  int blockRows = 0;  // families B and C: 1 .. 4 block rows; 0 keeps 4
  std::vector<std::pair<int, int>> blankPlaces;  // (row, column) of B and C blocks left out
  std::vector<MisprintedBlock> misprints;
  bool tallBoxes = false;  // boxes 12 units high on family A, 14 on B and C, not 10
  bool IsDefault() const { return *this == BoxGridVariant{}; }
  bool operator==(const BoxGridVariant&) const = default;
};

struct CardLayout {
  std::string version;  // "1", "2", "2.1", "3" or "5"
  std::string family;   // option-box family of versions "1" and "3": "B", "A" or "C"
  LayoutSize size = LayoutSize::k680x800;
  int unitsWide = 680;
  int unitsHigh = 800;
  double unitMm = 0.28;
  double paperWidthMm = 210;
  double paperHeightMm = 244;
  double originXmm = 9.8;  // paper position of the top-left mark centre
  double originYmm = 10;
  double markModuleMm = 1.0;  // a corner mark is 7 modules wide

  std::vector<CardRect> versionBars;
  CardRect versionRow;  // the band the bars stand in

  std::optional<PrintedFrame> codeFrame;
  std::array<std::array<CardRect, 10>, 9> codeBoxes{};  // [column][digit]

  std::optional<PrintedFrame> answerFrame;
  std::vector<OptionStrip> strips;
  std::optional<SevenOfFiveBlock> sevenOfFive;
  // Boxes a misprint left out: (question, 0 the key box or 1 .. 4 an option).
  std::vector<std::pair<int, int>> unprintedBoxes;
  bool gridVariant = false;  // printed with a BoxGridVariant other than the default

  std::vector<WrittenArea> writtenAreas;
  std::vector<PrintedFrame> otherFrames;
  std::vector<PrintedLine> lines;
  std::vector<PrintedText> texts;
  std::vector<WritingLine> writingLines;
  // Example boxes of the instructions: one filled, the others wrongly marked.
  std::vector<CardRect> exampleBoxes;

  int QuestionCount() const { return static_cast<int>(strips.size()); }
};

// The printed card of a version ("1", "2", "2.1", "3", "5") and, for "1" and
// "3", an option-box family ("B", "A", "C"; other versions ignore it).
// Returns nothing for an unknown version or family.
std::optional<CardLayout> MakeCardLayout(const std::string& version, const std::string& family = "B");
// The same card with another option-box grid; nothing, with error set to
// the first bad value, for a variant the card cannot have.
std::optional<CardLayout> MakeCardLayout(const std::string& version, const std::string& family,
                                         const BoxGridVariant& variant, std::string* error);

bool IsKnownVersion(const std::string& version);
bool IsKnownFamily(const std::string& family);

}  // namespace cardgen
