// The readings of version "1", "3" and "5" cards; see card_readings.h.
#include "vezezevora/card_readings.h"

#include <algorithm>
#include <cstdint>

#include "vezezevora/boxes/answer_bubbles.h"
#include "vezezevora/code/first_pass.h"
#include "vezezevora/code/second_pass.h"
#include "vezezevora/layout/fixed_layout_readers.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/recognition_driver.h"
#include "vezezevora/result_codes.h"

namespace {

// A copy of the rows y .. y + height of card, full width, clipped to it;
// empty when the version row puts them outside the card. Wide arithmetic,
// as a row far outside the card must not wrap around into it.
cv::Mat CopyRows(const cv::Mat& card, int64_t y, int64_t height) {
  const int64_t top = std::clamp<int64_t>(y, 0, card.rows);
  const int64_t bottom = std::clamp<int64_t>(y + height, 0, card.rows);
  if (bottom <= top || card.cols <= 0) return cv::Mat();
  return card.rowRange(static_cast<int>(top), static_cast<int>(bottom)).clone();
}

}  // namespace

std::string MergeAnswerCodes(const std::string& firstReading, const std::string& secondCode) {
  if (firstReading.empty()) return secondCode;
  if (secondCode.empty()) return firstReading;
  std::string merged = secondCode;
  if (merged.size() < firstReading.size()) merged += firstReading.substr(merged.size());
  for (size_t i = 0; i < firstReading.size(); ++i) {
    if (firstReading[i] != '-') merged[i] = firstReading[i];
  }
  return merged;
}

int ReadCardCodeWith(std::string& answerCode, const cv::Mat& band, const FirstCodePass& firstPass,
                     const SecondCodePass& secondPass) {
  answerCode.clear();
  if (firstPass(answerCode, band) == kResultOk) return kResultOk;
  const std::string firstReading = answerCode;
  answerCode.clear();
  const int result = secondPass(answerCode);
  answerCode = MergeAnswerCodes(firstReading, answerCode);
  return result;
}

int ReadCardBoxesWith(CardResultRecord& record, const BoxReader& optionBoxReaders,
                      const BoxReader& fixedLayoutReader) {
  if (optionBoxReaders(record) == kResultOk) return kResultOk;
  return fixedLayoutReader(record);
}

cv::Mat CodeAreaOf(const cv::Mat& card, int rowY) { return CopyRows(card, 20, int64_t{rowY} - 30); }

cv::Mat AnswerAreaOf(const cv::Mat& card, int rowY) {
  return CopyRows(card, int64_t{rowY} + 10, int64_t{card.rows} - rowY - 30);
}

int ReadCodeAndBoxes(RecognitionContext& context, const cv::Mat& card, int rowY, CardResultRecord& record,
                     std::string& answerCode) {
  const cv::Mat codeArea = CodeAreaOf(card, rowY);
  const cv::Mat answerArea = AnswerAreaOf(card, rowY);
  // The code's own outcome decides nothing: a card whose code neither pass
  // read still counts as read when its boxes were.
  ReadCardCodeWith(
      answerCode, codeArea, [](std::string& code, const cv::Mat& band) { return ReadAnswerCode(code, band); },
      [&](std::string& code) { return ReadAnswerCodeArea(context, card, code); });
  return ReadCardBoxesWith(
      record,
      [&](CardResultRecord& r) { return ReadAnswerBubbles(answerArea, r.answers, r.answers_7s5, &r.is7s5float); },
      [&](CardResultRecord& r) { return ReadAnswers680x800(context, card, r); });
}

int ReadVersion5Card(RecognitionContext& context, const cv::Mat& card, CardResultRecord& record,
                     std::string& answerCode) {
  // The code pass's 1004 matters to no caller: the answers' result replaces it.
  ReadAnswerCodeArea(context, card, answerCode);
  SheetLayout layout;
  InitSheetLayout640x945(layout);
  const cv::Mat resized = ResizeToLayout(layout, card);
  return ReadAnswersWithLayout(context, resized, record, layout);
}
