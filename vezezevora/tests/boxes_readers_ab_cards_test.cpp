// The first two option-box readers on generated cards: each reads the
// answers (and reader A the seven-of-five answers) of its own family from
// the answer part as the card readings cut it; reader A refuses the
// four-row grids of the other families, and reader B a grid with a block
// missing from the place the answer area has room for.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "vezezevora/boxes/reader_a.h"
#include "vezezevora/boxes/reader_b.h"
#include "vezezevora/tests/upright_card.h"

namespace {

using AnswerMap = std::map<int, std::map<int, int>>;

enum class Reader { kA, kB };

struct CardCase {
  const char* name;
  Reader reader;
  const char* version;
  const char* family;
  int dpi;
  uint64_t seed;
  bool degraded;                 // skew, blur 1 and noise 8
  const char* sevenOfFive = "";  // the generator's grid variant
  int blockRows = 0;
  std::vector<std::pair<int, int>> blankPlaces = {};
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

cardgen::CardRequest Request(const CardCase& c) {
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  request.grid.sevenOfFive = c.sevenOfFive;
  request.grid.blockRows = c.blockRows;
  request.grid.blankPlaces = c.blankPlaces;
  if (c.degraded) {
    request.degrade.skewDegrees = c.seed % 2 == 0 ? 0.8 : -0.7;
    request.degrade.blurSigma = 1;
    request.degrade.noiseSigma = 8;
  }
  return request;
}

// The truth's marked options as the readers store them: every option 1 to
// count with its flag.
AnswerMap AsStored(const std::map<int, std::vector<int>>& truth, int count) {
  AnswerMap stored;
  for (const auto& [number, marked] : truth) {
    for (int option = 1; option <= count; ++option) stored[number][option] = 0;
    for (int option : marked) stored[number][option] = 1;
  }
  return stored;
}

// Entries a reader must leave alone: a question number no card has and a
// blank number no block has.
const AnswerMap kUntouched = {{500, {{1, 1}, {2, 0}, {3, 1}, {4, 0}}}};

struct Reading {
  int result = -1;
  AnswerMap answers = kUntouched;
  AnswerMap sevenOfFive = kUntouched;
};

Reading Read(Reader reader, const cv::Mat& part) {
  Reading r;
  r.result = reader == Reader::kA ? ReadOptionBoxesA(part, r.sevenOfFive, r.answers) : ReadOptionBoxesB(part, r.answers);
  return r;
}

AnswerMap WithUntouched(AnswerMap map) {
  map.insert(kUntouched.begin(), kUntouched.end());
  return map;
}

class ReadsItsFamily : public testing::TestWithParam<CardCase> {};

TEST_P(ReadsItsFamily, TheTruthsAnswers) {
  const CardCase& c = GetParam();
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(Request(c), &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  const cv::Mat part = upright.card(uprightcard::AnswerPart(upright));
  const cv::Mat before = part.clone();

  const Reading r = Read(c.reader, part);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.answers, WithUntouched(AsStored(card.truth.answers, 4)));
  // Reader B has no seven-of-five map; reader A fills it exactly when the
  // card carries the block.
  if (c.reader == Reader::kA) {
    ASSERT_EQ(card.truth.sevenOfFive.empty(), std::string(c.sevenOfFive) == "none");
    if (card.truth.sevenOfFive.empty()) {
      EXPECT_EQ(r.sevenOfFive, kUntouched);
    } else {
      EXPECT_EQ(r.sevenOfFive, WithUntouched(AsStored(card.truth.sevenOfFive, 7)));
    }
  }
  EXPECT_EQ(cv::countNonZero(part != before), 0) << "the card image was changed";
  if (HasFailure())
    uprightcard::KeepArtifacts("readers_ab-" + uprightcard::RequestName(card.request), card,
                               {{"upright", upright.card}, {"part", part}});
}

INSTANTIATE_TEST_SUITE_P(
    Scans, ReadsItsFamily,
    testing::Values(CardCase{"A v1 150 dpi", Reader::kA, "1", "A", 150, 11, false},
                    CardCase{"A v3 300 dpi degraded", Reader::kA, "3", "A", 300, 12, true},
                    CardCase{"A v3 150 dpi degraded", Reader::kA, "3", "A", 150, 13, true},
                    CardCase{"A v1 300 dpi without block", Reader::kA, "1", "A", 300, 14, false, "none"},
                    CardCase{"A v3 150 dpi degraded without block", Reader::kA, "3", "A", 150, 15, true, "none"},
                    CardCase{"B v1 150 dpi", Reader::kB, "1", "B", 150, 21, false},
                    CardCase{"B v3 300 dpi degraded", Reader::kB, "3", "B", 300, 22, true},
                    CardCase{"B v1 300 dpi degraded", Reader::kB, "1", "B", 300, 23, true},
                    CardCase{"B v3 150 dpi", Reader::kB, "3", "B", 150, 24, false}),
    [](const testing::TestParamInfo<CardCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// Cards a reader must refuse, leaving the maps as they were. Reader A
// requires exactly five block rows: the four-row grids of families B and C
// are not its cards. Reader B walks as many block rows as its answer area
// has room for and fails on any block but the first that is not there: a
// grid printed with two block rows in the full frame, or one blank place.
class RefusedCard : public testing::TestWithParam<CardCase> {};

TEST_P(RefusedCard, MapsUntouched) {
  const CardCase& c = GetParam();
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(Request(c), &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  const Reading r = Read(c.reader, upright.card(uprightcard::AnswerPart(upright)));
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.answers, kUntouched);
  EXPECT_EQ(r.sevenOfFive, kUntouched);
  if (HasFailure())
    uprightcard::KeepArtifacts("readers_ab-refused-" + uprightcard::RequestName(card.request), card,
                               {{"upright", upright.card}});
}

INSTANTIATE_TEST_SUITE_P(
    NotTheirs, RefusedCard,
    testing::Values(CardCase{"reader A on B v1", Reader::kA, "1", "B", 200, 31, false},
                    CardCase{"reader A on B v3 degraded", Reader::kA, "3", "B", 300, 32, true},
                    CardCase{"reader A on C v1", Reader::kA, "1", "C", 150, 33, false},
                    CardCase{"reader B on two block rows", Reader::kB, "3", "B", 150, 34, false, "", 2},
                    CardCase{"reader B on a blank place", Reader::kB, "1", "B", 300, 35, true, "", 0, {{2, 1}}}),
    [](const testing::TestParamInfo<CardCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
