// The page-corner discs a detector of another kind needs must not change
// what our reading finds: corner marks, their order, the straightened card
// and its version mark, the answer code's second pass and the fixed-layout
// answers, on cards of every version with a code, with and without discs.
// And the benchmark's blank-code cards under uneven light read no code,
// while the same cards with a written code read it.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/card_result_record.h"
#include "vezezevora/code/second_pass.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/layout/fixed_layout_readers.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/recognition_context.h"
#include "vezezevora/recognition_driver.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/cardgen/peer_conditions.h"
#include "vezezevora/tests/upright_card.h"
#include "testing/test_env.h"

namespace {

struct PeerCase {
  const char* version;
  const char* family;
  uint64_t seed;
  int rotate;
  double skew;
};

void PrintTo(const PeerCase& c, std::ostream* os) {
  *os << "v" << c.version << c.family << " seed " << c.seed << " rotate " << c.rotate;
}

// Everything our reading finds on one image.
struct Reading {
  int cornerResult = -100;
  std::vector<cv::Point2f> corners;
  std::vector<cv::Point2f> ordered;
  uprightcard::UprightCard upright;
  int codeResult = -100;
  std::string code;
  int answersResult = -100;
  CardResultRecord answers;
};

Reading Read(const cv::Mat& image, const std::string& version) {
  Reading r;
  RecognitionContext context;
  r.cornerResult = FindCornerMarks(r.corners, context, image);
  OrderCornerPoints(r.corners, r.ordered);
  r.upright = uprightcard::Straighten(image);
  if (r.upright.card.empty()) return r;
  r.codeResult = ReadAnswerCodeArea(context, r.upright.card, r.code);
  if (version == "5") {
    SheetLayout layout;
    InitSheetLayout640x945(layout);
    r.answersResult = ReadAnswersWithLayout(context, ResizeToLayout(layout, r.upright.card), r.answers, layout);
  } else {
    r.answersResult = ReadAnswers680x800(context, r.upright.card, r.answers);
  }
  return r;
}

class PeerDiscs : public testing::TestWithParam<PeerCase> {};

TEST_P(PeerDiscs, LeaveOurReadingAsItWas) {
  const PeerCase& c = GetParam();
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = 150;
  request.seed = c.seed;
  request.degrade.rotate = c.rotate;
  request.degrade.skewDegrees = c.skew;
  request.degrade.noiseSigma = 4;
  cardgen::GeneratedCard plain, discs;
  ASSERT_TRUE(uprightcard::Generate(request, &plain));
  request.peerDiscs = true;
  ASSERT_TRUE(uprightcard::Generate(request, &discs));
  ASSERT_GT(cv::countNonZero(plain.image != discs.image), 0);  // the discs are there

  const Reading without = Read(plain.image, c.version);
  const Reading with = Read(discs.image, c.version);
  EXPECT_EQ(without.cornerResult, 0);
  EXPECT_EQ(with.cornerResult, without.cornerResult);
  EXPECT_EQ(with.corners, without.corners);
  ASSERT_EQ(without.ordered.size(), 4u);
  EXPECT_EQ(with.ordered, without.ordered);
  EXPECT_EQ(without.upright.version, c.version);
  EXPECT_EQ(with.upright.version, without.upright.version);
  EXPECT_EQ(with.upright.flip, without.upright.flip);
  EXPECT_EQ(with.upright.rowY, without.upright.rowY);
  ASSERT_FALSE(with.upright.card.empty());
  EXPECT_EQ(cv::countNonZero(with.upright.card != without.upright.card), 0);
  EXPECT_EQ(with.codeResult, without.codeResult);
  EXPECT_EQ(with.code, without.code);
  EXPECT_EQ(with.answersResult, without.answersResult);
  EXPECT_EQ(with.answers.answers, without.answers.answers);
  if (testing::Test::HasFailure())
    uprightcard::KeepArtifacts("peer_discs-" + uprightcard::RequestName(discs.request), discs,
                               {{"upright", with.upright.card}, {"upright-without", without.upright.card}});
}

std::vector<PeerCase> Cases() {
  std::vector<PeerCase> cases;
  const std::pair<const char*, const char*> cards[] = {{"1", "A"}, {"1", "B"}, {"1", "C"}, {"3", "B"}, {"3", "C"}, {"5", "B"}};
  for (const auto& [version, family] : cards)
    for (uint64_t seed : {2, 5}) cases.push_back({version, family, seed, seed == 5 ? 180 : 0, seed == 5 ? -0.3 : 0.3});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cards, PeerDiscs, testing::ValuesIn(Cases()), [](const auto& info) {
  const PeerCase& c = info.param;
  return "V" + std::string(c.version) + c.family + "Seed" + std::to_string(c.seed);
});

struct LightCase {
  const char* condition;
  int dpi;
  int card;  // the benchmark's card k: 0 .. 6 are versions 1A, 1B, 1C, 3A, 3B, 3C and 5B
  bool written;
};

void PrintTo(const LightCase& c, std::ostream* os) {
  *os << c.condition << " " << c.dpi << " dpi card " << c.card << (c.written ? " written" : " blank");
}

// The whole reading of a file, as the main program asks for it.
struct FileReading {
  int result = -100;
  std::string code = "unread";
};

FileReading ReadThroughDriver(const cardgen::GeneratedCard& card) {
  const std::string folder = testenv::MakeTempDir("light");
  const std::string path = folder + "/card.jpg";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(card.bytes.data()), static_cast<std::streamsize>(card.bytes.size()));
  FileReading r;
  CardResultRecord record;
  r.code.clear();
  r.result = RecognizeCard(path.c_str(), std::vector<cv::Point2f>(4, cv::Point2f(0, 0)), CropDestination{folder + "/", ""},
                           record, r.code);
  return r;
}

