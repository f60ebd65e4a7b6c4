// The printed geometry against the limits the reading steps put on it, in
// the units of the image each step works on (680 x 800, or 640 x 945 for the
// version "5" answer blocks).
#include "vezezevora/tests/cardgen/card_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace cardgen {
namespace {

// Card units -> units of the 680 x 800 image every card is read on first.
CardRect To680x800(const CardLayout& card, const CardRect& r) {
  const double sx = 680.0 / card.unitsWide, sy = 800.0 / card.unitsHigh;
  return {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
}

bool Inside(const CardRect& inner, const CardRect& outer, double margin) {
  return inner.x >= outer.x + margin && inner.y >= outer.y + margin && inner.Right() <= outer.Right() - margin &&
         inner.Bottom() <= outer.Bottom() - margin;
}

bool Overlap(const CardRect& a, const CardRect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

CardLayout Layout(const std::string& version, const std::string& family = "B") {
  std::optional<CardLayout> card = MakeCardLayout(version, family);
  EXPECT_TRUE(card) << version << family;
  return card ? *card : CardLayout{};
}

TEST(CardgenLayout, VersionRowHasTheBarsOfItsVersion) {
  const std::pair<const char*, size_t> cases[] = {{"1", 1}, {"2", 2}, {"2.1", 2}, {"3", 3}, {"5", 5}};
  for (const auto& [version, count] : cases) {
    SCOPED_TRACE(version);
    const CardLayout card = Layout(version);
    ASSERT_EQ(card.versionBars.size(), count);
    std::vector<CardRect> bars;
    double sum = 0;
    for (const CardRect& b : card.versionBars) bars.push_back(To680x800(card, b));
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_GE(bars[i].height, 10 + 1);
      EXPECT_LE(bars[i].height, 50 - 1);
      EXPECT_GE(bars[i].width, 100 + 2);
      EXPECT_GE(bars[i].x, 680 / 100 + 2);
      EXPECT_LE(bars[i].Right(), 680 - 680 / 100 - 2);
      EXPECT_EQ(bars[i].y, bars[0].y);
      if (i > 0) {
        const double gap = bars[i].x - bars[i - 1].Right();
        EXPECT_GE(gap, 11 + 3);
        EXPECT_LE(gap, 49 - 3);
      }
      sum += bars[i].width;
    }
    EXPECT_GE(sum, 3 * 680 / 4 + 10);
    const double rowY = bars[0].CentreY();
    if (std::string(version) == "2.1") {
      EXPECT_LT(bars[1].width, bars[0].width / 2 - 10);  // narrow bar right: upright
      EXPECT_GT(bars[1].width, bars[0].width / 4 + 10);
    } else {
      EXPECT_LT(rowY, 400 - 20);  // upper half: upright
    }
    if (count == 2 && std::string(version) == "2") {
      EXPECT_GE(bars[1].width, 4 * bars[0].width / 5);
    }
    if (count == 3) {
      EXPECT_EQ(bars[0].width, bars[2].width);
    }
  }
}

TEST(CardgenLayout, CodeGridFitsTheCodeRegionAndBand) {
  const std::pair<const char*, const char*> cards[] = {{"1", "B"}, {"3", "A"}, {"1", "C"}, {"5", ""}};
  for (const auto& [version, family] : cards) {
    SCOPED_TRACE(std::string(version) + family);
    const CardLayout card = Layout(version, family);
    ASSERT_TRUE(card.codeFrame);
    const CardRect inner = To680x800(card, card.codeFrame->Inner());
    const CardRect outer = To680x800(card, card.codeFrame->outer);
    // The second pass cuts (290, 43) .. (680, 293) and wants the frame's
    // inside at least 2 in, half the cut wide and high.
    EXPECT_TRUE(Inside(inner, CardRect{292, 45, 388, 248}, 1));
    EXPECT_GE(inner.width, 390 / 2 + 20);
    EXPECT_GE(inner.height, 250 / 2 + 20);
    const double rowY = To680x800(card, card.versionBars[0]).CentreY();
    if (card.version != "5") {
      // The first pass gets the band 20 .. row y - 10 and wants the frame
      // three quarters of it high, right of the middle.
      const CardRect band{0, 20, 680, rowY - 30};
      EXPECT_TRUE(Inside(outer, band, 2));
      EXPECT_GE(inner.height, 3 * band.height / 4 + 5);
      EXPECT_GE(outer.CentreX(), 340);
      EXPECT_GE(outer.width, 2 * 680 / 5);
    }
    for (int column = 0; column < 9; ++column)
      for (int digit = 0; digit < 10; ++digit) {
        const CardRect box = To680x800(card, card.codeBoxes[column][digit]);
        EXPECT_TRUE(Inside(box, inner, 4));
        EXPECT_GE(box.width, 20 + 2);
        EXPECT_LE(box.width, 50 - 2);
        EXPECT_GE(box.height, 5 + 2);
        EXPECT_LE(box.height, 20 - 4);
        EXPECT_LT(box.width, 30);  // narrower than a version bar
        if (column > 0) {
          EXPECT_GE(box.x - To680x800(card, card.codeBoxes[column - 1][digit]).Right(), 10);
        }
        if (digit > 0) {
          EXPECT_GE(box.y - To680x800(card, card.codeBoxes[column][digit - 1]).Bottom(), 5);
        }
      }
  }
}

TEST(CardgenLayout, OptionBlocksSitInsideTheirFixedBlocks) {
  struct Case {
    const char* version;
    std::vector<double> columns, rows;
    double width, height;
  };
  const Case cases[] = {
      {"1", {21, 234, 450}, {318, 427, 538, 648}, 212, 110},
      {"3", {21, 234, 450}, {318, 427, 538, 648}, 212, 110},
      {"5", {15, 168, 321, 474}, {375, 505, 635, 765}, 153, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const CardLayout card = Layout(c.version);
    ASSERT_EQ(card.strips.size(), c.columns.size() * c.rows.size() * 5);
    for (const OptionStrip& strip : card.strips) {
      const int block = (strip.question - 1) / 5;
      const CardRect fixed{c.columns[block % c.columns.size()], c.rows[block / c.columns.size()], c.width, c.height};
      std::vector<CardRect> boxes(strip.options.begin(), strip.options.end());
      boxes.push_back(strip.key);
      for (const CardRect& box : boxes) {
        EXPECT_TRUE(Inside(box, fixed, 4)) << "question " << strip.question;
        EXPECT_GE(box.width, 20 + 1);
        EXPECT_LE(box.height, 20 - 4);
      }
      // Five rows the block reader tells apart: key box and four options,
      // separated by blank rows; the top rows it ignores stay clear.
      EXPECT_GE(strip.key.y - fixed.y, 5 + 2);
      for (int k = 0; k < 4; ++k) {
        const CardRect& above = k == 0 ? strip.key : strip.options[k - 1];
        EXPECT_GE(strip.options[k].y - above.Bottom(), 5);
      }
    }
    // Only a block's own boxes lie in it.
    for (const OptionStrip& a : card.strips)
      for (const OptionStrip& b : card.strips)
        if ((a.question - 1) / 5 != (b.question - 1) / 5) {
          EXPECT_FALSE(Overlap(a.key, b.options[0]));
        }
  }
}

// The block readers' spacing: first key-box row below the answer frame's
// inside, first option below its key, option pitch, block-row pitch, and the
// number of block rows their walkers count on the frame's inside.
struct Spacing {
  const char* family;
  double firstRowY, firstGap, rowPitch, blockPitchY;
  int blockRows;
};

int WalkerBlockRows(const Spacing& s, double insideHeight) {
  const int rows = static_cast<int>(insideHeight);
  if (std::string(s.family) == "A") return (52 + rows - 19) / 104;  // rounded count, reader A's pitch
  return (rows + 30 - 29) / 109;                                    // reader B's count
}

TEST(CardgenLayout, BlocksFollowTheirReadersSpacingInsideTheAnswerArea) {
  const Spacing spacings[] = {{"B", 29, 16, 21, 109.5, 4}, {"C", 29, 16, 21, 109.5, 4}, {"A", 19, 18, 21, 104, 5}};
  for (const Spacing& sp : spacings) {
    SCOPED_TRACE(sp.family);
    const CardLayout card = Layout("1", sp.family);
    ASSERT_TRUE(card.answerFrame);
    const double rowY = card.versionBars[0].CentreY();
    const CardRect area{0, rowY + 10, 680, 800 - rowY - 30};
    const CardRect inside = card.answerFrame->Inner();
    EXPECT_TRUE(Inside(card.answerFrame->outer, area, 2));
    EXPECT_GE(inside.height, 4 * area.height / 5);
    EXPECT_GE(inside.width, 4 * area.width / 5);
    EXPECT_EQ(WalkerBlockRows(sp, inside.height), sp.blockRows);
    const OptionStrip& first = card.strips.front();
    EXPECT_NEAR(first.key.CentreY() - inside.y, sp.firstRowY, 1);
    std::set<double> rows;
    for (const OptionStrip& strip : card.strips) {
      EXPECT_NEAR(strip.options[0].CentreY() - strip.key.CentreY(), sp.firstGap, 0.01);
      for (int k = 1; k < 4; ++k) EXPECT_NEAR(strip.options[k].y - strip.options[k - 1].y, sp.rowPitch, 0.01);
      EXPECT_TRUE(Inside(strip.key, inside, 6));
      EXPECT_TRUE(Inside(strip.options[3], inside, 6));
      rows.insert(strip.key.y);
    }
    ASSERT_EQ(rows.size(), static_cast<size_t>(sp.blockRows));
    for (auto a = rows.begin(), b = std::next(a); b != rows.end(); ++a, ++b) EXPECT_NEAR(*b - *a, sp.blockPitchY, 0.01);
  }
}

TEST(CardgenLayout, SevenOfFiveBlockStandsWhereItsTrackerStarts) {
  // Tracking starts one measured box width right of the frame's corner and
  // a box height (12 or 15) below it, and searches 6 units around a box.
  const std::pair<const char*, double> cases[] = {{"A", 12}, {"C", 15}};
  for (const auto& [family, trackHeight] : cases) {
    SCOPED_TRACE(family);
    const CardLayout card = Layout("3", family);
    ASSERT_TRUE(card.sevenOfFive);
    const SevenOfFiveBlock& block = *card.sevenOfFive;
    const CardRect frame = block.frame.outer;
    const CardRect inside = card.answerFrame->Inner();
    EXPECT_TRUE(Inside(frame, inside, 4));
    EXPECT_GE(frame.height, inside.height / 7 + 5);
    EXPECT_LE(frame.height, inside.height / 3 - 5);
    EXPECT_GE(frame.width, inside.width / 4 + 5);
    EXPECT_LE(frame.width, 2 * inside.width / 3 - 5);
    const double width = block.keys[0].width;
    EXPECT_NEAR(block.keys[0].CentreX(), frame.x + width, 3);
    EXPECT_NEAR(block.keys[0].CentreY(), frame.y + trackHeight, 3);
    const double pitch = card.strips[1].key.x - card.strips[0].key.x;
    for (int r = 0; r < 5; ++r) {
      EXPECT_NEAR(block.keys[r].y - block.keys[0].y, 18 * r, 0.01);
      for (int c = 0; c < 7; ++c) {
        EXPECT_NEAR(block.options[r][c].x - block.keys[r].x, pitch * (c + 1), 0.01);
        EXPECT_EQ(block.options[r][c].y, block.keys[r].y);
        EXPECT_TRUE(Inside(block.options[r][c], frame, 4));
      }
    }
    for (const OptionStrip& strip : card.strips) {
      EXPECT_FALSE(Overlap(strip.key, frame)) << strip.question;
      EXPECT_FALSE(Overlap(strip.options[3], frame)) << strip.question;
    }
  }
  EXPECT_FALSE(Layout("1", "B").sevenOfFive);
}

TEST(CardgenLayout, WrittenAreasLieInsideTheirCrops) {
  for (const char* version : {"2", "2.1"}) {
    SCOPED_TRACE(version);
    const CardLayout card = Layout(version);
    ASSERT_EQ(card.writtenAreas.size(), 2u);
    const CardRect bar = card.versionBars[0];
    const double rowY = bar.CentreY(), rowHeight = bar.height;
    const double k = std::string(version) == "2.1" ? 10 : 30;
    const WrittenArea& upper = card.writtenAreas[0];
    const WrittenArea& lower = card.writtenAreas[1];
    EXPECT_EQ(upper.crop, (CardRect{0, 0, 680, rowY - rowHeight + 6}));
    EXPECT_EQ(lower.crop, (CardRect{0, rowY + 10, 680, 800 - rowY - k}));
    EXPECT_TRUE(Inside(upper.frame.outer, upper.crop, 3));
    EXPECT_TRUE(Inside(lower.frame.outer, lower.crop, 3));
    for (const WritingLine& line : card.writingLines) EXPECT_LT(line.width, 3 * 680 / 4 - 20);
  }
}

TEST(CardgenLayout, QuestionsAreNumberedInReadingOrder) {
  const std::pair<const char*, int> cases[] = {{"A", 90}, {"B", 60}, {"C", 50}};
  for (const auto& [family, count] : cases) {
    const CardLayout card = Layout("1", family);
    ASSERT_EQ(card.QuestionCount(), count) << family;
    for (size_t i = 1; i < card.strips.size(); ++i) {
      const OptionStrip& a = card.strips[i - 1];
      const OptionStrip& b = card.strips[i];
      EXPECT_EQ(b.question, a.question + 1);
      // Block rows top to bottom, blocks left to right, strips left to right.
      EXPECT_TRUE(b.key.y > a.key.y || (b.key.y == a.key.y && b.key.x > a.key.x)) << b.question;
    }
  }
}

TEST(CardgenLayout, UnknownVersionsAndFamiliesHaveNoCard) {
  EXPECT_FALSE(MakeCardLayout("4"));
  EXPECT_FALSE(MakeCardLayout(""));
  EXPECT_FALSE(MakeCardLayout("1", "Z"));
  EXPECT_TRUE(MakeCardLayout("2", "Z"));  // only versions 1 and 3 have families
}

}  // namespace
}  // namespace cardgen
