// Printed faults: each one changes the card where it says and nowhere else,
// its truth says what was drawn, and requests that cannot be printed are
// refused by name.
#include "vezezevora/tests/cardgen/printed_faults.h"

#include <gtest/gtest.h>

#include <functional>

#include <opencv2/imgproc.hpp>

#include "vezezevora/tests/cardgen/card_image_checks.h"
#include "vezezevora/tests/cardgen/sidecar.h"

namespace cardgen {
namespace {

// Every test compares a faulted card against this one request, so dpi, seed and code are fixed;
// with the code "314159265" column 0 marks digit 3 and column 8 marks digit 5.
CardRequest Plain(const std::string& version) {
  CardRequest r;
  r.version = version;
  r.dpi = 150;
  r.seed = 12;
  r.answerCode = "314159265";
  return r;
}

// A failed generation is recorded as a non-fatal expectation and an empty card is returned, so the
// test goes on and fails on its later checks.
GeneratedCard GeneratePrinted(const CardRequest& request) {
  std::string error;
  std::optional<GeneratedCard> card = GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : GeneratedCard{};
}

// Same pattern as GeneratePrinted: a missing layout is reported and an empty one returned.
CardLayout PrintedLayout(const std::string& version) {
  std::optional<CardLayout> layout = MakeCardLayout(version);
  EXPECT_TRUE(layout);
  return layout ? *layout : CardLayout{};
}

// Pixels that differ between two cards of one geometry, outside the given
// card rectangles grown by margin units.
int ChangedOutside(const GeneratedCard& a, const GeneratedCard& b, const std::vector<CardRect>& allowed, double margin) {
  // The comparison gives a mask that is nonzero wherever the two images differ; the mask over each
  // allowed rectangle, taken with -margin so it grows the rectangle, is then cleared, and whatever
  // differs beyond them is counted.
  cv::Mat changed = a.image != b.image;
  for (const CardRect& r : allowed) changed.setTo(0, checks::RectMask(a.truth, r, -margin));
  return cv::countNonZero(changed);
}

int ChangedInside(const GeneratedCard& a, const GeneratedCard& b, const CardRect& rect) {
  cv::Mat changed = a.image != b.image;
  // The mask of the rectangle is inverted so that only differences inside it are counted.
  changed.setTo(0, ~checks::RectMask(a.truth, rect, 0));
  return cv::countNonZero(changed);
}

// The blank row between a box and the one below it, as wide as the box.
CardRect GapBelow(const CardRect& upper, const CardRect& lower) {
  // The height is the distance from the upper box's bottom to the lower box's top, so touching
  // boxes give a zero-height gap.
  return {upper.x, upper.Bottom(), upper.width, lower.y - upper.Bottom()};
}

// A thin vertical slice through the middle of a gap, where joining ink runs.
CardRect MiddleOf(const CardRect& gap) { return {gap.CentreX() - 1.5, gap.y + 0.5, 3, gap.height - 1}; }

TEST(CardgenFaults, SolidAndExtraMarksInkTheirBoxesOnly) {
  for (const char* version : {"1", "5"}) {
    SCOPED_TRACE(version);
    const CardLayout layout = PrintedLayout(version);
    const GeneratedCard plain = GeneratePrinted(Plain(version));
    CardRequest request = Plain(version);
    request.codeFaults.solidColumns = {0, 8};
    request.codeFaults.extraMarks = {{2, 7}, {8, 0}};
    const GeneratedCard faulted = GeneratePrinted(request);

    // The solid boxes are the code's own digits (3 in column 0, 5 in column 8); the extra boxes
    // are 7 in column 2 (code digit 4) and 0 in column 8 (code digit 5), so neither is already
    // marked.
    const CardRect solid0 = layout.codeBoxes[0][3], solid8 = layout.codeBoxes[8][5];
    const CardRect extra2 = layout.codeBoxes[2][7], extra8 = layout.codeBoxes[8][0];
    // Ink to the box's edge, outline included: even the rim is as dark as print.
    for (const CardRect& box : {solid0, solid8}) {
      cv::Mat inside = faulted.image.clone();
      double lightest = 0;
      // The lightest pixel under the box's mask must still be within 12 grey levels of printed
      // ink, so the fill reaches right to the rim.
      cv::minMaxLoc(inside, nullptr, &lightest, nullptr, nullptr, checks::RectMask(faulted.truth, box, 0.7));
      EXPECT_LT(lightest, kInkLevel + 12) << "box at " << box.x << ", " << box.y;
    }
    for (const CardRect& box : {extra2, extra8}) EXPECT_LT(checks::MeanInside(faulted.image, faulted.truth, box, 1), 120);
    // The extra box differs from the plain card, which shows that the mark is new ink and not the
    // code's own mark.
    EXPECT_GT(ChangedInside(plain, faulted, extra2), 0);
    // Nothing may change outside the four touched boxes grown by 2.5 units, so the faults leave
    // every other box and all the text untouched.
    EXPECT_EQ(ChangedOutside(plain, faulted, {solid0, solid8, extra2, extra8}, 2.5), 0);
    // The faults draw marks but do not alter the answer code recorded in the truth.
    EXPECT_EQ(faulted.truth.answerCode, plain.truth.answerCode);
  }
}

TEST(CardgenFaults, TruthListsSolidAndExtraMarksAndReadsBack) {
  CardRequest request = Plain("3");
  // Column 4 of "314159265" is digit 5, hence the solid mark expected at option 5; the extra mark
  // (1, 0) is off the column's own digit 1.
  request.codeFaults.solidColumns = {4};
  request.codeFaults.extraMarks = {{1, 0}};
  const GeneratedCard card = GeneratePrinted(request);
  const CardLayout layout = PrintedLayout("3");
  int solid = 0, extra = 0;
  for (const StudentMark& m : card.truth.marks) {
    if (m.field != "code") continue;
    // Each code mark recorded in the truth must point at the very box the layout gives for its
    // column and digit.
    EXPECT_EQ(m.box, layout.codeBoxes[m.index][m.option]);
    if (m.style == MarkStyle::kSolid) {
      EXPECT_EQ(m.index, 4);
      EXPECT_EQ(m.option, 5);
      ++solid;
    }
    if (m.index == 1 && m.option == 0) {
      // An extra mark is recorded with the ordinary fill style, not as solid.
      EXPECT_EQ(m.style, MarkStyle::kFill);
      ++extra;
    }
  }
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(extra, 1);
  std::string error;
  // Writing the sidecar JSON and parsing it back must reproduce the truth exactly, fault marks
  // included.
  const std::optional<Sidecar> back = ParseSidecar(SidecarJson(card.request, card.truth, "card.png"), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->truth, card.truth);
}

TEST(CardgenFaults, MergedCodeBoxesAreJoinedAcrossTheBlankRowOnly) {
  for (const char* version : {"1", "5"}) {
    SCOPED_TRACE(version);
    const CardLayout layout = PrintedLayout(version);
    const GeneratedCard plain = GeneratePrinted(Plain(version));
    CardRequest request = Plain(version);
    // A merged box joins digit d to d + 1 below it, which is why digit 8 is the highest that can
    // be merged; the three picks cover the first, a middle and the last column.
    request.codeFaults.mergedBoxes = {{0, 0}, {6, 4}, {8, 8}};
    const GeneratedCard faulted = GeneratePrinted(request);
    std::vector<CardRect> gaps;
    for (const auto& [column, digit] : request.codeFaults.mergedBoxes)
      gaps.push_back(GapBelow(layout.codeBoxes[column][digit], layout.codeBoxes[column][digit + 1]));
    for (const CardRect& gap : gaps) {
      // The gap is blank on the plain card (above 200) and inked on the faulted one (below 60).
      EXPECT_GT(checks::MeanInside(plain.image, plain.truth, MiddleOf(gap), 0), 200);
      EXPECT_LT(checks::MeanInside(faulted.image, faulted.truth, MiddleOf(gap), 0), 60);
    }
    // The gap beside a joined one stays blank.
    const CardRect neighbour = GapBelow(layout.codeBoxes[7][8], layout.codeBoxes[7][9]);
    EXPECT_GT(checks::MeanInside(faulted.image, faulted.truth, MiddleOf(neighbour), 0), 200);
    // Only the joined gaps, grown by one unit, may differ from the plain card.
    EXPECT_EQ(ChangedOutside(plain, faulted, gaps, 1), 0);
  }
}

TEST(CardgenFaults, MergedFixedBlockJoinsEveryStripOfThatBlockOnly) {
  // Blocks 11 and 15 are the last of the twelve and sixteen blocks on those cards; 4 is a middle
  // block of card "3".
  const std::pair<const char*, int> cases[] = {{"1", 11}, {"3", 4}, {"5", 15}};
  for (const auto& [version, block] : cases) {
    SCOPED_TRACE(version);
    const CardLayout layout = PrintedLayout(version);
    CardRequest request = Plain(version);
    // Both cards are made with the same explicit empty answers, so any difference comes from
    // mergedFixedBlock alone.
    request.answers = std::map<int, std::vector<int>>{};
    const GeneratedCard plain = GeneratePrinted(request);
    request.mergedFixedBlock = block;
    const GeneratedCard faulted = GeneratePrinted(request);
    std::vector<CardRect> gaps;
    for (int s = 0; s < 5; ++s) {
      // Block b holds strips 5b to 5b + 4; block 11, for example, covers strips 55 to 59, and each
      // of them is joined between options 1 and 2.
      const OptionStrip& strip = layout.strips[5 * block + s];
      gaps.push_back(GapBelow(strip.options[1], strip.options[2]));
      EXPECT_LT(checks::MeanInside(faulted.image, faulted.truth, MiddleOf(gaps.back()), 0), 60) << "strip " << s;
      // The other blank rows of the strip stay blank.
      const CardRect other = GapBelow(strip.options[0], strip.options[1]);
      EXPECT_GT(checks::MeanInside(faulted.image, faulted.truth, MiddleOf(other), 0), 200) << "strip " << s;
    }
    EXPECT_EQ(ChangedOutside(plain, faulted, gaps, 1), 0);
  }
}

// A thin band of the card, in 680 x 800 units of the working card, mapped
// to the layout's own units.
CardRect Working(const CardLayout& layout, double x, double y, double width, double height) {
  // The scale factors take working units to layout units; for example, a layout 1360 units wide
  // gives sx = 2, so working x 684.3 becomes 1368.6.
  const double sx = layout.unitsWide / 680.0, sy = layout.unitsHigh / 800.0;
  return {x * sx, y * sy, width * sx, height * sy};
}

// The four sides of a printed frame.
std::vector<CardRect> Sides(const PrintedFrame& frame) {
  const CardRect& o = frame.outer;
  const double t = frame.line;
  // The sides are returned in the order top, bottom, left, right, each one line thick and lying
  // inside the outer rectangle.
  return {{o.x, o.y, o.width, t}, {o.x, o.Bottom() - t, o.width, t}, {o.x, o.y, t, o.height}, {o.Right() - t, o.y, t, o.height}};
}

TEST(CardgenFaults, CutFrameSideLiesOutsideTheCutAndOnlyTheFrameMoves) {
  for (const char* version : {"1", "3", "5"}) {
    const CardLayout layout = PrintedLayout(version);
    const double sx = layout.unitsWide / 680.0, sy = layout.unitsHigh / 800.0;
    const CardRect inner = layout.codeFrame->Inner();
    // The inner edges are taken back to working units and pulled in, by 2 units across and 4 units
    // vertically, so the probe bands miss the side strokes.
    const double left = inner.x / sx + 2, right = inner.Right() / sx - 2;  // clear of the side strokes
    const double top = inner.y / sy + 4, bottom = inner.Bottom() / sy - 4;
    const GeneratedCard plain = GeneratePrinted(Plain(version));
    for (const char* side : {"right", "top"}) {
      SCOPED_TRACE(std::string(version) + " " + side);
      CardRequest request = Plain(version);
      request.codeFaults.frameCut = side;
      const GeneratedCard cut = GeneratePrinted(request);
      // The cut is also applied to a copy of the layout, so that both the old and the moved frame
      // sides can be allowed to change.
      CardLayout moved = layout;
      CutCodeFrame(moved, side);
      std::vector<CardRect> outlines = Sides(*layout.codeFrame);
      for (const CardRect& r : Sides(*moved.codeFrame)) outlines.push_back(r);
      EXPECT_EQ(ChangedOutside(plain, cut, outlines, 1), 0);
      // Moving a frame side must leave every digit box where it was.
      EXPECT_EQ(moved.codeBoxes, layout.codeBoxes);
      if (std::string(side) == "right") {
        // The side stands right of the card's edge at x 680; inside the card
        // the frame is open.
        EXPECT_LT(checks::MeanInside(cut.image, cut.truth, Working(layout, 684.3, top, 1.4, bottom - top), 0), 80);
        EXPECT_GT(checks::MeanInside(cut.image, cut.truth, Working(layout, right, top, 681 - right, bottom - top), 0), 235);
      } else {
        // The side stands above the code band's top at y 20; from there down
        // to the text above the boxes the frame is open.
        EXPECT_LT(checks::MeanInside(cut.image, cut.truth, Working(layout, left, 15.8, right - left, 1.4), 0), 80);
        EXPECT_GT(checks::MeanInside(cut.image, cut.truth, Working(layout, left, 18.5, right - left, 10), 0), 235);
      }
    }
  }
}

TEST(CardgenFaults, RequestsThatCannotBePrintedAreRefusedByName) {
  struct Case {
    const char* version;
    std::function<void(CardRequest&)> change;
    const char* words;
  };
  // Each case is a version, a change made to the plain request, and words the refusal must
  // contain; with code "12" only columns 0 and 1 carry marks, and (1, 2) is column 1's own digit.
  const Case cases[] = {
      {"2", [](CardRequest& r) { r.answerCode.reset(); r.codeFaults.solidColumns = {0}; }, "no answer-code grid"},
      {"2.1", [](CardRequest& r) { r.answerCode.reset(); r.codeFaults.frameCut = "top"; }, "no answer-code grid"},
      {"1", [](CardRequest& r) { r.codeFaults.solidColumns = {9}; }, "solid columns: 9"},
      {"1", [](CardRequest& r) { r.codeFaults.solidColumns = {2, 2}; }, "twice"},
      {"1", [](CardRequest& r) { r.codeFaults.extraMarks = {{0, 10}}; }, "extra marks: (0, 10)"},
      {"1", [](CardRequest& r) { r.codeFaults.extraMarks = {{-1, 3}}; }, "extra marks: (-1, 3)"},
      {"1", [](CardRequest& r) { r.codeFaults.mergedBoxes = {{3, 9}}; }, "merged boxes: (3, 9)"},
      {"1", [](CardRequest& r) { r.codeFaults.mergedBoxes = {{3, 2}, {3, 2}}; }, "twice"},
      {"1", [](CardRequest& r) { r.codeFaults.frameCut = "left"; }, "frame cut \"left\""},
      {"1", [](CardRequest& r) { r.answerCode = "12"; r.codeFaults.solidColumns = {5}; }, "column 5 has no mark"},
      {"1", [](CardRequest& r) { r.answerCode = "12"; r.codeFaults.extraMarks = {{4, 1}}; }, "column 4 has no mark"},
      {"1", [](CardRequest& r) { r.answerCode = "12"; r.codeFaults.extraMarks = {{1, 2}}; }, "code's own mark"},
      {"1", [](CardRequest& r) { r.mergedFixedBlock = 12; }, "0..11"},
      {"1", [](CardRequest& r) { r.mergedFixedBlock = -2; }, "0..11"},
      {"5", [](CardRequest& r) { r.mergedFixedBlock = 16; }, "0..15"},
      {"2", [](CardRequest& r) { r.answerCode.reset(); r.mergedFixedBlock = 0; }, "no built-in answer blocks"},
  };
  for (const Case& c : cases) {
    CardRequest request = Plain(c.version);
    c.change(request);
    std::string error;
    // A refusal is an empty optional; the error text must name the fault, not just fail.
    EXPECT_FALSE(GenerateCard(request, &error)) << c.words;
    EXPECT_NE(error.find(c.words), std::string::npos) << "wanted " << c.words << ", got: " << error;
  }
  for (const char* family : {"A", "C"}) {
    CardRequest request = Plain("1");
    request.family = family;
    request.mergedFixedBlock = 0;
    std::string error;
    // Families A and C are checked through ValidateRequest on card "1", which has built-in blocks
    // only on family B.
    EXPECT_FALSE(ValidateRequest(request, &error)) << family;
    EXPECT_NE(error.find("no built-in answer blocks"), std::string::npos) << error;
  }
}

// The code frame's bottom side would have to go between the end of the
// code band and the version bars; no card leaves room for it there.
TEST(CardgenFaults, BottomCutIsRefusedWhereTheVersionRowLeavesNoRoom) {
  for (const auto& [version, family] : {std::pair{"1", "B"}, {"3", "A"}, {"3", "C"}, {"5", ""}}) {
    SCOPED_TRACE(std::string(version) + family);
    CardRequest request = Plain(version);
    request.family = family;
    request.codeFaults.frameCut = "bottom";
    std::string error;
    EXPECT_FALSE(GenerateCard(request, &error));
    EXPECT_NE(error.find("no room for the code frame's bottom side"), std::string::npos) << error;
    const CardLayout layout = *MakeCardLayout(version, family);
    const double sy = layout.unitsHigh / 800.0;
    // For card "5" the code band ends at working y 293; on the other cards it ends 10 units above
    // the middle of the version row.
    const double bandEnd = version == std::string("5") ? 293 : layout.versionRow.CentreY() / sy - 10;
    // The room between the band's end and the version row's top is less than the 2.5-unit
    // clearance plus the frame's line thickness plus 4 units that a bottom side would take.
    EXPECT_LT(layout.versionRow.y / sy - bandEnd, 2.5 + layout.codeFrame->line / sy + 4);
  }
}

TEST(CardgenFaults, FaultedRequestsAreReproducible) {
  CardRequest request = Plain("1");
  request.codeFaults = {{3}, {{0, 0}}, {{5, 5}}, "right"};
  request.mergedFixedBlock = 2;
  // Noise is added so that the seeded random streams are exercised as well as the faults.
  request.degrade.noiseSigma = 6;
  const GeneratedCard first = GeneratePrinted(request);
  const GeneratedCard second = GeneratePrinted(request);
  // The bytes must not be empty, so that the equality below compares real output.
  ASSERT_FALSE(first.bytes.empty());
  EXPECT_EQ(first.bytes, second.bytes);
  EXPECT_EQ(first.truth, second.truth);
}

}  // namespace
}  // namespace cardgen
