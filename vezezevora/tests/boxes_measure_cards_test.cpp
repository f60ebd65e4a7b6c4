// Box size, option pitch and group grid on the answer areas of generated
// cards, straightened as the recognition driver does it and cut as the
// option-box readers get them: the answer part below the version row, its
// grey range stretched, and the inside of the printed answer frame (taken
// from the card's layout here; finding the frame is not measured).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "vezezevora/boxes/box_size.h"
#include "vezezevora/boxes/group_grid.h"
#include "vezezevora/boxes/option_pitch.h"
#include "vezezevora/common/grey_range.h"
#include "vezezevora/tests/upright_card.h"

namespace {

struct CardCase {
  const char* version;
  const char* family;
  int dpi;
  uint64_t seed;
  bool degraded;  // skew 0.8 degrees, blur 1, noise 8
  bool fewMarks;  // one question in six marked, else as the seed draws them
};

void PrintTo(const CardCase& c, std::ostream* os) {
  *os << "v" << c.version << c.family << " " << c.dpi << " dpi seed " << c.seed << (c.degraded ? " degraded" : "")
      << (c.fewMarks ? " few marks" : "");
}

cardgen::CardRequest Request(const CardCase& c, int questions) {
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  if (c.degraded) {
    request.degrade.skewDegrees = 0.8;
    request.degrade.blurSigma = 1;
    request.degrade.noiseSigma = 8;
  }
  if (c.fewMarks) {
    std::map<int, std::vector<int>> answers;
    for (int q = 1; q <= questions; ++q) answers[q] = q % 6 == 0 ? std::vector<int>{1 + q % 4} : std::vector<int>{};
    request.answers = answers;
  }
  return request;
}

// What is printed, in pixels of the straightened 680 x 800 card: version
// "5" cards are laid out on 640 x 945 units and straightened to 680 x 800.
struct Printed {
  double boxWidth = 0, boxHeight = 0, pitch = 0, groupPitch = 0;
  double fillGrowth = 0, fillGrowthY = 0;  // a pencil fill's reach past the box on both sides
  int groupSize = 0;
  double firstCentreX = 0;  // first key box centre, from the frame's inside
  cv::Rect inside;           // the answer frame's inside on the card
};

Printed PrintedOf(const cardgen::CardLayout& layout) {
  const double sx = 680.0 / layout.unitsWide, sy = 800.0 / layout.unitsHigh;
  const cardgen::OptionStrip& first = layout.strips.front();
  const cardgen::CardRect inside = layout.answerFrame->Inner();
  Printed p;
  p.boxWidth = first.key.width * sx;
  p.boxHeight = first.key.height * sy;
  // The fill's outline is grown by 0.3 units and pushed out by up to a tenth
  // of the box height (student_marks.cpp), on each side.
  p.fillGrowth = 2 * (0.3 + 0.1 * first.key.height) * sx;
  p.fillGrowthY = 2 * (0.3 + 0.1 * first.key.height) * sy;
  p.pitch = (layout.strips[1].key.x - first.key.x) * sx;
  p.groupSize = 5;
  p.groupPitch = (layout.strips[5].key.x - first.key.x) * sx;
  p.firstCentreX = (first.key.CentreX() - inside.x) * sx;
  p.inside = cv::Rect(cvRound(inside.x * sx), cvRound(inside.y * sy), cvRound(inside.width * sx),
                      cvRound(inside.height * sy));
  return p;
}

// The answer part of the card (below the version row), stretched to the
// full grey range, and within it the frame's inside.
cv::Mat AnswerArea(const uprightcard::UprightCard& upright, const cv::Rect& inside) {
  const cv::Rect part = uprightcard::AnswerPart(upright);
  cv::Mat stretched;
  if (!SpreadGreyRange(upright.card(part), stretched)) return cv::Mat();
  const cv::Rect within = (inside - cv::Point(0, part.y)) & cv::Rect(0, 0, part.width, part.height);
  return stretched(within);
}

class GeneratedAnswerArea : public testing::TestWithParam<CardCase> {};

// The outline bounds of a printed box may take in or leave out the partly
// inked pixel at each edge, so with few marks, where the solid key boxes
// are the family, sizes are within a pixel. With the seed's marks, 50 or
// more pencil fills may outnumber and outsize the key boxes (larger areas
// are seeds first); then the family is the fills, up to their growth past
// the box larger. The pitch is a mean of many centre distances, within a
// pixel; the group pitch and phase rest on a few first boxes, within two.
// A degraded scan's blur puts a thresholded outline a pixel further out on
// each side.
TEST_P(GeneratedAnswerArea, MeasuresThePrintedBoxes) {
  const CardCase& c = GetParam();
  const auto layout = cardgen::MakeCardLayout(c.version, c.family);
  ASSERT_TRUE(layout && layout->answerFrame);
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(Request(c, layout->QuestionCount()), &card));
  const uprightcard::UprightCard upright = uprightcard::Straighten(card.image);
  ASSERT_EQ(upright.version, c.version);
  const Printed printed = PrintedOf(*layout);
  const cv::Mat area = AnswerArea(upright, printed.inside);

