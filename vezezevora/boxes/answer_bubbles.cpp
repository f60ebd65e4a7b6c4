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
  // The readers are handed the card's common start, made once, in place
  // of the image it was made from.
  const OptionBoxStart common(image);
  const std::array<OptionBoxReader, 3> readers = {
      [&common](const cv::Mat&, AnswerMap& a, AnswerMap& a7s5, int*) { return ReadOptionBoxesA(common, a7s5, a); },
      [&common](const cv::Mat&, AnswerMap& a, AnswerMap&, int*) { return ReadOptionBoxesB(common, a); },
      [&common](const cv::Mat&, AnswerMap& a, AnswerMap& a7s5, int* floating) {
        return ReadOptionBoxesC(common, a, a7s5, floating);
      },
  };
  return ReadAnswerBubblesWith(readers, image, answers, answers7s5, is7s5float);
}
