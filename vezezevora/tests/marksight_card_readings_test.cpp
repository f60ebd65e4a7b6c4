// The card readings' own decisions, with their readers replaced: how the two
// answer-code passes are run and merged, when the fixed-layout reader reads
// the boxes, and rows of the version mark that lie outside the card.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "vezezevora/card_readings.h"
#include "vezezevora/result_codes.h"

namespace {

struct MergeCase {
  const char* first;
  const char* second;
  const char* merged;
};

TEST(MergeAnswerCodes, FirstPassDigitsWinAndItsDashesTakeTheSecondPass) {
  const MergeCase cases[] = {
      {"12-45-789", "000000000", "120450789"},  // '-' positions from the second pass
      {"1234-----", "999999999", "123499999"},
      {"123456789", "987654321", "123456789"},  // every digit of the first pass wins
      {"---------", "314159265", "314159265"},
      {"", "314159265", "314159265"},           // an empty first reading
      {"12-4", "", "12-4"},                     // a second pass that read nothing
      {"", "", ""},
      {"12-4", "56789----", "12749----"},       // shorter reading: the rest is the second pass's
      {"12-45678901", "999999999", "12945678901"},  // longer reading: its tail stands
      {"1-", "-9---", "19---"},
  };
  for (const MergeCase& c : cases) {
    EXPECT_EQ(MergeAnswerCodes(c.first, c.second), c.merged) << c.first << " over " << c.second;
  }
}

// A pass replaced by a recording one: what it leaves in the code, its
// result, and how often and on what it ran.
struct FakePass {
  std::string leaves;
  int result = kResultOk;
  int runs = 0;
  std::string codeOnEntry = "not run";
};

struct CodeCase {
  const char* name;
  FakePass first;
  FakePass second;
  const char* code;
  int result;
  int secondRuns;
};

TEST(ReadCardCodeWith, RunsTheSecondPassOnlyWhenTheFirstFails) {
  const CodeCase cases[] = {
      {"first pass reads", {"123456---", kResultOk}, {"999999999", kResultOk}, "123456---", kResultOk, 0},
      {"first pass reads a blank code", {"", kResultOk}, {"999999999", kResultOk}, "", kResultOk, 0},
      {"partial first reading", {"1-3-5", kResultFailed}, {"987654321", kResultOk}, "183654321", kResultOk, 1},
      {"empty first reading", {"", kResultFailed}, {"024680135", kResultOk}, "024680135", kResultOk, 1},
      {"second pass finds no grid", {"12-4", kResultFailed}, {"", kResultCodeGridMissing}, "12-4",
       kResultCodeGridMissing, 1},
      {"neither reads", {"", kResultFailed}, {"", kResultCodeGridMissing}, "", kResultCodeGridMissing, 1},
  };
  const cv::Mat band(40, 60, CV_8UC1, cv::Scalar(7));
  for (const CodeCase& c : cases) {
    FakePass first = c.first;
    FakePass second = c.second;
    std::string answerCode = "left by an earlier card";
    const int result = ReadCardCodeWith(
        answerCode, band,
        [&](std::string& code, const cv::Mat& given) {
          ++first.runs;
          first.codeOnEntry = code;
          EXPECT_EQ(given.data, band.data) << c.name << ": the band itself";
          code = first.leaves;
          return first.result;
        },
        [&](std::string& code) {
          ++second.runs;
          second.codeOnEntry = code;
          code += second.leaves;
          return second.result;
        });
    EXPECT_EQ(answerCode, c.code) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(first.runs, 1) << c.name;
    EXPECT_EQ(first.codeOnEntry, "") << c.name;
    EXPECT_EQ(second.runs, c.secondRuns) << c.name;
    if (c.secondRuns > 0) {
      EXPECT_EQ(second.codeOnEntry, "") << c.name << ": the second pass starts empty";
    }
  }
}

TEST(ReadCardBoxesWith, TheFixedLayoutReadsOnlyWhenNoOptionBoxReaderFits) {
  struct BoxCase {
    int optionBoxes;
    int fixedLayout;
    int result;
    bool fixedRan;
  };
  const BoxCase cases[] = {
      {kResultOk, kResultBlockUnread, kResultOk, false},
      {kResultFailed, kResultOk, kResultOk, true},
      {kResultFailed, kResultBlockUnread, kResultBlockUnread, true},
      {kResultFailed, kResultFailed, kResultFailed, true},
  };
  for (const BoxCase& c : cases) {
    CardResultRecord record;
    bool fixedRan = false;
    const int result = ReadCardBoxesWith(
        record,
        [&](CardResultRecord& r) {
          if (c.optionBoxes == kResultOk) r.answers[1][2] = 1;
          return c.optionBoxes;
        },
        [&](CardResultRecord& r) {
          fixedRan = true;
          r.answers[7][3] = 1;
          return c.fixedLayout;
        });
    EXPECT_EQ(result, c.result) << c.optionBoxes << " " << c.fixedLayout;
    EXPECT_EQ(fixedRan, c.fixedRan);
    EXPECT_EQ(record.answers.count(1), c.fixedRan ? 0u : 1u);
    EXPECT_EQ(record.answers.count(7), c.fixedRan ? 1u : 0u);
  }
}

// A blank card has neither code nor boxes, wherever its version row is
// said to be; rows far outside the card must not reach into memory.
TEST(ReadCodeAndBoxes, BlankCardsAndRowsOutsideTheCardAreUnread) {
  const cv::Mat blank(800, 680, CV_8UC1, cv::Scalar(255));
  for (int rowY : {0, 25, 30, 400, 790, 799, 800, 5000, -5000, INT_MIN, INT_MAX}) {
    RecognitionContext context;
    CardResultRecord record;
    std::string answerCode;
    EXPECT_NE(ReadCodeAndBoxes(context, blank, rowY, record, answerCode), kResultOk) << rowY;
    EXPECT_EQ(answerCode.find_first_of("0123456789"), std::string::npos) << rowY << ": " << answerCode;
  }
}

TEST(CardReadings, AnEmptyCardIsNotRead) {
  RecognitionContext context;
  CardResultRecord record;
  std::string answerCode = "kept";
  EXPECT_EQ(ReadCodeAndBoxes(context, cv::Mat(), 400, record, answerCode), kResultFailed);
  EXPECT_TRUE(record.answers.empty());
  answerCode = "kept";
  EXPECT_NE(ReadVersion5Card(context, cv::Mat(), record, answerCode), kResultOk);
  EXPECT_EQ(answerCode, "kept");  // the second pass writes only what it read
}

}  // namespace