class UnevenLight : public testing::TestWithParam<LightCase> {};

// A blank grid reads as the readers give a blank code, without a digit:
// empty from the grid of versions 1 and 3, nine '-' from the cells of
// version 5; the card itself still reads. A written code reads as written.
TEST_P(UnevenLight, CodesReadOnlyWhereWritten) {
  const LightCase& c = GetParam();
  const cardgen::PeerCondition* condition = cardgen::FindPeerCondition(c.condition);
  ASSERT_NE(condition, nullptr);
  cardgen::CardRequest request = cardgen::PeerCardRequest(*condition, c.dpi, c.card);
  ASSERT_EQ(request.answerCode, std::optional<std::string>("---------"));
  if (c.written) request.answerCode = c.card % 2 == 0 ? "507319264" : "8316-----";
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(request, &card));
  const FileReading reading = ReadThroughDriver(card);
  EXPECT_EQ(reading.result, kResultOk);
  const std::string blank = request.version == "5" ? "---------" : "";
  EXPECT_EQ(reading.code, c.written ? card.truth.answerCode : blank);
  if (testing::Test::HasFailure()) uprightcard::KeepArtifacts("uneven_light-" + uprightcard::RequestName(request), card, {});
}

std::vector<LightCase> LightCases() {
  std::vector<LightCase> cases;
  for (const char* condition : {"blank-code-light-mild", "blank-code-light-strong", "blank-code-light-blur"})
    for (int dpi : {150, 300})
      for (int card = 0; card < 7; ++card)
        for (bool written : {false, true}) cases.push_back({condition, dpi, card, written});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BlankCodes, UnevenLight, testing::ValuesIn(LightCases()), [](const auto& info) {
  const LightCase& c = info.param;
  std::string name = c.condition;
  std::erase(name, '-');
  return name + std::to_string(c.dpi) + "Card" + std::to_string(c.card) + (c.written ? "Written" : "Blank");
});

}  // namespace
