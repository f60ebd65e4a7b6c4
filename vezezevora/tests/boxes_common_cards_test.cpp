// The option-box readers' shared steps on generated cards of the second
// family: the card straightened as the recognition driver does it, the
// answer part cut below the version row, its start taken (stretch, answer
// frame, measurements), the grid walked with the second reader's constants,
// and the strips judged: the words are the truth's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "vezezevora/boxes/block_grid_location.h"
#include "vezezevora/boxes/reader_common.h"
#include "vezezevora/tests/cardgen/card_layout.h"
#include "vezezevora/tests/upright_card.h"

namespace {

struct CardCase {
  const char* version;
  int dpi;
  uint64_t seed;
  bool degraded;  // skew, blur and noise
};

void PrintTo(const CardCase& c, std::ostream* os) {
  *os << "v" << c.version << " " << c.dpi << " dpi seed " << c.seed << (c.degraded ? " degraded" : "");
}

cardgen::CardRequest Request(const CardCase& c) {
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = "B";
  request.dpi = c.dpi;
  request.seed = c.seed;
  if (c.degraded) {
    request.degrade.skewDegrees = c.seed % 2 == 0 ? 0.8 : -0.7;
    request.degrade.blurSigma = 1;
    request.degrade.noiseSigma = 8;
  }
  return request;
}

// The second reader's constants.
constexpr int kFirstRowGap = 16, kFirstRowY = 29, kRowPitch = 21, kBoxHeight = 15, kRowsPerBlock = 5,
              kBlockGap = 30;

// The printed answer frame's inside, in the answer part's pixels.
cv::Rect PrintedInside(const cardgen::CardLayout& layout, const cv::Rect& part) {
  const cardgen::CardRect inside = layout.answerFrame->Inner();
  return {static_cast<int>(std::lround(inside.x)) - part.x, static_cast<int>(std::lround(inside.y)) - part.y,
          static_cast<int>(std::lround(inside.width)), static_cast<int>(std::lround(inside.height))};
}

// The walk the second reader makes, from the print: the first key box's
// centre, key pitch and width and the block pitch in whole pixels, as the
// grid walkers' own card test takes them; origin is the area's top-left on
// the card.
BlockWalk WalkFor(const cardgen::CardLayout& layout, cv::Point origin) {
  const auto& strips = layout.strips;
  const int pitchX = static_cast<int>(strips[1].key.x - strips[0].key.x);
  const int groupPitch = static_cast<int>(strips[5].key.x - strips[0].key.x);
  BlockWalk walk;
  walk.firstRowGap = kFirstRowGap;
  walk.start = {static_cast<int>(std::lround(strips[0].key.CentreX())) - origin.x, kFirstRowY};
  walk.pitch = {pitchX, kRowPitch};
  walk.box = {static_cast<int>(strips[0].key.width), kBoxHeight};
  walk.group = {5, kRowsPerBlock};
  walk.gaps = {groupPitch - 4 * pitchX, kBlockGap};
  return walk;
}

// The truth's answers as strip words, question q + 1 as word q.
WordList TruthWords(const cardgen::CardTruth& truth, size_t questions) {
  WordList words(questions, 0);
  for (const auto& [question, options] : truth.answers) {
    if (question < 1 || static_cast<size_t>(question) > questions) continue;
    for (int option : options) words[question - 1] |= 1 << option;
  }
  return words;
}

testing::AssertionResult SameWords(const WordList& found, const WordList& truth) {
  if (found.size() != truth.size())
    return testing::AssertionFailure() << found.size() << " words for " << truth.size() << " questions";
  std::ostringstream misses;
  int missed = 0;
  for (size_t q = 0; q < truth.size(); ++q) {
    if (found[q] == truth[q]) continue;
    if (++missed <= 8) misses << " question " << q + 1 << ": " << found[q] << " for " << truth[q] << ";";
  }
  if (missed == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << missed << " questions differ:" << misses.str();
}

class GeneratedStrips : public testing::TestWithParam<CardCase> {};

TEST_P(GeneratedStrips, StartThenJudgementGiveTheTruthsAnswers) {
  const CardCase& c = GetParam();
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(Request(c), &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  const std::optional<cardgen::CardLayout> layout = cardgen::MakeCardLayout(c.version, "B");
  ASSERT_TRUE(layout && layout->answerFrame);
  const cv::Rect part = uprightcard::AnswerPart(upright);
  const cv::Mat answerPart = upright.card(part);

  // The start: the answer frame where it is printed, the measurements those
  // of the print.
  ReaderStart start;
  ASSERT_EQ(StartOptionBoxReading(answerPart, kBoxHeight, start), 0);
  const cv::Rect printed = PrintedInside(*layout, part);
  EXPECT_LE(std::abs(start.frame.x - printed.x), 3);
  EXPECT_LE(std::abs(start.frame.y - printed.y), 3);
  EXPECT_LE(std::abs(start.frame.br().x - printed.br().x), 3);
  EXPECT_LE(std::abs(start.frame.br().y - printed.br().y), 3);
  const cv::Point origin = start.frame.tl() + part.tl();
  const BlockWalk walk = WalkFor(*layout, origin);
  EXPECT_EQ(start.boxHeight, kBoxHeight);
  EXPECT_LE(std::abs(start.pitchX - walk.pitch.width), 1);
  EXPECT_EQ(start.groupSize, 5);
  EXPECT_LE(std::abs(start.groupGap - walk.gaps.width), 2);

  BlockGrid grid;
  ASSERT_EQ(LocateBlockGridB(start.area, walk.firstRowGap, grid, walk.start, walk.pitch, walk.box, walk.group,
                             walk.gaps),
            0);
  ExpandedGrid strips;
  ASSERT_EQ(ExpandBlockRows(grid, walk.firstRowGap, strips, walk.pitch.height, walk.group.height), 0);

  WordList sure;
  ASSERT_EQ(JudgeStripMarks(sure, start.area, strips, walk.box.width, kBoxHeight, walk.pitch.width, kRowPitch, {}),
            0);
  EXPECT_TRUE(SameWords(sure, TruthWords(card.truth, layout->strips.size())));
  AnswerMap answers, blanks;
  ASSERT_EQ(StoreStripWords(sure, false, answers, blanks), 0);
  EXPECT_EQ(answers.size(), layout->strips.size());
  EXPECT_TRUE(blanks.empty());
  if (HasFailure())
    uprightcard::KeepArtifacts("boxes_common-" + uprightcard::RequestName(card.request), card,
                               {{"upright", upright.card}, {"area", start.area}});
}

INSTANTIATE_TEST_SUITE_P(Scans, GeneratedStrips,
                         testing::Values(CardCase{"1", 150, 11, false}, CardCase{"3", 200, 12, false},
                                         CardCase{"1", 300, 13, true}, CardCase{"3", 200, 14, true},
                                         CardCase{"1", 150, 16, true}),
                         [](const testing::TestParamInfo<CardCase>& info) {
                           const CardCase& c = info.param;
                           return "V" + std::string(c.version) + "At" + std::to_string(c.dpi) + "Seed" +
                                  std::to_string(c.seed) + (c.degraded ? "Degraded" : "");
                         });

}  // namespace
