// The answer frame, the seven-of-five block's frame and the tracking of its
// key column on generated cards, straightened as the recognition road does
// it, in the answer area that the readings cut under the version row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_column_tracking.h"
#include "vezezevora/boxes/frame_finding.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/common/grey_range.h"
#include "vezezevora/tests/upright_card.h"

namespace {

// A generated card's answer area as the option-box readers start on it.
struct AnswerArea {
  cardgen::GeneratedCard card;
  int top = 0;  // the area's first row on the upright 680 x 800 card
  cv::Mat stretched;
  double unitX = 1, unitY = 1;  // card units to upright pixels

  // A card-unit rectangle on the area, in pixel-edge coordinates: the
  // straightening maps the mark centres onto the card's outer corners, so
  // unit u lands about on the edge between pixels u - 1 and u.
  cv::Rect2d OnArea(const cardgen::CardRect& r) const {
    return {r.x * unitX, r.y * unitY - top, r.width * unitX, r.height * unitY};
  }
};

testing::AssertionResult MakeArea(const cardgen::CardRequest& request, AnswerArea* area) {
  if (auto made = uprightcard::Generate(request, &area->card); !made) return made;
  const uprightcard::UprightCard upright = uprightcard::Straighten(area->card.image);
  if (upright.card.empty() || upright.version != request.version || upright.flip != 0)
    return testing::AssertionFailure() << "not straightened upright: version \"" << upright.version << "\"";
  // Cut as the readings cut it, and spread over 0 .. 255 as the readers'
  // common start does.
  const cv::Rect part = uprightcard::AnswerPart(upright);
  area->top = part.y;
  if (!SpreadGreyRange(upright.card(part), area->stretched)) return testing::AssertionFailure() << "a flat answer part";
  const auto layout = cardgen::MakeCardLayout(request.version, request.family);
  area->unitX = 680.0 / layout->unitsWide;
  area->unitY = 800.0 / layout->unitsHigh;
  return testing::AssertionSuccess();
}

// found (pixel outlines) against an edge-coordinate rectangle: the outline
// of ink pixels bordering a hole runs one pixel outside the hole's edges.
testing::AssertionResult OutlinesHole(const cv::Rect& found, const cv::Rect2d& hole, double tolerance) {
  const double expectX = hole.x - 1, expectY = hole.y - 1;
  const double expectRight = hole.x + hole.width + 1, expectBottom = hole.y + hole.height + 1;
  const double worst = std::max({std::abs(found.x - expectX), std::abs(found.y - expectY),
                                 std::abs(found.x + found.width - expectRight),
                                 std::abs(found.y + found.height - expectBottom)});
  if (worst <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "found " << found << ", the hole's outline is about (" << expectX << ", "
                                     << expectY << ") to (" << expectRight << ", " << expectBottom << ")";
}

// Keeps a failed test's card, its truth and its answer area for a person.
struct KeepOnFailure {
  const cardgen::CardRequest& request;
  const AnswerArea& area;
  ~KeepOnFailure() {
    if (testing::Test::HasFailure())
      uprightcard::KeepArtifacts(uprightcard::RequestName(request), area.card, {{"area", area.stretched}});
  }
};

testing::AssertionResult CentredOn(const cv::Rect& found, const cv::Rect2d& box, double tolerance) {
  const double dx = found.x + found.width / 2.0 - (box.x + box.width / 2);
  const double dy = found.y + found.height / 2.0 - (box.y + box.height / 2);
  if (std::abs(dx) <= tolerance && std::abs(dy) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "found " << found << " is off the printed box " << box << " by (" << dx
                                     << ", " << dy << ")";
}

struct FrameCase {
  const char* name;
  const char* version;
  const char* family;
  int dpi;
  uint64_t seed;
  double skew;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class AnswerFrameOnCards : public testing::TestWithParam<FrameCase> {};

TEST_P(AnswerFrameOnCards, IsThePrintedFrame) {
  const FrameCase& c = GetParam();
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  request.degrade.skewDegrees = c.skew;
  AnswerArea area;
  ASSERT_TRUE(MakeArea(request, &area));
  const KeepOnFailure keep{request, area};
  const auto layout = cardgen::MakeCardLayout(c.version, c.family);
  ASSERT_TRUE(layout->answerFrame.has_value());

  cv::Rect frame(-1, -1, 0, 0);
  ASSERT_EQ(FindAnswerFrame(area.stretched, frame), 0);
  // The narrowest outline is the inside of the frame's line.
  EXPECT_TRUE(OutlinesHole(frame, area.OnArea(layout->answerFrame->Inner()), 1.5));
}

INSTANTIATE_TEST_SUITE_P(Families, AnswerFrameOnCards,
                         testing::Values(FrameCase{"v1_A", "1", "A", 200, 3, 0}, FrameCase{"v1_B", "1", "B", 200, 4, 0},
                                         FrameCase{"v1_C", "1", "C", 200, 5, 0},
                                         FrameCase{"v3_C_skewed", "3", "C", 150, 6, 1.0},
                                         FrameCase{"v3_A_300dpi", "3", "A", 300, 7, -0.6},
                                         FrameCase{"v5", "5", "", 200, 8, 0}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

struct BlockCase {
  const char* name;
  const char* version;
  const char* family;
  int dpi;
  uint64_t seed;
  double skew;
  int boxHeight;  // the reader's: 12 for family A's reader, 15 for family C's
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class SevenOfFiveOnCards : public testing::TestWithParam<BlockCase> {};

// What readers A and C do with the frames: track the key column from one
// box width in and the box height down, and repeat it at the strip pitch.
TEST_P(SevenOfFiveOnCards, FrameIsFoundAndItsKeyColumnTracked) {
  const BlockCase& c = GetParam();
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  request.degrade.skewDegrees = c.skew;
  AnswerArea area;
  ASSERT_TRUE(MakeArea(request, &area));
  const KeepOnFailure keep{request, area};
  const auto layout = cardgen::MakeCardLayout(c.version, c.family);
  ASSERT_TRUE(layout->sevenOfFive.has_value());
  const cardgen::SevenOfFiveBlock& printed = *layout->sevenOfFive;

  cv::Rect answerFrame;
  ASSERT_EQ(FindAnswerFrame(area.stretched, answerFrame), 0);
  const cv::Mat answers = area.stretched(answerFrame);
  std::vector<cv::Rect> frames;
  ASSERT_EQ(FindBlockFrames(answers, frames), 0);
  const cv::Rect2d hole = area.OnArea(printed.frame.Inner()) - cv::Point2d(answerFrame.tl());
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                          [&](const cv::Rect& f) { return static_cast<bool>(OutlinesHole(f, hole, 2)); }))
      << "no candidate outlines the block's frame, " << hole;

  // The box width the readers measure is the printed one.
  const int w = static_cast<int>(std::lround(printed.keys[0].width * area.unitX));
  const int pitch = static_cast<int>(std::lround((printed.options[0][0].x - printed.keys[0].x) * area.unitX));
  BoxStrip column;
  const cv::Rect* tracked = nullptr;
  for (const cv::Rect& f : frames) {
    const cv::Point starts[] = {{f.x + w, f.y + c.boxHeight}, {f.x + (3 * w) / 2, f.y + c.boxHeight}};
    for (const cv::Point& start : starts) {
      if (TrackBoxColumn(answers, column, start, cv::Size(w, c.boxHeight), 5, pitch, 18) == 0) {
        tracked = &f;
        break;
      }
    }
    if (tracked) break;
  }
  ASSERT_NE(tracked, nullptr) << "no candidate frame gives a key column";
  BoxGrid block;
  ASSERT_EQ(RepeatBoxColumn(column, block, pitch, 8), 0);
  ASSERT_EQ(block.size(), 8u);
  for (int r = 0; r < 5; ++r) {
    const cv::Point2d shift(answerFrame.tl());
    EXPECT_TRUE(CentredOn(block[0][r], area.OnArea(printed.keys[r]) - shift, 1.5)) << "key row " << r;
    // Repeating at the strip pitch meets the printed option boxes within
    // the drift a straightened scan keeps along the row.
    for (int o = 0; o < 7; ++o) {
      EXPECT_TRUE(CentredOn(block[o + 1][r], area.OnArea(printed.options[r][o]) - shift, 2.5))
          << "row " << r << " option " << o + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, SevenOfFiveOnCards,
                         testing::Values(BlockCase{"v1_C", "1", "C", 200, 11, 0, 15},
                                         BlockCase{"v3_C_skewed", "3", "C", 150, 12, 0.8, 15},
                                         BlockCase{"v1_A", "1", "A", 200, 13, 0, 12}),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

}  // namespace
