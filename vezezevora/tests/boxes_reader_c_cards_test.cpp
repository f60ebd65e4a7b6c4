// The third option-box reader and the reading entry on generated cards:
// family C with its seven-of-five block right of the last block row's first
// block, below the last row, left beside it and above it, and a grid with a
// blank place; the card straightened and cut below the version row as the
// card readings cut it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vezezevora/boxes/answer_bubbles.h"
#include "vezezevora/boxes/reader_a.h"
#include "vezezevora/boxes/reader_c.h"
#include "vezezevora/tests/upright_card.h"

namespace {

// The flag as the caller set it; reader C only ever writes 1.
constexpr int kUnset = 5;

struct CardCase {
  const char* name;
  const char* family;
  const char* sevenOfFive;  // where family C's block stands: "", "below", "left", "above"
  int dpi;
  uint64_t seed;
  bool degraded;  // skew, blur 0.8, noise 8
  bool floats;    // the flag reader C should set
  std::vector<std::pair<int, int>> blankPlaces;
  int blockRows = 0;  // 0 keeps the family's four
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

cardgen::CardRequest Request(const CardCase& c) {
  cardgen::CardRequest request;
  request.version = c.seed % 2 ? "1" : "3";
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  request.grid.sevenOfFive = c.sevenOfFive;
  request.grid.blankPlaces = c.blankPlaces;
  request.grid.blockRows = c.blockRows;
  if (c.degraded) {
    request.degrade.skewDegrees = c.seed % 2 ? 0.7 : -0.8;
    request.degrade.blurSigma = 0.8;
    request.degrade.noiseSigma = 8;
  }
  return request;
}

// The record's maps as the truth has them: every option of every question
// (or blank) with 1 for a mark.
AnswerMap Expected(const std::map<int, std::vector<int>>& marked, int options) {
  AnswerMap expected;
  for (const auto& [number, chosen] : marked) {
    auto& row = expected[number];
    for (int o = 1; o <= options; ++o) row[o] = 0;
    for (int o : chosen) row[o] = 1;
  }
  return expected;
}

struct ReadCard {
  cardgen::GeneratedCard card;
  uprightcard::UprightCard upright;
  cv::Mat answerPart;
};

testing::AssertionResult Prepare(const CardCase& c, ReadCard& read) {
  testing::AssertionResult generated = uprightcard::Generate(Request(c), &read.card);
  if (!generated) return generated;
  read.upright = uprightcard::Straighten(read.card.image);
  if (read.upright.card.empty()) return testing::AssertionFailure() << "the card was not straightened";
  read.answerPart = read.upright.card(uprightcard::AnswerPart(read.upright));
  return testing::AssertionSuccess();
}

void KeepOnFailure(const ReadCard& read, const std::string& prefix) {
  if (testing::Test::HasFailure())
    uprightcard::KeepArtifacts(prefix + uprightcard::RequestName(read.card.request), read.card,
                               {{"upright", read.upright.card}, {"answers", read.answerPart}});
}

class FamilyC : public testing::TestWithParam<CardCase> {};

TEST_P(FamilyC, ReadsTheTruthAndPlacesTheBlock) {
  const CardCase& c = GetParam();
  ReadCard read;
  ASSERT_TRUE(Prepare(c, read));
  AnswerMap answers, answers7s5;
  int flag = kUnset;
  ASSERT_EQ(ReadOptionBoxesC(read.answerPart, answers, answers7s5, &flag), 0);
  EXPECT_EQ(answers, Expected(read.card.truth.answers, 4));
  EXPECT_EQ(answers7s5, Expected(read.card.truth.sevenOfFive, 7));
  EXPECT_EQ(read.card.truth.sevenOfFive.size(), 5u);
  EXPECT_EQ(flag, c.floats ? 1 : kUnset);
  KeepOnFailure(read, "boxes_reader_c-");
}

const CardCase kFamilyCCases[] = {
    {"BesideFirstBlock150", "C", "", 150, 1, false, false, {}},
    {"BesideFirstBlock300Degraded", "C", "", 300, 2, true, false, {}},
    // A row of its own below three block rows.
    {"Below300", "C", "below", 300, 3, false, false, {}, 3},
    {"Below150Degraded", "C", "below", 150, 4, true, false, {}, 3},
    {"Left150", "C", "left", 150, 5, false, true, {}},
    {"Left300Degraded", "C", "left", 300, 6, true, true, {}},
    {"Above300", "C", "above", 300, 7, false, true, {}},
    {"Above150Degraded", "C", "above", 150, 8, true, true, {}},
    // Questions after the gap numbered on without a hole.
    {"BlankPlace200", "C", "", 200, 9, false, false, {{1, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Scans, FamilyC, testing::ValuesIn(kFamilyCCases),
                         [](const testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

// ---- the entry ----------------------------------------------------------

TEST(ReadAnswerBubblesOnCards, AFamilyACardIsReadByReaderAAlone) {
  const CardCase c{"A150", "A", "", 150, 11, false, false, {}};
  ReadCard read;
  ASSERT_TRUE(Prepare(c, read));
  AnswerMap answers, answers7s5;
  int flag = kUnset;
  ASSERT_EQ(ReadAnswerBubbles(read.answerPart, answers, answers7s5, &flag), 0);
  EXPECT_EQ(answers, Expected(read.card.truth.answers, 4));
  EXPECT_EQ(answers7s5, Expected(read.card.truth.sevenOfFive, 7));
  // Reader A never writes the flag.
  EXPECT_EQ(flag, kUnset);
  AnswerMap aAnswers, aSeven;
  ASSERT_EQ(ReadOptionBoxesA(read.answerPart, aSeven, aAnswers), 0);
  EXPECT_EQ(answers, aAnswers);
  EXPECT_EQ(answers7s5, aSeven);
  KeepOnFailure(read, "boxes_bubbles-");
}

TEST(ReadAnswerBubblesOnCards, AFloatingFamilyCCardReachesReaderC) {
  const CardCase c{"CLeft200", "C", "left", 200, 13, false, true, {}};
  ReadCard read;
  ASSERT_TRUE(Prepare(c, read));
  AnswerMap answers, answers7s5;
  int flag = 0;
  ASSERT_EQ(ReadAnswerBubbles(read.answerPart, answers, answers7s5, &flag), 0);
  EXPECT_EQ(answers, Expected(read.card.truth.answers, 4));
  EXPECT_EQ(answers7s5, Expected(read.card.truth.sevenOfFive, 7));
  // Only reader C sets the flag.
  EXPECT_EQ(flag, 1);
  KeepOnFailure(read, "boxes_bubbles-");
}

}  // namespace
