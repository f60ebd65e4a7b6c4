// Box contrast and marked options on generated cards straightened as the
// recognition driver does it: the printed question strips placed from the
// card's own layout, the boxes measured and judged against the key boxes
// as the option-box readers do, and compared with the marks drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_contrast.h"
#include "vezezevora/boxes/marked_options.h"
#include "vezezevora/tests/upright_card.h"

namespace {

struct CardCase {
  const char* version;
  const char* family;
  int dpi;
  uint64_t seed;
  bool degraded;  // blur 1, noise 8, a skew of 0.6 degrees
};

void PrintTo(const CardCase& c, std::ostream* os) {
  *os << "v" << c.version << "-" << c.family << " " << c.dpi << " dpi seed " << c.seed
      << (c.degraded ? " degraded" : "");
}

cv::Rect ToPixels(const cardgen::CardRect& r) {
  return cv::Rect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                  static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

// Every question strip of the card as one block: key box, then options 1 to 4.
BoxGrid StripsOf(const cardgen::CardLayout& layout) {
  BoxGrid strips;
  for (const cardgen::OptionStrip& s : layout.strips) {
    BoxStrip strip = {ToPixels(s.key)};
    for (const cardgen::CardRect& option : s.options) strip.push_back(ToPixels(option));
    strips.push_back(strip);
  }
  return strips;
}

cv::Mat Binarise(const cv::Mat& gray, int block, double constant) {
  cv::Mat binary;
  cv::adaptiveThreshold(gray, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block, constant);
  return binary;
}

// The readers' background model: thin print (the boxes' brackets) lifted to
// the paper by a wide median, then ink edges restored by a narrow one.
cv::Mat Cleaned(const cv::Mat& gray, int boxWidth, int boxHeight) {
  cv::Mat wide;
  cv::medianBlur(gray, wide, 2 * std::max(boxHeight / 3, boxWidth / 4) + 1);
  cv::Mat lifted = cv::max(gray, wide);
  cv::Mat narrow;
  cv::medianBlur(lifted, narrow, 2 * std::max(boxHeight / 6, boxWidth / 8) + 1);
  return cv::min(lifted, narrow);
}

bool IsMarked(const cardgen::CardTruth& truth, int question, int option) {
  const auto found = truth.answers.find(question);
  if (found == truth.answers.end()) return false;
  return std::find(found->second.begin(), found->second.end(), option) != found->second.end();
}

class GeneratedStrips : public testing::TestWithParam<CardCase> {};

TEST_P(GeneratedStrips, FilledBoxesStandOutAndReadAsMarked) {
  const CardCase& c = GetParam();
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  if (c.degraded) {
    request.degrade.blurSigma = 1;
    request.degrade.noiseSigma = 8;
    request.degrade.skewDegrees = 0.6;
  }
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(request, &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  const std::optional<cardgen::CardLayout> layout = cardgen::MakeCardLayout(c.version, c.family);
  ASSERT_TRUE(layout.has_value());
  const BoxGrid strips = StripsOf(*layout);
  ASSERT_GE(strips.size(), 2u);

  const cv::Rect& first = strips[0][1];
  const int pitchX = strips[1][1].x - first.x;
  const int rowPitch = strips[0][2].y - first.y;
  const int block = ((pitchX + rowPitch) / 4) * 2 + 1;
  const cv::Mat gray = Cleaned(upright.card, first.width, first.height);
  const cv::Mat mark = Binarise(gray, block, 5);

  std::vector<BlockMeasures> contrasts;
  ASSERT_EQ(MeasureBoxContrasts(contrasts, gray, mark, {{strips}}, first.width, first.height, pitchX, rowPitch), 0);
  ASSERT_EQ(contrasts.size(), 1u);
  ASSERT_EQ(contrasts[0].size(), strips.size());

  // Key boxes painted with their background, as the readers paint them, so
  // that only the options' own ink is judged against the key boxes' blobs.
  cv::Mat painted = gray.clone();
  for (size_t s = 0; s < strips.size(); ++s) {
    const int background = contrasts[0][s][0].background;
    if (background != 0) painted(strips[s][0] & cv::Rect(0, 0, gray.cols, gray.rows)).setTo(background);
  }
  WordList words;
  ASSERT_EQ(ReadMarkedOptions(words, Binarise(gray, block, 15), Binarise(painted, block, 15), {{strips}}), 0);
  ASSERT_EQ(words.size(), strips.size());

  int weakestFilled = 255;
  int strongestEmpty = 0;
  for (size_t s = 0; s < strips.size(); ++s) {
    const int question = layout->strips[s].question;
    for (int option = 1; option <= 4; ++option) {
      const bool marked = IsMarked(card.truth, question, option);
      const BoxMeasure& m = contrasts[0][s][option];
      if (marked) {
        weakestFilled = std::min(weakestFilled, m.contrast);
        EXPECT_GT(m.background, 150) << "question " << question << " option " << option;
      } else {
        strongestEmpty = std::max(strongestEmpty, m.contrast);
      }
      EXPECT_EQ((words[s] >> option) & 1, marked ? 1 : 0) << "question " << question << " option " << option;
    }
    EXPECT_EQ(words[s] & 1, 0) << "the key box is never reported";
  }
  EXPECT_GT(weakestFilled, 60);
  EXPECT_LT(strongestEmpty, weakestFilled / 2);

  if (testing::Test::HasFailure()) {
    uprightcard::KeepArtifacts("boxes_marks-" + uprightcard::RequestName(card.request), card,
                               {{"upright", gray}, {"mark", mark}, {"painted", painted}});
  }
}

INSTANTIATE_TEST_SUITE_P(Scans, GeneratedStrips,
                         testing::Values(CardCase{"1", "A", 150, 1, false}, CardCase{"3", "B", 300, 2, false},
                                         CardCase{"1", "C", 200, 3, false}, CardCase{"3", "A", 300, 4, true},
                                         CardCase{"1", "B", 150, 5, true}, CardCase{"3", "C", 200, 6, true}),
                         [](const testing::TestParamInfo<CardCase>& info) {
                           return "V" + std::string(info.param.version) + info.param.family + "At" +
                                  std::to_string(info.param.dpi) + "Seed" + std::to_string(info.param.seed) +
                                  (info.param.degraded ? "Degraded" : "");
                         });

}  // namespace