  int width = 0, height = 0;
  ASSERT_EQ(EstimateBoxSize(area, width, height), 0);
  // The blur of degraded scans spreads every edge by about a pixel more.
  const double spread = c.degraded ? 2 : 0;
  const double growth = (c.fewMarks ? 0 : printed.fillGrowth) + spread;
  const double growthY = (c.fewMarks ? 0 : printed.fillGrowthY) + spread;
  EXPECT_GE(width, printed.boxWidth - 1);
  EXPECT_LE(width, printed.boxWidth + growth + 1);
  EXPECT_GE(height, printed.boxHeight - 1);
  EXPECT_LE(height, printed.boxHeight + growthY + 1);
  int pitch = 0;
  ASSERT_EQ(EstimateOptionPitch(area, width, height, pitch), 0);
  EXPECT_NEAR(pitch, printed.pitch, 1);
  int groupSize = 0, groupPitch = 0, groupPhase = 0;
  ASSERT_EQ(EstimateGroupGrid(area, pitch, width, height, groupSize, groupPitch, groupPhase), 0);
  EXPECT_EQ(groupSize, printed.groupSize);
  EXPECT_NEAR(groupPitch, printed.groupPitch, 2);
  EXPECT_NEAR(groupPhase, std::fmod(printed.firstCentreX, groupPitch), 2);
  if (HasFailure()) uprightcard::KeepArtifacts("boxes_measure-" + uprightcard::RequestName(card.request), card,
                                               {{"upright", upright.card}, {"area", area}});
}

INSTANTIATE_TEST_SUITE_P(
    Scans, GeneratedAnswerArea,
    testing::Values(CardCase{"1", "A", 200, 1, false, true}, CardCase{"3", "A", 300, 2, false, false},
                    CardCase{"1", "B", 150, 3, false, true}, CardCase{"3", "B", 200, 4, false, false},
                    CardCase{"1", "C", 300, 5, false, true}, CardCase{"3", "C", 150, 6, false, false},
                    CardCase{"5", "B", 200, 7, false, true}, CardCase{"5", "B", 300, 8, false, false},
                    CardCase{"1", "A", 200, 9, true, false}, CardCase{"3", "B", 200, 10, true, true},
                    CardCase{"5", "B", 200, 11, true, true}),
    [](const testing::TestParamInfo<CardCase>& info) {
      const CardCase& c = info.param;
      return "V" + std::string(c.version) + (std::string(c.version) == "5" ? "" : c.family) + "At" +
             std::to_string(c.dpi) + "Seed" + std::to_string(c.seed) + (c.degraded ? "Degraded" : "") +
             (c.fewMarks ? "FewMarks" : "");
    });

}  // namespace
