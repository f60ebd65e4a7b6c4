// The option-box reading entry.
#include "vezezevora/boxes/answer_bubbles.h"

#include "vezezevora/boxes/reader_a.h"
#include "vezezevora/boxes/reader_b.h"
#include "vezezevora/boxes/reader_c.h"

int ReadAnswerBubblesWith(const std::array<OptionBoxReader, 3>& readers, const cv::Mat& image, AnswerMap& answers,
                          AnswerMap& answers7s5, int* is7s5float) {
  // The readers are alternatives for different printed families, not
  // stages: the first that fits has the last word.
  for (const OptionBoxReader& reader : readers) {
    if (reader && reader(image, answers, answers7s5, is7s5float) == 0) return 0;
  }
  return -1;
}

int ReadAnswerBubbles(const cv::Mat& image, AnswerMap& answers, AnswerMap& answers7s5, int* is7s5float) {
  const std::array<OptionBoxReader, 3> readers = {
      [](const cv::Mat& card, AnswerMap& a, AnswerMap& a7s5, int*) { return ReadOptionBoxesA(card, a7s5, a); },
      [](const cv::Mat& card, AnswerMap& a, AnswerMap&, int*) { return ReadOptionBoxesB(card, a); },
      [](const cv::Mat& card, AnswerMap& a, AnswerMap& a7s5, int* floating) {
        return ReadOptionBoxesC(card, a, a7s5, floating);
      },
  };
  return ReadAnswerBubblesWith(readers, image, answers, answers7s5, is7s5float);
}
