// The answer code's second pass on generated cards, straightened as the
// recognition driver does it: clean and mildly degraded scans, and printed
// faults of the code grid.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/second_pass.h"
#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/upright_card.h"

namespace {

struct CodeCase {
  const char* name;
  std::function<void(cardgen::CardRequest&)> setUp;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

cardgen::CardRequest Request(const char* version, int dpi, uint64_t seed, const char* code) {
  cardgen::CardRequest request;
  request.version = version;
  request.dpi = dpi;
  request.seed = seed;
  if (code != nullptr) request.answerCode = code;
  return request;
}

void Degrade(cardgen::CardRequest& request, double skew) {
  request.degrade.skewDegrees = skew;
  request.degrade.blurSigma = 1;
  request.degrade.noiseSigma = 8;
}

// The code region as the pass binarises it, for a person to look at.
cv::Mat CodeRegion(const cv::Mat& card) {
  if (card.empty()) return cv::Mat();
  cv::Mat binary;
  cv::resize(BinarizeLocalMean(card, 5), binary, cv::Size(680, 800), 0, 0, cv::INTER_AREA);
  return binary(cv::Rect(290, 43, 390, 250)).clone();
}

struct Outcome {
  int result = -100;
  std::string code = "unread";
};

// Generates, straightens and reads the card; keeps its files on failure.
Outcome ReadGenerated(const cardgen::CardRequest& request, const std::string& name, cardgen::GeneratedCard* out) {
  Outcome outcome;
  cardgen::GeneratedCard card;
  if (!uprightcard::Generate(request, &card)) {
    ADD_FAILURE() << "the generator refused " << name;
    return outcome;
  }
  uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  EXPECT_FALSE(upright.card.empty()) << name << ": no upright card";
  if (!upright.card.empty()) {
    RecognitionContext context;
    outcome.result = ReadAnswerCodeArea(context, upright.card, outcome.code);
  }
  *out = std::move(card);
  return outcome;
}

void KeepOnFailure(const std::string& name, const cardgen::GeneratedCard& card) {
  if (!testing::Test::HasFailure()) return;
  uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  uprightcard::KeepArtifacts("code_second_pass-" + name, card, {{"upright", upright.card}, {"code-region", CodeRegion(upright.card)}});
}

class GeneratedCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(GeneratedCodes, ReadTheTruthsNineCharacters) {
  cardgen::CardRequest request;
  GetParam().setUp(request);
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(request, GetParam().name, &card);
  EXPECT_EQ(outcome.result, kResultOk);
  EXPECT_EQ(outcome.code, card.truth.answerCode);
  ASSERT_EQ(card.truth.answerCode.size(), 9u);
  KeepOnFailure(GetParam().name, card);
}

// Every version with a code, both resolutions, clean and mildly degraded,
// full codes and five digits with four blank columns, on several seeds: no
// picking of cards that happen to read.
std::vector<CodeCase> Sweep() {
  std::vector<CodeCase> cases;
  static const char* const kCodes[] = {nullptr, "40213----", "987654321", "12520----"};
  for (const char* version : {"1", "3", "5"}) {
    for (int dpi : {150, 300}) {
      for (uint64_t seed = 1; seed <= 4; ++seed) {
        const char* code = kCodes[seed - 1];
        const double skew = seed % 2 == 0 ? -1.0 : 0.8;
        for (bool degraded : {false, true}) {
          static std::vector<std::string> names;
          names.push_back("V" + std::string(version) + "At" + std::to_string(dpi) + "Seed" + std::to_string(seed) +
                          (degraded ? "Degraded" : "Clean"));
          cases.push_back({names.back().c_str(), [=](cardgen::CardRequest& r) {
                             r = Request(version, dpi, seed, code);
                             if (degraded) Degrade(r, skew);
                           }});
        }
      }
    }
  }
  // Read "125200--0" while a stroke could run on from one row of a cell into
  // the next: the empty box's arms made the blank last column a 0.
  cases.push_back({"V5At300BlankLastColumn", [](cardgen::CardRequest& r) {
                     r = Request("5", 300, 4, "125200---");
                     Degrade(r, -1);
                   }});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Scans, GeneratedCodes, testing::ValuesIn(Sweep()),
                         [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST(GeneratedCodeFaults, TwoMarksInAColumnGiveTheUpper) {
  cardgen::CardRequest request = Request("1", 200, 8, "573920418");
  request.codeFaults.extraMarks = {{1, 9}, {4, 0}};  // below the 7, above the 2
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(request, "extra", &card);
  EXPECT_EQ(outcome.result, kResultOk);
  EXPECT_EQ(outcome.code, "573900418");
  KeepOnFailure("extra-marks", card);
}

TEST(GeneratedCodeFaults, SolidBlackBoxesAreFilled) {
  cardgen::CardRequest request = Request("3", 200, 9, "305817264");
  request.codeFaults.solidColumns = {0, 4, 8};
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(request, "solid", &card);
  EXPECT_EQ(outcome.result, kResultOk);
  EXPECT_EQ(outcome.code, "305817264");
  KeepOnFailure("solid-columns", card);
}

TEST(GeneratedCodeFaults, JoinedBoxesGive1004AndLeaveTheCode) {
  cardgen::CardRequest request = Request("1", 200, 10, "111222333");
  // Joined in every column: a blank row with a long white stretch left
  // would be taken for a separator all the same.
  for (int column = 0; column < 9; ++column) request.codeFaults.mergedBoxes.push_back({column, 5});
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(request, &card));
  uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_FALSE(upright.card.empty());
  RecognitionContext context;
  std::string code = "from the first pass";
  EXPECT_EQ(ReadAnswerCodeArea(context, upright.card, code), kResultCodeGridMissing);
  EXPECT_EQ(code, "from the first pass");
  KeepOnFailure("merged-boxes", card);
}

TEST(GeneratedCodeFaults, AFrameCutAtTheRightIsStillRead) {
  cardgen::CardRequest request = Request("5", 200, 11, "246801357");
  request.codeFaults.frameCut = "right";
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(request, "cut", &card);
  EXPECT_EQ(outcome.result, kResultOk);
  EXPECT_EQ(outcome.code, "246801357");
  KeepOnFailure("frame-cut", card);
}

// Pencil of grey 150 to 200 is still darker than the paper around it, so
// the binarisation makes it ink: light fills read like dark ones.
TEST(GeneratedCodeFaults, LightPencilIsReadAfterBinarisation) {
  cardgen::CardRequest request = Request("1", 200, 12, "864209753");
  request.degrade.lightPencil = 1;
  cardgen::GeneratedCard card;
  const Outcome outcome = ReadGenerated(request, "light", &card);
  for (const cardgen::StudentMark& mark : card.truth.marks) ASSERT_GE(mark.grey, 150) << "a light mark";
  EXPECT_EQ(outcome.result, kResultOk);
  EXPECT_EQ(outcome.code, "864209753");
  KeepOnFailure("light-pencil", card);
}

}  // namespace
