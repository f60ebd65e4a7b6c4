// The option-box reading entry: its readers asked in order until one reads
// the card, and a card none reads left as the caller gave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/answer_bubbles.h"

namespace {

// A reader that records its call and, when it fits, writes its mark into
// all three outputs.
OptionBoxReader Recording(const std::string& name, bool fits, std::vector<std::string>& calls) {
  // The reader holds calls by reference, so the vector has to outlive every call of the returned
  // reader. A reader that does not fit returns -1 before writing anything, which is what lets the
  // none-reads case expect empty maps.
  return [name, fits, &calls](const cv::Mat& image, AnswerMap& answers, AnswerMap& answers7s5, int* floating) {
    // An empty image would be logged as, e.g., "B without image". The expected lists hold bare
    // names, so each reader must have been handed the caller's image.
    calls.push_back(name + (image.empty() ? " without image" : ""));
    if (!fits) return -1;
    answers[1] = {{1, 1}};
    // The option key is the name's first character, e.g. 'B' is 66, so answers7s5 and the flag
    // show which reader stored.
    answers7s5[1] = {{static_cast<int>(name[0]), 1}};
    *floating = static_cast<int>(name[0]);
    return 0;
  };
}

// One ordering scenario: which of the three readers fit, the expected return, the readers asked in
// order, and the flag left behind.
struct OrderCase {
  const char* name;
  bool aFits, bFits, cFits;
  int result;
  std::vector<std::string> calls;
  int flag;  // the letter of the reader that stored, or 0 when none did
};

// Readers are asked A, B, C. The first that fits ends the walk, so every later reader is missing
// from its calls list.
const OrderCase kOrderCases[] = {
    {"A reads: B and C never asked", true, true, true, 0, {"A"}, 'A'},
    {"B reads after A fails", false, true, true, 0, {"A", "B"}, 'B'},
    {"C reads after A and B fail", false, false, true, 0, {"A", "B", "C"}, 'C'},
    {"none reads", false, false, false, -1, {"A", "B", "C"}, 0},
};

// The image is a plain grey card; the readers here ignore its content, and it only has to reach
// them unchanged.
TEST(ReadAnswerBubblesWith, AsksTheReadersInOrderUntilOneReads) {
  const cv::Mat image(20, 30, CV_8UC1, cv::Scalar(128));
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> calls;
    // The array order is the order ReadAnswerBubblesWith asks them in.
    const std::array<OptionBoxReader, 3> readers = {Recording("A", c.aFits, calls), Recording("B", c.bFits, calls),
                                                    Recording("C", c.cFits, calls)};
    AnswerMap answers, answers7s5;
    int flag = 0;
    EXPECT_EQ(ReadAnswerBubblesWith(readers, image, answers, answers7s5, &flag), c.result);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(flag, c.flag);
    // On success, answers7s5 holds exactly the winner's single entry, since every reader asked
    // before it returned without writing.
    if (c.result == 0) EXPECT_EQ(answers7s5, (AnswerMap{{1, {{c.flag, 1}}}}));
    else EXPECT_TRUE(answers.empty() && answers7s5.empty());
  }
}

struct RefusedCard {
  const char* name;
  cv::Mat image;
};

std::vector<RefusedCard> RefusedCards() {
  cv::Mat washedOut(400, 600, CV_8UC1, cv::Scalar(220));
  cv::rectangle(washedOut, cv::Rect(10, 10, 580, 380), cv::Scalar(171), 3);
  cv::Mat framedBlank(400, 600, CV_8UC1, cv::Scalar(230));
  cv::rectangle(framedBlank, cv::Rect(10, 10, 580, 380), cv::Scalar(30), 3);
  // washedOut spans greys 171 to 220, a range of 49, one short of the 50 that PrepareAnswerArea
  // needs. framedBlank has the full contrast but no option boxes inside its frame.
  return {{"empty", cv::Mat()}, {"grey range 49", washedOut}, {"frame without boxes", framedBlank}};
}

TEST(ReadAnswerBubbles, ACardNoReaderFitsLeavesTheRecordAsGiven) {
  for (const RefusedCard& c : RefusedCards()) {
    SCOPED_TRACE(c.name);
    // The outputs are pre-filled and the flag set to 3, so a refusal that cleared, merged into or
    // overwrote them would show.
    const AnswerMap givenAnswers = {{1, {{1, 0}, {2, 1}, {3, 0}, {4, 0}}}, {61, {{4, 1}}}};
    const AnswerMap givenSeven = {{5, {{7, 1}}}};
    AnswerMap answers = givenAnswers, answers7s5 = givenSeven;
    int flag = 3;
    EXPECT_EQ(ReadAnswerBubbles(c.image, answers, answers7s5, &flag), -1);
    EXPECT_EQ(answers, givenAnswers);
    EXPECT_EQ(answers7s5, givenSeven);
    EXPECT_EQ(flag, 3);
  }
}

}  // namespace
