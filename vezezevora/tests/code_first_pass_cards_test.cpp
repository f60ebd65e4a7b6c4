// The answer code's first pass on generated cards, straightened as the
// recognition road does it, in the band that the readings cut above the
// version row: full codes, codes with blank trailing columns, blank codes,
// and columns with a second mark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "vezezevora/code/first_pass.h"
#include "vezezevora/tests/upright_card.h"

namespace {

struct Outcome {
  int gridResult = -100;
  std::string gridCode = "unread";
  int result = -100;
  std::string code = "unread";
};

// The code band as the readings cut it: from y 20 to 30 above the version row.
cv::Mat CutCodeBand(const uprightcard::UprightCard& upright) {
  return upright.card(uprightcard::CodeBand(upright)).clone();
}

// Generates, straightens and reads the card with the grid reader alone and
// with the whole pass; keeps the card and its band when the test failed.
Outcome ReadGenerated(const cardgen::CardRequest& request, cardgen::GeneratedCard* card) {
  Outcome outcome;
  if (!uprightcard::Generate(request, card)) return outcome;
  const uprightcard::UprightCard upright = uprightcard::Straighten(card->image);
  EXPECT_FALSE(upright.card.empty()) << "no upright card";
  EXPECT_EQ(upright.version, request.version);
  if (upright.card.empty()) return outcome;
  const cv::Mat band = CutCodeBand(upright);
  outcome.gridCode.clear();
  outcome.gridResult = ReadCodeGrid(band, outcome.gridCode);
  outcome.code.clear();
  outcome.result = ReadAnswerCode(outcome.code, band);
  return outcome;
}

void KeepOnFailure(const cardgen::GeneratedCard& card) {
  if (!testing::Test::HasFailure() || card.image.empty()) return;
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  const cv::Mat band = upright.card.empty() ? cv::Mat() : CutCodeBand(upright);
  uprightcard::KeepArtifacts("code_first_pass-" + uprightcard::RequestName(card.request), card,
                             {{"upright", upright.card}, {"band", band}});
}

// What the pass gives for a code as the generator draws it: the digits with
// '-' at the blank trailing columns, and nothing for a blank code.
std::string Expected(const std::string& truth) { return TrimDashes(truth).empty() ? "" : truth; }

struct CardCase {
  std::string name;
  cardgen::CardRequest request;
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class GeneratedCodes : public testing::TestWithParam<CardCase> {};

TEST_P(GeneratedCodes, TheGridReaderReadsTheTruth) {
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(GetParam().request, &card);
  const std::string expected = Expected(card.truth.answerCode);
  EXPECT_EQ(outcome.gridResult, 0);
  EXPECT_EQ(outcome.gridCode, expected);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.code, expected);
  KeepOnFailure(card);
}

// Versions 1 and 3 of every family, both resolutions, clean and mildly
// degraded, on several seeds: codes drawn by the generator, full codes and
// codes with blank trailing columns, and a blank code.
std::vector<CardCase> Sweep() {
  static const char* const kCodes[] = {nullptr, "40213----", "987654321", "---------", "5710-----"};
  std::vector<CardCase> cases;
  for (const char* version : {"1", "3"}) {
    for (const char* family : {"A", "B", "C"}) {
      for (int dpi : {150, 300}) {
        for (bool degraded : {false, true}) {
          for (uint64_t seed = 1; seed <= 5; ++seed) {
            CardCase c;
            c.request.version = version;
            c.request.family = family;
            c.request.dpi = dpi;
            c.request.seed = seed + (degraded ? 10 : 0);
            if (kCodes[seed - 1] != nullptr) c.request.answerCode = kCodes[seed - 1];
            if (degraded) {
              c.request.degrade.skewDegrees = seed % 2 == 0 ? -0.8 : 0.7;
              c.request.degrade.blurSigma = 1;
              c.request.degrade.noiseSigma = 8;
            }
            c.name = "V" + std::string(version) + family + std::to_string(dpi) + "dpi" + (degraded ? "Mild" : "Clean") +
                     "Seed" + std::to_string(c.request.seed);
            cases.push_back(c);
          }
        }
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Scans, GeneratedCodes, testing::ValuesIn(Sweep()),
                         [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

std::vector<CardCase> EveryFamily(const char* code, int seeds) {
  std::vector<CardCase> cases;
  for (const char* family : {"A", "B", "C"}) {
    for (int dpi : {150, 300}) {
      for (int seed = 1; seed <= seeds; ++seed) {
        CardCase c;
        c.request.version = seed % 2 == 0 ? "3" : "1";
        c.request.family = family;
        c.request.dpi = dpi;
        c.request.seed = static_cast<uint64_t>(seed);
        c.request.answerCode = code;
        c.name = "V" + c.request.version + family + std::to_string(dpi) + "dpiSeed" + std::to_string(seed);
        cases.push_back(c);
      }
    }
  }
  return cases;
}

// The pencil grey of the mark of digit in column, 0 when there is none.
int MarkGrey(const cardgen::GeneratedCard& card, int column, int digit) {
  for (const cardgen::StudentMark& m : card.truth.marks)
    if (m.field == "code" && m.index == column && m.option == digit) return m.grey;
  return 0;
}

class SecondMarks : public testing::TestWithParam<CardCase> {};

// A second filled box in three columns: each column keeps one of its two
// boxes, the one of larger contrast. A pencil's grain moves a fill's
// measured level by some ten grey levels, so the darker pencil is expected
// to win only where the two greys are at least 15 apart.
TEST_P(SecondMarks, EachColumnKeepsOneBox) {
  const std::vector<std::pair<int, int>> extra = {{1, 9}, {4, 0}, {7, 3}};
  cardgen::CardRequest request = GetParam().request;
  request.codeFaults.extraMarks = extra;
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(request, &card);
  const std::string truth = card.truth.answerCode;
  EXPECT_EQ(outcome.result, 0);
  ASSERT_EQ(outcome.code.size(), 9u) << outcome.code;
  std::string others = outcome.code, truthOthers = truth;
  for (const auto& [column, digit] : extra) {
    const char own = truth[column], second = static_cast<char>('0' + digit);
    const int ownGrey = MarkGrey(card, column, own - '0'), secondGrey = MarkGrey(card, column, digit);
    const char read = outcome.code[column];
    if (std::abs(ownGrey - secondGrey) >= 15) {
      EXPECT_EQ(read, ownGrey < secondGrey ? own : second)
          << "column " << column << ": greys " << ownGrey << " and " << secondGrey;
    } else {
      EXPECT_TRUE(read == own || read == second) << "column " << column << " read " << read;
    }
    others[column] = truthOthers[column] = '*';
  }
  EXPECT_EQ(others, truthOthers);
  KeepOnFailure(card);
}

INSTANTIATE_TEST_SUITE_P(Scans, SecondMarks, testing::ValuesIn(EveryFamily("573920418", 3)),
                         [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

class GapColumns : public testing::TestWithParam<CardCase> {};

// A blank column between read ones fails the grid reader, which keeps what
// it built; the lattice reader, tried next, takes no reading with an inner
// blank, so the grid's partial code stays.
TEST_P(GapColumns, FailWithTheGridReadersPartialCode) {
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(GetParam().request, &card);
  EXPECT_EQ(outcome.gridResult, -1);
  EXPECT_EQ(outcome.gridCode, "12-456789");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.code, "12-456789");
  KeepOnFailure(card);
}

INSTANTIATE_TEST_SUITE_P(Scans, GapColumns, testing::ValuesIn(EveryFamily("12-456789", 1)),
                         [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

}  // namespace
