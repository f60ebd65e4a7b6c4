// Box size, option pitch and box-group grid: the rules on lists of boxes,
// and the image paths on small drawn sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_size.h"
#include "vezezevora/boxes/group_grid.h"
#include "vezezevora/boxes/option_pitch.h"

namespace {

using Boxes = std::vector<cv::Rect>;

void Append(Boxes& boxes, int count, const cv::Rect& box) { boxes.insert(boxes.end(), count, box); }

// count boxes of one size in a row, step apart from x.
Boxes Row(int count, int x, int y, int step, int width, int height) {
  Boxes boxes;
  for (int k = 0; k < count; ++k) boxes.push_back({x + k * step, y, width, height});
  return boxes;
}

Boxes Join(std::vector<Boxes> parts) {
  Boxes all;
  for (const Boxes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

cv::Mat WhiteSheet(int width, int height) { return cv::Mat(height, width, CV_8UC1, cv::Scalar(255)); }

// A box of exactly r, solid or as a line 2 pixels wide inside r. The
// outlined box has two contours: r and its inside, 2 smaller each way.
void DrawBox(cv::Mat& sheet, const cv::Rect& r, bool filled) {
  cv::rectangle(sheet, r, cv::Scalar(0), cv::FILLED);
  if (!filled) cv::rectangle(sheet, cv::Rect(r.x + 2, r.y + 2, r.width - 4, r.height - 4), cv::Scalar(255), cv::FILLED);
}

void DrawBoxes(cv::Mat& sheet, const Boxes& boxes, bool filled) {
  for (const cv::Rect& r : boxes) DrawBox(sheet, r, filled);
}

// ---------------------------------------------------------------- runs

struct EqualRunsCase {
  std::vector<int> values;
  RunList runs;
};

TEST(SplitEqualRuns, CutsAtEveryChangeOfValue) {
  const EqualRunsCase cases[] = {
      {{}, {}},
      {{7}, {{0, 1}}},
      {{5, 5, 4, 4, 4, 3}, {{0, 2}, {2, 5}, {5, 6}}},
      // Whole integers, not their low bytes: 256 and 512 differ.
      {{256, 512, 512}, {{0, 1}, {1, 3}}},
      {{4, 4, 4, 4}, {{0, 4}}},
  };
  for (const EqualRunsCase& c : cases) {
    RunList runs;
    SplitEqualRuns(c.values, runs);
    EXPECT_EQ(runs, c.runs) << "list of " << c.values.size();
  }
}

TEST(SplitEqualRuns, AppendsBehindRunsAlreadyThere) {
  RunList runs{{3, 8}};
  SplitEqualRuns({1, 2}, runs);
  EXPECT_EQ(runs, (RunList{{3, 8}, {0, 1}, {1, 2}}));
}

// ---------------------------------------------------------------- box size

// Five sizes of larger boxes, none joining another size or the 20 x 10
// family; count of them, ten of a size at most.
Boxes LargerOutlines(int count) {
  const cv::Size sizes[] = {{100, 50}, {80, 40}, {64, 32}, {51, 26}, {41, 21}};
  Boxes boxes;
  for (int k = 0; k < count; ++k) boxes.push_back({0, 0, sizes[k / 10].width, sizes[k / 10].height});
  return boxes;
}

struct FamilyCase {
  std::string name;
  Boxes candidates;
  int result;
  cv::Size size;  // when found
};

TEST(FindBoxFamily, FirstGroupLargeEnoughGivesItsRoundedMeanSize) {
  Boxes roundUp;  // widths 20, 21, 21 and heights 10, 10, 11
  Append(roundUp, 5, {0, 0, 20, 11});
  Append(roundUp, 10, {0, 0, 21, 10});
  Boxes halfUp;  // a mean of exactly x.5 goes up
  Append(halfUp, 8, {0, 0, 20, 10});
  Append(halfUp, 8, {0, 0, 21, 10});
  Boxes fromJoiner = {{0, 0, 40, 40}};  // 48 - 40 < 48 / 5, though not < 40 / 5
  Append(fromJoiner, 14, {0, 0, 48, 33});
  Boxes notFromSeed = {{0, 0, 50, 30}};  // 50 - 41 < 50 / 5, though not < 41 / 5
  Append(notFromSeed, 14, {0, 0, 41, 36});
  Boxes heightNotFromSeed = {{0, 0, 40, 40}};  // 40 - 32 < 40 / 4, though not < 32 / 4
  Append(heightNotFromSeed, 14, {0, 0, 44, 32});
  Boxes fiftyOfMany;  // 50 is enough however many other candidates there are
  Append(fiftyOfMany, 50, {0, 0, 20, 10});
  Append(fiftyOfMany, 70, {0, 0, 12, 6});
  Boxes areaAbove = {{0, 0, 100, 45}};
  Append(areaAbove, 14, {0, 0, 90, 41});  // 3690 > 4500 * 4 / 5
  Boxes areaAtBound = {{0, 0, 100, 45}};
  Append(areaAtBound, 14, {0, 0, 90, 40});  // 3600 is not above 3600
  Boxes largestFamily;
  Append(largestFamily, 50, {0, 0, 22, 10});
  Append(largestFamily, 30, {0, 0, 12, 7});
  Boxes fifteenOfThirty, sixteenOfThirtyOne;
  Append(fifteenOfThirty, 15, {0, 0, 20, 10});
  Append(fifteenOfThirty, 15, {0, 0, 12, 6});
  Append(sixteenOfThirtyOne, 16, {0, 0, 20, 10});
  Append(sixteenOfThirtyOne, 15, {0, 0, 12, 6});
  Boxes fewFrames = LargerOutlines(3);
  Append(fewFrames, 15, {0, 0, 20, 10});
  // 48 larger boxes before 50 like ones: n / 2 - 1 = 48 is the last seed
  // tried and the family's; one more larger box puts the family past it.
  Boxes seedAtLast = LargerOutlines(48);
  Append(seedAtLast, 50, {0, 0, 20, 10});
  Boxes seedPastLast = LargerOutlines(49);
  Append(seedPastLast, 50, {0, 0, 20, 10});
  Boxes fourteen;
  Append(fourteen, 14, {0, 0, 20, 10});

  const FamilyCase cases[] = {
      {"rounded mean 20, 21, 21 is 21", roundUp, 0, {21, 10}},
      {"half rounds up", halfUp, 0, {21, 10}},
      {"tolerance of the joining box", fromJoiner, 0, {47, 33}},
      {"not the seed's tolerance", notFromSeed, -1, {}},
      {"height not from the seed", heightNotFromSeed, -1, {}},
      {"50 like boxes among 120", fiftyOfMany, 0, {20, 10}},
      {"area above four fifths", areaAbove, 0, {91, 41}},
      {"area at four fifths", areaAtBound, -1, {}},
      {"largest family of 50 at the first seed", largestFamily, 0, {22, 10}},
      {"15 is not more than half of 30", fifteenOfThirty, -1, {}},
      {"16 is more than half of 31", sixteenOfThirtyOne, 0, {20, 10}},
      {"few big frames skipped", fewFrames, 0, {20, 10}},
      {"family at seed n / 2 - 1", seedAtLast, 0, {20, 10}},
      {"family past seed n / 2 - 1", seedPastLast, -1, {}},
      {"fourteen like boxes", fourteen, -1, {}},
      {"no candidate", {}, -1, {}},
  };
  for (const FamilyCase& c : cases) {
    int width = -7, height = -7;
    EXPECT_EQ(FindBoxFamily(c.candidates, width, height), c.result) << c.name;
    const cv::Size expected = c.result == 0 ? c.size : cv::Size(-7, -7);
    EXPECT_EQ(cv::Size(width, height), expected) << c.name;
  }
}

TEST(FillsSevenTenths, ComparesTheAreaWithTheTruncatedBound) {
  const struct {
    std::vector<cv::Point> contour;
    cv::Size bounds;
    bool fills;
  } cases[] = {
      // 7 * 21 * 11 / 10 = 161.7 truncates to 161: 161.5 is enough.
      {{{0, 0}, {17, 0}, {17, 10}, {0, 9}}, {21, 11}, true},
      {{{0, 0}, {16, 0}, {16, 10}, {0, 10}}, {21, 11}, false},
      {{{0, 0}, {14, 0}, {14, 12}, {0, 12}}, {20, 12}, true},  // 168 of 168
      {{{0, 0}, {14, 0}, {14, 12}, {0, 11}}, {20, 12}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FillsSevenTenths(c.contour, cv::Rect(cv::Point(0, 0), c.bounds)), c.fills)
        << "area " << cv::contourArea(c.contour) << " of " << c.bounds;
  }
}

struct SheetCase {
  std::string name;
  int outlined;  // 20 x 10 boxes drawn as outlines
  int filled;    // 20 x 10 boxes drawn solid
  cv::Size other;  // otherCount solid boxes of this size
  int otherCount;
  int result;
};

// Boxes on a 640 x 480 sheet, left to right and wrapped, 14 apart.
cv::Mat DrawSheet(const SheetCase& c) {
  cv::Mat sheet = WhiteSheet(640, 480);
  int x = 14, y = 14, rowHeight = 0;
  const auto at = [&](int width, int height) {
    if (x + width > 626) {
      x = 14;
      y += rowHeight + 14;
      rowHeight = 0;
    }
    const cv::Rect r(x, y, width, height);
    x += width + 14;
    rowHeight = std::max(rowHeight, height);
    return r;
  };
  for (int k = 0; k < c.outlined; ++k) DrawBox(sheet, at(20, 10), false);
  for (int k = 0; k < c.filled; ++k) DrawBox(sheet, at(20, 10), true);
  for (int k = 0; k < c.otherCount; ++k) DrawBox(sheet, at(c.other.width, c.other.height), true);
  return sheet;
}

TEST(MeasureBoxSizeAt, CountsBoxLikeOutlinesOfTheThresholdedSheet) {
  const SheetCase cases[] = {
      {"19 boxes are too few", 0, 19, {}, 0, -1},
      {"20 boxes", 0, 20, {}, 0, 0},
      // An outlined box gives its outline and its inside (18 x 8, too small
      // to join); marked (filled) boxes count like the outlines and lift the
      // family past half.
      {"outlines and their insides", 30, 0, {}, 0, -1},
      {"filled boxes count", 30, 30, {}, 0, 0},
      {"10 wide is not box-like", 0, 10, {10, 12}, 30, -1},
      {"101 wide is not box-like", 0, 10, {101, 10}, 30, -1},
      {"5 high is not box-like", 0, 10, {20, 5}, 30, -1},
      {"51 high is not box-like", 0, 10, {20, 51}, 30, -1},
  };
  for (const SheetCase& c : cases) {
    int width = -7, height = -7;
    EXPECT_EQ(MeasureBoxSizeAt(DrawSheet(c), 43, width, height), c.result) << c.name;
    EXPECT_EQ(cv::Size(width, height), c.result == 0 ? cv::Size(20, 10) : cv::Size(-7, -7)) << c.name;
  }
}

TEST(MeasureBoxSizeAt, LargeBoxesFillingTheBoundsOfOtherSizesAreCounted) {
  // 20 boxes of 100 x 50 and 11 x 6 at the size limits are candidates too:
  // 20 of each, so neither family is more than half.
  cv::Mat sheet = WhiteSheet(640, 480);
  DrawBoxes(sheet, Row(5, 10, 10, 120, 100, 50), true);
  DrawBoxes(sheet, Row(5, 10, 80, 120, 100, 50), true);
  DrawBoxes(sheet, Row(5, 10, 150, 120, 100, 50), true);
  DrawBoxes(sheet, Row(5, 10, 220, 120, 100, 50), true);
  DrawBoxes(sheet, Row(20, 10, 300, 30, 11, 6), true);
  int width = -7, height = -7;
  // A block wider than the large boxes keeps them solid.
  EXPECT_EQ(MeasureBoxSizeAt(sheet, 101, width, height), -1);
  DrawBoxes(sheet, Row(20, 10, 330, 30, 11, 6), true);  // 40 of 60 small ones
  EXPECT_EQ(MeasureBoxSizeAt(sheet, 101, width, height), 0);
  EXPECT_EQ(cv::Size(width, height), cv::Size(11, 6));
}

TEST(MeasureBoxSizeAt, UnusableInputFailsWithOutputsUntouched) {
  cv::Mat sheet = DrawSheet({"", 0, 40, {}, 0, 0});
  cv::Mat colour;
  cv::cvtColor(sheet, colour, cv::COLOR_GRAY2BGR);
  const struct {
    std::string name;
    cv::Mat image;
    int block;
  } cases[] = {
      {"empty", cv::Mat(), 43}, {"three channels", colour, 43}, {"even block", sheet, 42}, {"block 1", sheet, 1},
      {"one row", sheet.row(3), 43}, {"one column", sheet.col(3), 43},
  };
  for (const auto& c : cases) {
    int width = -7, height = -7;
    EXPECT_EQ(MeasureBoxSizeAt(c.image, c.block, width, height), -1) << c.name;
    EXPECT_EQ(cv::Size(width, height), cv::Size(-7, -7)) << c.name;
  }
}

TEST(EstimateBoxSize, TriesStartingBlockSizesByHalvingUntilBelowTen) {
  const cv::Mat sheet = WhiteSheet(640, 480);
  std::vector<int> blocks;
  const auto failing = [&blocks](const cv::Mat&, int block, int&, int&) {
    blocks.push_back(block);
    return -1;
  };
  int width = -7, height = -7;
  EXPECT_EQ(EstimateBoxSizeWith(sheet, failing, width, height), -1);
  EXPECT_EQ(blocks, (std::vector<int>{281, 141, 71, 35, 17}));
  EXPECT_EQ(cv::Size(width, height), cv::Size(-7, -7));
}

TEST(EstimateBoxSize, RefinesTwiceAtOneAndAHalfTimesTheBoxAndKeepsTheLast) {
  const cv::Mat sheet = WhiteSheet(640, 480);
  std::vector<int> blocks;
  // Fails at 281 and 141; from 71 on gives 30 x 13, then 21 x 11, then 20 x 10.
  const auto measure = [&blocks](const cv::Mat&, int block, int& width, int& height) {
    blocks.push_back(block);
    if (blocks.size() <= 2) return -1;
    const cv::Size sizes[] = {{30, 13}, {21, 11}, {20, 10}};
    const cv::Size s = sizes[blocks.size() - 3];
    width = s.width;
    height = s.height;
    return 0;
  };
  int width = -7, height = -7;
  EXPECT_EQ(EstimateBoxSizeWith(sheet, measure, width, height), 0);
  // 6 * ((30 + 13) / 4) + 1 = 61, 6 * ((21 + 11) / 4) + 1 = 49.
  EXPECT_EQ(blocks, (std::vector<int>{281, 141, 71, 61, 49}));
  EXPECT_EQ(cv::Size(width, height), cv::Size(20, 10));
}

TEST(EstimateBoxSize, AFailedRefinementMovesToTheNextStartingBlockSize) {
  const cv::Mat sheet = WhiteSheet(640, 480);
  std::vector<int> blocks;
  // Every measurement gives 20 x 10 but the third: the second refinement
  // of the first start fails.
  const auto measure = [&blocks](const cv::Mat&, int block, int& width, int& height) {
    blocks.push_back(block);
    if (blocks.size() == 3) return -1;
    width = 20;
    height = 10;
    return 0;
  };
  int width = -7, height = -7;
  EXPECT_EQ(EstimateBoxSizeWith(sheet, measure, width, height), 0);
  EXPECT_EQ(blocks, (std::vector<int>{281, 43, 43, 141, 43, 43}));
  EXPECT_EQ(cv::Size(width, height), cv::Size(20, 10));
}

TEST(EstimateBoxSize, SmallImagesFailWithoutMeasuring) {
  const struct {
    cv::Size size;
    std::vector<int> blocks;
  } cases[] = {
      {{20, 19}, {}},     // rows + cols 39
      {{20, 20}, {11}},   // 40: s = 10
      {{0, 0}, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> blocks;
    const auto failing = [&blocks](const cv::Mat&, int block, int&, int&) {
      blocks.push_back(block);
      return -1;
    };
    int width = -7, height = -7;
    EXPECT_EQ(EstimateBoxSizeWith(cv::Mat(c.size, CV_8UC1, cv::Scalar(255)), failing, width, height), -1);
    EXPECT_EQ(blocks, c.blocks) << c.size;
  }
}

TEST(EstimateBoxSize, FindsPrintedBoxesAmongFramesOnADrawnSheet) {
  cv::Mat sheet = WhiteSheet(640, 480);
  // A large frame round everything and two framed panels, then 4 rows of 15
  // boxes, a few of them marked.
  DrawBox(sheet, cv::Rect(5, 5, 630, 470), false);
  DrawBox(sheet, cv::Rect(20, 20, 280, 120), false);
  DrawBox(sheet, cv::Rect(340, 20, 280, 120), false);
  // Frames within the size limits, larger than the boxes: outline and
  // inside of each join, a group of 6, too few.
  for (int k = 0; k < 3; ++k) DrawBox(sheet, cv::Rect(40 + 100 * k, 40, 90, 45), false);
  for (int row = 0; row < 4; ++row) {
    const Boxes boxes = Row(15, 30, 180 + 60 * row, 38, 22, 11);
    DrawBoxes(sheet, boxes, false);
    DrawBoxes(sheet, {boxes[row * 3]}, true);
  }
  int width = -7, height = -7;
  ASSERT_EQ(EstimateBoxSize(sheet, width, height), 0);
  EXPECT_EQ(cv::Size(width, height), cv::Size(22, 11));
  // A view of the same sheet, not continuous, and its input unchanged.
  const cv::Mat before = sheet.clone();
  width = height = -7;
  ASSERT_EQ(EstimateBoxSize(sheet(cv::Rect(10, 150, 620, 300)), width, height), 0);
  EXPECT_EQ(cv::Size(width, height), cv::Size(22, 11));
  EXPECT_EQ(cv::countNonZero(before != sheet), 0);
}

TEST(EstimateBoxSize, UnusableImagesFail) {
  cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(255, 255, 255));
  const cv::Mat images[] = {cv::Mat(), colour, cv::Mat(480, 640, CV_16UC1, cv::Scalar(0)), WhiteSheet(640, 480),
                            WhiteSheet(1, 2000)};
  for (const cv::Mat& image : images) {
    int width = -7, height = -7;
    EXPECT_EQ(EstimateBoxSize(image, width, height), -1) << image.size << " type " << image.type();
    EXPECT_EQ(cv::Size(width, height), cv::Size(-7, -7));
  }
}

// ---------------------------------------------------------------- pitch

struct PitchCase {
  std::string name;
  Boxes boxes;
  int boxWidth;
  int boxHeight;
  int result;
  int pitch;
};

// count boxes 20 x 12 along a row, step apart, every second one dy lower.
Boxes Zigzag(int count, int step, int dy) {
  Boxes boxes;
  for (int k = 0; k < count; ++k) boxes.push_back({10 + k * step, 50 + (k % 2) * dy, 20, 12});
  return boxes;
}

TEST(EstimateOptionPitch, KeepsTheShortestWellPopulatedSameRowDistance) {
  // Neighbour distances five times 31 and five times 30: a mean of 30.5
  // rounds up to 31.
  Boxes uneven;
  for (int k = 0, x = 10; k < 11; ++k, x += k % 2 ? 31 : 30) uneven.push_back({x, 40, 20, 10});
  const PitchCase cases[] = {
      {"a single row of 10 boxes", Row(10, 10, 40, 30, 20, 10), 20, 10, -1, 0},
      {"a single row of 11 boxes", Row(11, 10, 40, 30, 20, 10), 20, 10, 0, 30},
      {"two rows of 10", Join({Row(10, 10, 40, 30, 20, 10), Row(10, 10, 80, 30, 20, 10)}), 20, 10, 0, 30},
      {"rounded mean", uneven, 20, 10, 0, 31},
      {"exactly boxHeight / 3 apart", Zigzag(11, 30, 4), 20, 12, -1, 0},
      {"less than boxHeight / 3 apart", Zigzag(11, 30, 3), 20, 12, 0, 30},
      {"exactly 5 * boxWidth / 2", Row(11, 10, 40, 50, 20, 10), 20, 10, -1, 0},
      {"under 5 * boxWidth / 2", Row(11, 10, 40, 49, 20, 10), 20, 10, 0, 49},
      // 2 * 21 / 3 = 14 is not recorded; twice and three times it are, but
      // neither reaches ten pairs. 15 is recorded.
      {"exactly 2 * boxWidth / 3", Row(11, 10, 40, 14, 21, 10), 21, 10, -1, 0},
      {"over 2 * boxWidth / 3", Row(11, 10, 40, 15, 21, 10), 21, 10, 0, 15},
      // Three columns of three nearly level boxes give 18 distances of 30,
      // but nine candidates are too few.
      {"nine boxes", Join({Row(3, 10, 40, 30, 20, 10), Row(3, 10, 41, 30, 20, 10), Row(3, 10, 42, 30, 20, 10)}), 20,
       10, -1, 0},
      {"ten boxes", Join({Row(3, 10, 40, 30, 20, 10), Row(3, 10, 41, 30, 20, 10), Row(4, 10, 42, 30, 20, 10)}), 20,
       10, 0, 30},
  };
  for (const PitchCase& c : cases) {
    int pitch = -7;
    EXPECT_EQ(EstimateOptionPitchOfBoxes(c.boxes, c.boxWidth, c.boxHeight, pitch), c.result) << c.name;
    EXPECT_EQ(pitch, c.result == 0 ? c.pitch : -7) << c.name;
  }
}

TEST(SameRowDistances, CentresComeFromTruncatedHalfSizeDifferences) {
  // Centre offsets: (0 - 25) + (20 - 23) / 2 = -26; dy (0 - 3) + (12 - 7) / 2 = -1.
  const Boxes boxes = {{0, 0, 20, 12}, {25, 3, 23, 7}};
  EXPECT_EQ(CentreOffset(boxes[0], boxes[1]), cv::Point(-26, -1));
  // Truncated toward zero, so the offset turns sign with the order.
  EXPECT_EQ(CentreOffset(boxes[1], boxes[0]), cv::Point(26, 1));
  EXPECT_EQ(SameRowDistances(boxes, 20, 12), (std::vector<int>{26}));
  EXPECT_TRUE(SameRowDistances({{0, 0, 20, 12}, {30, 4, 20, 12}}, 20, 12).empty());
}

struct ClusterCase {
  std::string name;
  std::vector<int> sorted;
  int spread;
  size_t minMembers;
  bool found;
  ValueCluster chosen;
};

std::vector<int> Repeat(std::vector<std::pair<int, int>> counts) {
  std::vector<int> values;
  for (const auto& [count, value] : counts) values.insert(values.end(), count, value);
  return values;
}

TEST(ChooseCluster, PrefersTheShortestUnlessTheNextIsHalfAgainAsFrequent) {
  const ClusterCase cases[] = {
      {"second holds 3 / 2 of the first", Repeat({{10, 30}, {15, 45}}), 5, 10, true, {10, 25}},
      {"second holds fewer", Repeat({{10, 30}, {14, 45}}), 5, 10, true, {0, 10}},
      {"first too small", Repeat({{9, 30}, {20, 45}, {29, 60}}), 5, 10, true, {9, 29}},
      {"the second loses in turn", Repeat({{10, 30}, {15, 45}, {22, 60}}), 5, 10, true, {25, 47}},
      {"the second holds", Repeat({{10, 30}, {15, 45}, {21, 60}}), 5, 10, true, {10, 25}},
      // The cluster's first value anchors it: 36 is 6 past 30.
      {"anchored at its first value", {30, 32, 35, 36}, 5, 1, true, {0, 3}},
      {"none large enough", Repeat({{9, 30}, {9, 45}}), 5, 10, false, {}},
      {"a single gap never qualifies", {200, 230}, 20, 2, false, {}},
      {"gaps within the spread", {200, 215}, 20, 2, true, {0, 2}},
      {"empty", {}, 5, 1, false, {}},
  };
  for (const ClusterCase& c : cases) {
    ValueCluster chosen{99, 99};
    EXPECT_EQ(ChooseCluster(c.sorted, c.spread, c.minMembers, chosen), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(chosen.begin, c.chosen.begin) << c.name;
      EXPECT_EQ(chosen.end, c.chosen.end) << c.name;
    }
  }
}

TEST(FindSizedBoxes, KeepsOutlinesNearTheBoxSizeThatFillTheirBounds) {
  // For 20 x 12: widths within 20 / 4 = 5, heights within 12 / 3 = 4.
  const struct {
    cv::Size size;
    bool kept;
  } cases[] = {
      {{20, 12}, true}, {{24, 12}, true},  {{25, 12}, false}, {{16, 12}, true},
      {{15, 12}, false}, {{20, 15}, true}, {{20, 16}, false}, {{20, 9}, true}, {{20, 8}, false},
  };
  for (const auto& c : cases) {
    cv::Mat sheet = WhiteSheet(80, 60);
    DrawBox(sheet, cv::Rect(cv::Point(20, 20), c.size), true);
    EXPECT_EQ(FindSizedBoxes(sheet, 20, 12), c.kept ? Boxes{cv::Rect(cv::Point(20, 20), c.size)} : Boxes{}) << c.size;
  }
  // A right triangle fills half its bounds; an outline with a notch cut to
  // under seven tenths of its bounds is not kept either, one cut less is.
  cv::Mat sheet = WhiteSheet(80, 60);
  const std::vector<cv::Point> triangle = {{20, 20}, {39, 20}, {20, 31}};
  cv::fillConvexPoly(sheet, triangle, cv::Scalar(0));
  EXPECT_TRUE(FindSizedBoxes(sheet, 20, 12).empty());
  for (const auto& [notch, kept] : {std::pair{3, false}, std::pair{2, true}}) {
    cv::Mat notched = WhiteSheet(80, 60);
    DrawBox(notched, cv::Rect(20, 20, 20, 12), true);
    cv::rectangle(notched, cv::Rect(20, 20, 20 - notch, notch), cv::Scalar(255), cv::FILLED);
    EXPECT_EQ(FindSizedBoxes(notched, 20, 12).size(), kept ? 1u : 0u) << "notch " << notch;
  }
}

TEST(EstimateOptionPitch, MeasuresDrawnRowsOfBoxes) {
  cv::Mat sheet = WhiteSheet(500, 200);
  for (int row = 0; row < 3; ++row) DrawBoxes(sheet, Row(12, 12, 20 + 50 * row, 34, 22, 11), true);
  int pitch = -7;
  EXPECT_EQ(EstimateOptionPitch(sheet, 22, 11, pitch), 0);
  EXPECT_EQ(pitch, 34);
  // Outlined boxes as well: outline and inside share a centre.
  cv::Mat outlined = WhiteSheet(500, 200);
  for (int row = 0; row < 3; ++row) DrawBoxes(outlined, Row(12, 12, 20 + 50 * row, 34, 22, 11), false);
  pitch = -7;
  EXPECT_EQ(EstimateOptionPitch(outlined, 22, 11, pitch), 0);
  EXPECT_EQ(pitch, 34);
}

TEST(EstimateOptionPitch, UnusableInputFailsWithPitchUntouched) {
  cv::Mat sheet = WhiteSheet(500, 200);
  for (int row = 0; row < 3; ++row) DrawBoxes(sheet, Row(12, 12, 20 + 50 * row, 34, 22, 11), true);
  cv::Mat colour;
  cv::cvtColor(sheet, colour, cv::COLOR_GRAY2BGR);
  const struct {
    std::string name;
    cv::Mat image;
    int width, height;
  } cases[] = {
      {"empty", cv::Mat(), 22, 11},      {"three channels", colour, 22, 11}, {"blank", WhiteSheet(500, 200), 22, 11},
      {"zero width", sheet, 0, 11},      {"zero height", sheet, 22, 0},      {"negative", sheet, -22, -11},
      {"tiny box", sheet, 1, 1},         {"huge box", sheet, 1 << 30, 1 << 30}, {"one pixel", WhiteSheet(1, 1), 22, 11},
  };
  for (const auto& c : cases) {
    int pitch = -7;
    EXPECT_EQ(EstimateOptionPitch(c.image, c.width, c.height, pitch), -1) << c.name;
    EXPECT_EQ(pitch, -7) << c.name;
  }
}

// ---------------------------------------------------------------- group grid

// Groups of size boxes (20 x 10, pitch apart) along rows at the given y,
// groupPitch apart from x.
Boxes Groups(const std::vector<int>& rowsY, int groups, int size, int pitch, int groupPitch, int x) {
  Boxes boxes;
  for (int y : rowsY)
    for (int g = 0; g < groups; ++g) {
      const Boxes group = Row(size, x + g * groupPitch, y, pitch, 20, 10);
      boxes.insert(boxes.end(), group.begin(), group.end());
    }
  return boxes;
}

TEST(LinkRowNeighbours, LinksBoxesOnePitchApartInOneRow) {
  const struct {
    std::string name;
    Boxes boxes;
    std::vector<int> next, prev;
  } cases[] = {
      {"left to right whatever the index order", {{60, 0, 20, 12}, {30, 0, 20, 12}, {0, 0, 20, 12}}, {-1, 0, 1}, {1, 2, -1}},
      {"rows boxHeight / 3 apart do not link", {{0, 0, 20, 12}, {30, 4, 20, 12}}, {-1, -1}, {-1, -1}},
      {"rows less apart link", {{0, 0, 20, 12}, {30, 3, 20, 12}}, {1, -1}, {-1, 0}},
      {"pitch off by boxWidth / 4", {{0, 0, 20, 12}, {35, 0, 20, 12}}, {-1, -1}, {-1, -1}},
      {"pitch off by less", {{0, 0, 20, 12}, {34, 0, 20, 12}}, {1, -1}, {-1, 0}},
      // Box 0 takes box 1 first; box 2 would fit as well but finds it taken.
      {"the first link stays", {{0, 0, 20, 12}, {30, 0, 20, 12}, {31, 0, 20, 12}}, {1, -1, -1}, {-1, 0, -1}},
  };
  for (const auto& c : cases) {
    std::vector<int> next, prev;
    LinkRowNeighbours(c.boxes, 30, 20, 12, next, prev);
    EXPECT_EQ(next, c.next) << c.name;
    EXPECT_EQ(prev, c.prev) << c.name;
  }
}

TEST(CollectRowChains, KeepsStraightRowsOfFourOrMore) {
  // Steps of 2 or 1 lower (under boxHeight / 3 each): 6 and 7 over the chain.
  const int climbs6[] = {0, 2, 4, 5, 6}, climbs7[] = {0, 2, 4, 6, 7};
  Boxes climbing6, climbing7;
  for (int k = 0; k < 5; ++k) {
    climbing6.push_back({k * 30, climbs6[k], 20, 10});
    climbing7.push_back({k * 30, climbs7[k], 20, 10});
  }
  const struct {
    std::string name;
    Boxes boxes;
    std::vector<std::vector<int>> chains;
  } cases[] = {
      {"three boxes", Row(3, 0, 0, 30, 20, 10), {}},
      {"four boxes", Row(4, 0, 0, 30, 20, 10), {{0, 1, 2, 3}}},
      // Box 0 is the first linked, box 1 its row's head.
      {"from the head of the first linked box", {{30, 0, 20, 10}, {0, 0, 20, 10}, {60, 0, 20, 10}, {90, 0, 20, 10}},
       {{1, 0, 2, 3}}},
      // Steps of 34 stay within a quarter box of 30, but the row drifts by 4
      // a step: 16 over five boxes is kept, 20 over six is not.
      {"drift under boxWidth", Row(5, 0, 0, 34, 20, 10), {{0, 1, 2, 3, 4}}},
      {"drift of boxWidth", Row(6, 0, 0, 34, 20, 10), {}},
      {"climb under 3 / 4 boxHeight", climbing6, {{0, 1, 2, 3, 4}}},
      {"climb of 3 / 4 boxHeight", climbing7, {}},
      {"two rows", Join({Row(4, 0, 50, 30, 20, 10), Row(5, 0, 0, 30, 20, 10)}), {{0, 1, 2, 3}, {4, 5, 6, 7, 8}}},
  };
  for (const auto& c : cases) {
    std::vector<int> next, prev;
    LinkRowNeighbours(c.boxes, 30, 20, 10, next, prev);
    EXPECT_EQ(CollectRowChains(c.boxes, next, prev, 30, 20, 10), c.chains) << c.name;
    EXPECT_EQ(std::count(next.begin(), next.end(), -1), static_cast<long>(next.size())) << c.name;
  }
}

struct GridCase {
  std::string name;
  Boxes boxes;
  int result;
  GroupGrid grid;
  int boxWidth = 20;
};

TEST(EstimateGroupGrid, FindsGroupSizePitchAndPhase) {
  // The longest length once, in row 0; chains of 5 in other rows.
  const Boxes sixOnce = Join({Groups({0}, 1, 6, 30, 260, 40), Groups({50, 100}, 2, 5, 30, 200, 40)});
  // Three chains of 6 against six or five chains of 5.
  const Boxes sixesLose = Join({Groups({0}, 3, 6, 30, 260, 40), Groups({50, 100, 150}, 2, 5, 30, 200, 40)});
  const Boxes sixesHold = Join({Groups({0}, 3, 6, 30, 260, 40), Groups({50}, 5, 5, 30, 200, 40)});
  const Boxes apartBy30 = Join({Groups({0}, 2, 5, 30, 200, 40), Groups({50}, 2, 5, 30, 230, 40)});
  const Boxes apartBy15 = Join({Groups({0}, 2, 5, 30, 200, 40), Groups({50}, 2, 5, 30, 215, 40)});
  // The lowest x + y is in the upper row, though the lower starts further left.
  const Boxes phase = Join({Groups({0}, 3, 5, 30, 200, 240), Groups({100}, 3, 5, 30, 200, 200)});
  // The longest and the next length once each: chains of 4 are the groups.
  const Boxes sixOnceFiveOnce =
      Join({Groups({0}, 1, 6, 30, 260, 40), Groups({50}, 1, 5, 30, 200, 40), Groups({100, 150}, 2, 4, 30, 150, 40)});
  // A row's second group lower by under boxHeight, or by boxHeight.
  const Boxes lowerBy9 = Join({Groups({0, 50}, 1, 5, 30, 200, 40), Groups({9, 59}, 1, 5, 30, 200, 240)});
  const Boxes lowerBy10 = Join({Groups({0, 50}, 1, 5, 30, 200, 40), Groups({10, 60}, 1, 5, 30, 200, 240)});
  const GridCase cases[] = {
      {"two rows of three groups", Groups({0, 50}, 3, 5, 30, 200, 40), 0, {5, 200, 50}},
      {"the longest length once", sixOnce, 0, {5, 200, 50}},
      {"a run against a shorter run of twice as many", sixesLose, 0, {5, 200, 50}},
      {"a run against fewer than twice as many", sixesHold, 0, {6, 260, 50}},
      {"gaps more than boxWidth apart", apartBy30, -1, {}},
      {"gaps within boxWidth", apartBy15, 0, {5, 208, 50}},
      {"phase of the box nearest the top left", phase, 0, {5, 200, 50}},
      {"the longest and the next length once each", sixOnceFiveOnce, 0, {4, 150, 50}},
      {"first boxes under boxHeight apart vertically", lowerBy9, 0, {5, 200, 50}},
      {"first boxes boxHeight apart vertically", lowerBy10, -1, {}},
      {"rows of three", Groups({0, 50}, 4, 3, 30, 150, 40), -1, {}},
      {"one group a row", Groups({0, 50, 100}, 1, 5, 30, 200, 40), -1, {}},
      // The next group's first box 2 * 5 - 1 pitches on is too far.
      {"groups 9 pitches apart", Groups({0, 50}, 2, 5, 30, 270, 40), -1, {}},
      {"groups just under 9 pitches apart", Groups({0, 50}, 2, 5, 30, 269, 40), 0, {5, 269, 50}},
      // The least gap for boxes 30 wide: (5 - 1) * 30 + 3 * 30 / 2 = 165.
      {"groups 165 apart", Groups({0, 50}, 2, 5, 30, 165, 40), 0, {5, 165, 50}, 30},
      {"groups 164 apart", Groups({0, 50}, 2, 5, 30, 164, 40), -1, {}, 30},
      {"nine boxes", Row(9, 0, 0, 30, 20, 10), -1, {}},
  };
  for (const GridCase& c : cases) {
    GroupGrid grid{-7, -7, -7};
    EXPECT_EQ(EstimateGroupGridOfBoxes(c.boxes, 30, c.boxWidth, 10, grid), c.result) << c.name;
    EXPECT_EQ(grid, c.result == 0 ? c.grid : (GroupGrid{-7, -7, -7})) << c.name;
  }
}

TEST(EstimateGroupGrid, MeasuresDrawnGroups) {
  cv::Mat sheet = WhiteSheet(640, 300);
  for (int row = 0; row < 3; ++row)
    for (int g = 0; g < 3; ++g) DrawBoxes(sheet, Row(5, 25 + 205 * g, 30 + 80 * row, 34, 22, 11), true);
  int size = -7, groupPitch = -7, phase = -7;
  ASSERT_EQ(EstimateGroupGrid(sheet, 34, 22, 11, size, groupPitch, phase), 0);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(groupPitch, 205);
  EXPECT_EQ(phase, 36);  // 25 + 22 / 2
}

TEST(EstimateGroupGrid, UnusableInputFailsWithOutputsUntouched) {
  cv::Mat sheet = WhiteSheet(640, 300);
  for (int row = 0; row < 3; ++row)
    for (int g = 0; g < 3; ++g) DrawBoxes(sheet, Row(5, 25 + 205 * g, 30 + 80 * row, 34, 22, 11), true);
  const struct {
    std::string name;
    cv::Mat image;
    int pitch, width, height;
  } cases[] = {
      {"empty", cv::Mat(), 34, 22, 11},
      {"16 bits", cv::Mat(300, 640, CV_16UC1, cv::Scalar(0)), 34, 22, 11},
      {"zero pitch", sheet, 0, 22, 11},
      {"negative pitch", sheet, -34, 22, 11},
      {"huge pitch", sheet, 1 << 30, 22, 11},
      {"zero box", sheet, 34, 0, 0},
      {"huge box", sheet, 34, 1 << 30, 1 << 30},
      {"one pixel", WhiteSheet(1, 1), 34, 22, 11},
  };
  for (const auto& c : cases) {
    int size = -7, groupPitch = -7, phase = -7;
    EXPECT_EQ(EstimateGroupGrid(c.image, c.pitch, c.width, c.height, size, groupPitch, phase), -1) << c.name;
    EXPECT_EQ((GroupGrid{size, groupPitch, phase}), (GroupGrid{-7, -7, -7})) << c.name;
  }
}

}  // namespace
