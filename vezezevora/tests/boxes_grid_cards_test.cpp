// The block-grid walkers on generated cards of the three option-box
// families, each walked as its reader walks it: the card straightened as
// the recognition driver does it, the answer part cut below the version row
// and the answer frame's inside taken from the printed layout, the walk
// parameters from the printed boxes and the reader's own constants.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "vezezevora/boxes/block_grid_c.h"
#include "vezezevora/boxes/block_grid_location.h"
#include "vezezevora/tests/cardgen/card_layout.h"
#include "vezezevora/tests/upright_card.h"

namespace {

struct CardCase {
  const char* version;
  const char* family;
  int dpi;
  uint64_t seed;
  bool degraded;  // skew, blur 1 and noise 8
};

void PrintTo(const CardCase& c, std::ostream* os) {
  *os << "v" << c.version << " family " << c.family << " " << c.dpi << " dpi seed " << c.seed
      << (c.degraded ? " degraded" : "");
}

cardgen::CardRequest Request(const CardCase& c) {
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  if (c.degraded) {
    request.degrade.skewDegrees = c.seed % 2 == 0 ? 0.8 : -0.7;
    request.degrade.blurSigma = 1;
    request.degrade.noiseSigma = 8;
  }
  return request;
}

// The reader's constants: (firstRowGap, firstRowY, rowPitch, boxHeight,
// rowsPerBlock, blockGap); C takes B's.
struct ReaderConstants {
  int firstRowGap, firstRowY, rowPitch, boxHeight, rowsPerBlock, blockGap;
};
constexpr ReaderConstants kReaderA{18, 19, 21, 12, 5, 23};
constexpr ReaderConstants kReaderB{16, 29, 21, 15, 5, 30};

// The part of the 680 x 800 card the option-box readers get (below the
// version row), the answer frame's inside in it, and the offset of that
// inside on the card.
struct AnswerArea {
  cv::Mat inside;
  cv::Point origin;  // the inside's top-left on the card
};

AnswerArea CutAnswerArea(const uprightcard::UprightCard& upright, const cardgen::CardRect& printedInside) {
  const cv::Rect part = uprightcard::AnswerPart(upright);
  const cv::Mat area = upright.card(part);
  const cv::Rect inside(static_cast<int>(std::lround(printedInside.x)),
                        static_cast<int>(std::lround(printedInside.y)) - part.y,
                        static_cast<int>(std::lround(printedInside.width)),
                        static_cast<int>(std::lround(printedInside.height)));
  return AnswerArea{area(inside & cv::Rect(0, 0, area.cols, area.rows)), inside.tl() + part.tl()};
}

// The walk the reader of the family makes, with the parameters its
// measurements would give on this print: the first key box's centre, the
// key pitch, the key width and the block pitch, rounded down to whole
// pixels as a measurement in pixels is.
BlockWalk WalkFor(const cardgen::CardLayout& layout, const AnswerArea& area, const ReaderConstants& r) {
  const auto& strips = layout.strips;
  const int pitchX = static_cast<int>(strips[1].key.x - strips[0].key.x);
  const int groupPitch = static_cast<int>(strips[5].key.x - strips[0].key.x);
  BlockWalk walk;
  walk.firstRowGap = r.firstRowGap;
  walk.start = {static_cast<int>(std::lround(strips[0].key.CentreX())) - area.origin.x, r.firstRowY};
  walk.pitch = {pitchX, r.rowPitch};
  walk.box = {static_cast<int>(strips[0].key.width), r.boxHeight};
  walk.group = {5, r.rowsPerBlock};
  walk.gaps = {groupPitch - 4 * pitchX, r.blockGap};
  return walk;
}

std::vector<cardgen::CardRect> PrintedStripBoxes(const cardgen::OptionStrip& strip) {
  std::vector<cardgen::CardRect> boxes = {strip.key};
  boxes.insert(boxes.end(), strip.options.begin(), strip.options.end());
  return boxes;
}

// Every strip of the expanded grid, in walk order, against the printed
// strips in question order, centre by centre (card units are the upright
// card's pixels), within 1.5 pixels either way. The chain centres each
// recorded key box on the ink it found, with truncating halvings of the ink
// and window sizes (up to a pixel), and the ink stands within about half a
// pixel of the printed box after scanning, straightening and the local
// threshold; the option boxes keep their key box's error, as the printed
// offsets below a key are whole units. (These cards come out within half a
// pixel across and one pixel up.)
testing::AssertionResult StripsAtPrintedBoxes(const ExpandedGrid& expanded, const cardgen::CardLayout& layout,
                                              cv::Point origin) {
  std::vector<BoxStrip> strips;
  for (const auto& row : expanded)
    for (const BoxGrid& block : row) strips.insert(strips.end(), block.begin(), block.end());
  if (strips.size() != layout.strips.size())
    return testing::AssertionFailure() << strips.size() << " strips, " << layout.strips.size() << " printed";
  std::ostringstream misses;
  int missed = 0;
  for (size_t q = 0; q < strips.size(); ++q) {
    const std::vector<cardgen::CardRect> printed = PrintedStripBoxes(layout.strips[q]);
    if (strips[q].size() != printed.size())
      return testing::AssertionFailure() << "strip " << q << " has " << strips[q].size() << " boxes";
    for (size_t k = 0; k < printed.size(); ++k) {
      const cv::Rect& r = strips[q][k];
      const double dx = origin.x + r.x + r.width / 2.0 - printed[k].CentreX();
      const double dy = origin.y + r.y + r.height / 2.0 - printed[k].CentreY();
      if (std::fabs(dx) > 1.5 || std::fabs(dy) > 1.5) {
        if (++missed <= 8)
          misses << " question " << layout.strips[q].question << " box " << k << " off by (" << dx << ", " << dy
                 << ");";
      }
    }
  }
  if (missed == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << missed << " boxes off:" << misses.str();
}

class GeneratedGrid : public testing::TestWithParam<CardCase> {};

TEST_P(GeneratedGrid, ExpandedGridAtThePrintedBoxes) {
  const CardCase& c = GetParam();
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(Request(c), &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  const std::optional<cardgen::CardLayout> layout = cardgen::MakeCardLayout(c.version, c.family);
  ASSERT_TRUE(layout && layout->answerFrame);
  const AnswerArea area = CutAnswerArea(upright, layout->answerFrame->Inner());
  const std::string family = c.family;
  const ReaderConstants& constants = family == "A" ? kReaderA : kReaderB;
  const BlockWalk walk = WalkFor(*layout, area, constants);

  BlockGrid grid;
  int result = -1;
  if (family == "A") {
    result = LocateBlockGridA(area.inside, walk.firstRowGap, grid, walk.start, walk.pitch, walk.box, walk.group,
                              walk.gaps);
  } else if (family == "B") {
    result = LocateBlockGridB(area.inside, walk.firstRowGap, grid, walk.start, walk.pitch, walk.box, walk.group,
                              walk.gaps);
  } else {
    ASSERT_TRUE(layout->sevenOfFive);
    const cardgen::CardRect& f = layout->sevenOfFive->frame.outer;
    const std::vector<cv::Rect> mask = {cv::Rect(static_cast<int>(f.x) - area.origin.x,
                                                 static_cast<int>(f.y) - area.origin.y, static_cast<int>(f.width),
                                                 static_cast<int>(f.height))};
    result = TryLocateBlockGridC(area.inside, walk.firstRowGap, mask, grid, walk.start, walk.pitch, walk.box,
                                 walk.group, walk.gaps);
  }
  ASSERT_EQ(result, 0);
  // Family A: five block rows, the last ending after two blocks beside the
  // seven-of-five block; B and C: four block rows.
  EXPECT_EQ(grid.size(), family == "A" ? 5u : 4u);
  ExpandedGrid expanded;
  ASSERT_EQ(ExpandBlockRows(grid, walk.firstRowGap, expanded, walk.pitch.height, walk.group.height), 0);
  EXPECT_TRUE(StripsAtPrintedBoxes(expanded, *layout, area.origin));
  if (HasFailure()) uprightcard::KeepArtifacts("boxes_grid-" + uprightcard::RequestName(card.request), card,
                                               {{"upright", upright.card}, {"inside", area.inside}});
}

INSTANTIATE_TEST_SUITE_P(Scans, GeneratedGrid,
                         testing::Values(CardCase{"1", "A", 150, 1, false}, CardCase{"3", "A", 300, 2, true},
                                         CardCase{"1", "B", 200, 3, false}, CardCase{"3", "B", 300, 4, true},
                                         CardCase{"3", "C", 200, 5, false}, CardCase{"1", "C", 150, 6, true}),
                         [](const testing::TestParamInfo<CardCase>& info) {
                           return "V" + std::string(info.param.version) + info.param.family + "At" +
                                  std::to_string(info.param.dpi) + "Seed" + std::to_string(info.param.seed) +
                                  (info.param.degraded ? "Degraded" : "");
                         });

}  // namespace
