// The fixed-layout readers on generated cards straightened as the
// recognition driver does it: family B cards of versions "1" and "3" on the
// 680 x 800 blocks, version "5" on the 640 x 945 blocks, and a block whose
// option rows are joined by print.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/layout/block_reading.h"
#include "vezezevora/layout/fixed_layout_readers.h"
#include "vezezevora/recognition_driver.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/upright_card.h"

namespace {

// One generated card: version chooses the layout, while dpi and seed go into the generator
// request.
struct CardCase {
  const char* version;
  int dpi;
  uint64_t seed;
  double skew;  // with blur 1 and noise 8 when not 0
};

// Lets gtest print a case readably in failure messages and test listings.
void PrintTo(const CardCase& c, std::ostream* os) {
  *os << "v" << c.version << " " << c.dpi << " dpi seed " << c.seed << " skew " << c.skew;
}

cardgen::CardRequest Request(const CardCase& c) {
  cardgen::CardRequest request;
  request.version = c.version;
  request.dpi = c.dpi;
  request.seed = c.seed;
  // Only a nonzero skew sets any degrade field here.
  if (c.skew != 0) {
    request.degrade.skewDegrees = c.skew;
    request.degrade.blurSigma = 1;
    request.degrade.noiseSigma = 8;
  }
  return request;
}

// Every question 1..questions gets all four options at 0, then the truth's options at 1, so
// questions the truth leaves out still appear, unmarked.
AnswerMap ExpectedAnswers(const cardgen::CardTruth& truth, int questions) {
  AnswerMap answers;
  for (int q = 1; q <= questions; ++q) {
    for (int k = 1; k <= 4; ++k) answers[q][k] = 0;
    auto it = truth.answers.find(q);
    if (it == truth.answers.end()) continue;
    for (int k : it->second) answers[q][k] = 1;
  }
  return answers;
}

// Version "5" takes the 640 x 945 layout; any other version the 680 x 800 one.
SheetLayout LayoutFor(const std::string& version) {
  SheetLayout layout;
  if (version == "5") {
    InitSheetLayout640x945(layout);
  } else {
    InitSheetLayout680x800(layout);
  }
  return layout;
}

// The card the reader gets (the 640 x 945 resize for version "5") and its
// result code.
int ReadAnswers(const cv::Mat& upright, const std::string& version, CardResultRecord& result, cv::Mat* read) {
  RecognitionContext context;
  // Other versions go to the 680 x 800 reader as they are; version "5" is resized to its layout
  // first and read through the general layout reader. read must not be null.
  if (version != "5") {
    *read = upright;
    return ReadAnswers680x800(context, upright, result);
  }
  const SheetLayout layout = LayoutFor(version);
  *read = ResizeToLayout(layout, upright);
  return ReadAnswersWithLayout(context, *read, result, layout);
}

void KeepOnFailure(const std::string& name, const cardgen::GeneratedCard& card, const cv::Mat& read) {
  // Artifacts are kept only when the running test already has a failure; an empty read image is
  // passed on without binarising.
  if (!testing::Test::HasFailure()) return;
  cv::Mat binarised = read.empty() ? cv::Mat() : BinarizeLocalMean(read, 4);
  uprightcard::KeepArtifacts("layout_blocks-" + name, card, {{"read", read}, {"binarised", binarised}});
}

class GeneratedBlocks : public testing::TestWithParam<CardCase> {};

TEST_P(GeneratedBlocks, ReadEveryQuestionAsDrawn) {
  const CardCase& c = GetParam();
  cardgen::GeneratedCard card;
  // The card is generated, straightened as the driver does, and must show its own version before
  // its answers are compared.
  ASSERT_TRUE(uprightcard::Generate(Request(c), &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  CardResultRecord result;
  cv::Mat read;
  EXPECT_EQ(ReadAnswers(upright.card, c.version, result, &read), kResultOk);
  // Version "5" cards hold 80 questions, the others 60.
  const int questions = c.version == std::string("5") ? 80 : 60;
  EXPECT_EQ(result.answers, ExpectedAnswers(card.truth, questions));
  KeepOnFailure(uprightcard::RequestName(card.request) + (c.skew != 0 ? "-degraded" : ""), card, read);
}

// Names come out as, for example, V1At150Seed1, with Degraded appended for any nonzero skew,
// negative ones included.
INSTANTIATE_TEST_SUITE_P(Scans, GeneratedBlocks,
                         testing::Values(CardCase{"1", 150, 1, 0}, CardCase{"3", 300, 2, 0}, CardCase{"1", 300, 3, 0.7},
                                         CardCase{"3", 150, 4, -1}, CardCase{"5", 150, 5, 0},
                                         CardCase{"5", 300, 6, 0.5}, CardCase{"5", 150, 7, -0.8}),
                         [](const testing::TestParamInfo<CardCase>& info) {
                           return "V" + std::string(info.param.version) + "At" + std::to_string(info.param.dpi) +
                                  "Seed" + std::to_string(info.param.seed) + (info.param.skew != 0 ? "Degraded" : "");
                         });

// block is the index of the fixed block printed with joined option rows.
struct JoinedCase {
  const char* version;
  int block;
};

class JoinedBlock : public testing::TestWithParam<JoinedCase> {};

TEST_P(JoinedBlock, Stops1003AfterTheBlocksBefore) {
  const JoinedCase& c = GetParam();
  // A clean 200 dpi card, seed 13, with the chosen block joined.
  cardgen::CardRequest request = Request(CardCase{c.version, 200, 13, 0});
  request.mergedFixedBlock = c.block;
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(request, &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  CardResultRecord result;
  cv::Mat read;
  // The blocked-read code, and only the 5 * block questions of the blocks before the joined one;
  // with block 0 none remain.
  EXPECT_EQ(ReadAnswers(upright.card, c.version, result, &read), kResultBlockUnread);
  // Both attempts stop at the joined block; the second one's answers stand.
  EXPECT_EQ(result.answers, ExpectedAnswers(card.truth, 5 * c.block));
  KeepOnFailure(uprightcard::RequestName(card.request) + "-joined" + std::to_string(c.block), card, read);
}

// The joined block lies inside the card for v1 and v5, and is the very first block for v3.
INSTANTIATE_TEST_SUITE_P(Faults, JoinedBlock,
                         testing::Values(JoinedCase{"1", 4}, JoinedCase{"3", 0}, JoinedCase{"5", 9}),
                         [](const testing::TestParamInfo<JoinedCase>& info) {
                           return "V" + std::string(info.param.version) + "Block" + std::to_string(info.param.block);
                         });

}  // namespace
