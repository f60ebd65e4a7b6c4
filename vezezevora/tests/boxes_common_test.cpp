// The option-box readers' shared steps on tables and drawn answer areas:
// the level, threshold and rescue tables, the agreement of the levels, the
// settling of doubtful boxes by contrast, the store rule, the start's grey
// range check, and the whole judgement of drawn strips.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/reader_common.h"

namespace {

using stripmarks::BlockThreshold;
using stripmarks::CardThreshold;
using stripmarks::RescueThreshold;
using stripmarks::SensitivityLevels;

// Greys for the drawn areas: an outline or key box at kInk stands 200 below the kPaper background.
constexpr int kPaper = 230;
constexpr int kInk = 30;

// ------------------------------------------------------------------ tables

TEST(SensitivityLevels, FromTheCardsMeanContrast) {
  struct Case {
    int mean;
    std::array<int, 3> levels;
  };
  // Both ends of each band are sampled: means 40 and 49 give {10, 18, 25}, and 50 already moves
  // on. A mean of 0 gives {10, 15, 20}, not the {10, 14, 18} of 1 to 32. The first level is 10 for
  // every sampled mean.
  const Case cases[] = {
      {0, {10, 15, 20}},    {1, {10, 14, 18}},    {32, {10, 14, 18}},   {33, {10, 15, 20}},
      {39, {10, 15, 20}},   {40, {10, 18, 25}},   {49, {10, 18, 25}},   {50, {10, 20, 30}},
      {60, {10, 22, 35}},   {69, {10, 22, 35}},   {70, {10, 25, 40}},   {80, {10, 27, 45}},
      {89, {10, 27, 45}},   {90, {10, 30, 50}},   {99, {10, 30, 50}},   {100, {10, 35, 60}},
      {119, {10, 35, 60}},  {120, {10, 40, 70}},  {255, {10, 40, 70}},
  };
  for (const Case& c : cases) EXPECT_EQ(SensitivityLevels(c.mean), c.levels) << "mean " << c.mean;
}

TEST(CardThreshold, FromTheSureMarksMean) {
  // Each pair is a sure-mark mean and the card threshold Y. The threshold is not monotone at the
  // low end: 0 to 19 give 20, 20 to 24 drop to 16, and from 25 it climbs again, e.g. 50 to 69 give
  // 33.
  const std::vector<std::pair<int, int>> cases = {
      {0, 20},   {19, 20},  {20, 16},  {24, 16},  {25, 18},  {29, 18},  {30, 20},  {39, 20},  {40, 25},
      {49, 25},  {50, 33},  {69, 33},  {70, 44},  {89, 44},  {90, 55},  {109, 55}, {110, 65}, {200, 65},
  };
  for (const auto& [mean, y] : cases) EXPECT_EQ(CardThreshold(mean), y) << "mean " << mean;
}

TEST(BlockThreshold, BlockMeanOrCardThreshold) {
  struct Case {
    const char* what;
    bool hasSure;
    int blockMean;
    int cardY;
    int t;
  };
  // A block with sure marks uses the card table on its own mean: 110 gives 65, 25 gives 18, 30
  // gives 20, whatever cardY is. A faint block (means 24, 10 and 5 here) gets 16 when Y is 20 or
  // more and Y itself when Y is lower. A block with no sure mark simply takes Y.
  const Case cases[] = {
      {"no sure mark: the card's Y", false, 0, 44, 44},
      {"no sure mark, Y 16", false, 0, 16, 16},
      {"block mean 110", true, 110, 20, 65},
      {"block mean 25", true, 25, 44, 18},
      {"block mean 30", true, 30, 65, 20},
      {"faint block, Y 20 or more: 16", true, 24, 20, 16},
      {"faint block, Y 33: 16", true, 10, 33, 16},
      {"faint block, Y below 20: Y itself", true, 24, 18, 18},
      {"faint block, Y 16", true, 5, 16, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(BlockThreshold(c.hasSure, c.blockMean, c.cardY), c.t) << c.what;
}

TEST(RescueThreshold, FromTheFaintestSureMark) {
  // Pairs of the faintest sure contrast and the rescue threshold. Examples: 16 and 17 both give
  // 14, 33 to 43 give 23, 44 gives 24, 100 gives 80. The result sits below its input in every
  // pair.
  const std::vector<std::pair<int, int>> cases = {
      {5, 3},   {16, 14}, {17, 14}, {19, 16}, {20, 17}, {24, 17}, {25, 19},
      {32, 19}, {33, 23}, {42, 23}, {43, 23}, {44, 24}, {100, 80},
  };
  for (const auto& [v, r] : cases) EXPECT_EQ(RescueThreshold(v), r) << "smallest " << v;
}

TEST(RoundedMean, HalfUpOverTheCount) {
  // An empty list gives 0 instead of dividing by zero.
  EXPECT_EQ(stripmarks::RoundedMean({}), 0);
  // Half of the count is added before the division. For {1, 1, 2} that is (4 + 1) / 3 = 1, and for
  // {10, 20, 31} it is (61 + 1) / 3 = 20.
  EXPECT_EQ(stripmarks::RoundedMean({1, 2}), 2);      // (3 + 1) / 2
  EXPECT_EQ(stripmarks::RoundedMean({1, 1, 2}), 1);   // (4 + 1) / 3
  EXPECT_EQ(stripmarks::RoundedMean({10, 20, 31}), 20);
}

// ---------------------------------------------------------- contrast lists

// One strip's contrasts, box 0 the key box; backgrounds all 200.
std::vector<BoxMeasure> Strip(const std::vector<int>& contrasts) {
  // A zero contrast also gets a zero first member, so an unmarked box carries no reading at all.
  std::vector<BoxMeasure> strip;
  for (int c : contrasts) strip.push_back({c == 0 ? 0 : 200, c});
  return strip;
}

// Strip 0's bit 1 gives 100, strip 1's bit 2 gives 50, and strip 2 in the second block has bit 4
// at 61. Strip 0's bit 3 hits a zero contrast and is left out of the count.
TEST(MarkedContrastMean, MarkedOptionBoxesWithAContrastOnly) {
  // Two blocks of strips; word q meets the q-th strip across the blocks.
  const std::vector<BlockMeasures> contrasts = {
      {Strip({90, 100, 5, 0, 7}), Strip({90, 3, 50, 6, 0})},
      {Strip({90, 1, 2, 3, 61})},
  };
  // Bit 0 (the key box) never counts; bit 3 of strip 0 meets contrast 0.
  const WordList words = {0b01011, 0b00100, 0b10000};
  // The half-up mean of the three counted boxes: (211 + 1) / 3 = 70.
  EXPECT_EQ(stripmarks::MarkedContrastMean(words, contrasts), (100 + 50 + 61 + 1) / 3);
  // No marked bits gives a mean of 0.
  EXPECT_EQ(stripmarks::MarkedContrastMean({0, 0, 0}, contrasts), 0);
  // Strips past the words are not read.
  EXPECT_EQ(stripmarks::MarkedContrastMean({0b00010}, contrasts), 100);
}

TEST(CombineLevels, SureWhereAllAgreeDoubtWhereSomeDo) {
  // Three level readings of four strips, one word per strip and bit k for box k.
  const std::array<WordList, 3> levels = {WordList{0b11110, 0b00010, 0, 0b10000},
                                          WordList{0b00110, 0b00010, 0, 0b00000},
                                          WordList{0b00100, 0b00010, 0b01000, 0b00000}};
  WordList sure, doubt;
  stripmarks::CombineLevels(levels, sure, doubt);
  // The sure word is the AND of the three levels, and the doubt word is the OR less that AND. Word
  // 0: 11110 & 00110 & 00100 = 00100, and the OR 11110 less 00100 is 11010. Word 3 is marked only
  // at the first level, so it is doubt alone.
  EXPECT_EQ(sure, (WordList{0b00100, 0b00010, 0, 0}));
  EXPECT_EQ(doubt, (WordList{0b11010, 0, 0b01000, 0b10000}));
}

// The sure and doubt words before settling, the contrasts they are settled against, and both words
// expected after.
struct SettleCase {
  const char* what;
  WordList sure;
  WordList doubt;
  std::vector<BlockMeasures> contrasts;
  WordList settledSure;
  WordList settledDoubt;
};

TEST(SettleDoubts, ThresholdsAndRescue) {
  // In "block mean 60" the sure marks 60 and 60 average 60, giving t 33: 40 is taken and 32 is
  // not. In the falling case the start mean 110 gives t 65, so 70 is taken; the mean then becomes
  // (180 + 1) / 2 = 90 and t 55, so 60 is taken; the mean becomes 80 and t 44, so 45 is taken. The
  // mean is now 71, t stays 44, and both 40s stay doubtful. In the rescue cases the faintest sure
  // 30 gives a rescue threshold of 19: 19 is taken and 18 is not.
  const SettleCase cases[] = {
      {"nothing in doubt: untouched",
       {0b00010},
       {0},
       {{Strip({90, 80, 0, 0, 0})}},
       {0b00010},
       {0}},
      {"block mean 60: t 33 takes 40, leaves 32",
       {0b00010, 0b00100, 0},
       {0, 0b01000, 0b00100},
       {{Strip({90, 60, 0, 0, 0}), Strip({90, 0, 60, 32, 0}), Strip({90, 0, 40, 0, 0})}},
       {0b00010, 0b00100, 0b00100},
       {0, 0b01000, 0}},
      {"t falls as the taken marks lower the mean: 70, 60, 45 in turn, the pair at 40 stays",
       {0b00010, 0, 0, 0, 0},
       {0, 0b00010, 0b00010, 0b00010, 0b00110},
       {{Strip({90, 110, 0, 0, 0}), Strip({90, 70, 0, 0, 0}), Strip({90, 60, 0, 0, 0}), Strip({90, 45, 0, 0, 0}),
         Strip({90, 40, 40, 0, 0})}},
       {0b00010, 0b00010, 0b00010, 0b00010, 0},
       {0, 0, 0, 0, 0b00110}},
      {"a block without sure marks takes the card's Y (100 -> 55); the rescue then needs 36",
       {0b00010, 0b00100, 0, 0},
       {0, 0, 0b00010, 0b00100},
       {{Strip({90, 100, 0, 0, 0}), Strip({90, 0, 100, 0, 0})}, {Strip({90, 56, 0, 0, 0}), Strip({90, 0, 30, 0, 0})}},
       {0b00010, 0b00100, 0b00010, 0},
       {0, 0, 0, 0b00100}},
      {"card Y 16 for a sure mean of 22",
       {0b00010, 0},
       {0, 0b00010},
       {{Strip({90, 22, 0, 0, 0})}, {Strip({90, 16, 0, 0, 0})}},
       {0b00010, 0b00010},
       {0, 0}},
      {"card Y 20 for a sure mean of 19",
       {0b00010, 0},
       {0, 0b00010},
       {{Strip({90, 19, 0, 0, 0})}, {Strip({90, 19, 0, 0, 0})}},
       {0b00010, 0},
       {0, 0b00010}},
      {"rescue: the only candidate of an empty question at 19 against a faintest 30",
       {0b00010, 0},
       {0, 0b01000},
       {{Strip({90, 30, 0, 0, 0}), Strip({90, 0, 0, 19, 0})}},
       {0b00010, 0b01000},
       {0, 0}},
      {"no rescue below the lowered threshold",
       {0b00010, 0},
       {0, 0b01000},
       {{Strip({90, 30, 0, 0, 0}), Strip({90, 0, 0, 18, 0})}},
       {0b00010, 0},
       {0, 0b01000}},
      {"no rescue with two candidates",
       {0b00010, 0},
       {0, 0b11000},
       {{Strip({90, 30, 0, 0, 0}), Strip({90, 0, 0, 19, 19})}},
       {0b00010, 0},
       {0, 0b11000}},
      {"no rescue for a question that has a sure mark",
       {0b00010, 0b00010},
       {0, 0b01000},
       {{Strip({90, 30, 0, 0, 0}), Strip({90, 30, 0, 19, 0})}},
       {0b00010, 0b00010},
       {0, 0b01000}},
      {"no rescue in a block without sure marks",
       {0b00010, 0},
       {0, 0b00010},
       {{Strip({90, 200, 0, 0, 0})}, {Strip({90, 54, 0, 0, 0})}},
       {0b00010, 0},
       {0, 0b00010}},
      {"the seven-of-five block last, its key column word 0",
       {0b00010, 0, 0b00001, 0b00000},
       {0, 0, 0, 0b10000},
       {{Strip({90, 60, 0, 0, 0})}, {Strip({0, 0, 0, 0, 0}), Strip({60, 0, 0, 0, 0}), Strip({0, 0, 0, 0, 50})}},
       {0b00010, 0, 0b00001, 0b10000},
       {0, 0, 0, 0}},
  };
  for (const SettleCase& c : cases) {
    // SettleDoubts rewrites both lists in place, so each case works on copies.
    WordList sure = c.sure, doubt = c.doubt;
    stripmarks::SettleDoubts(sure, doubt, c.contrasts);
    EXPECT_EQ(sure, c.settledSure) << c.what;
    EXPECT_EQ(doubt, c.settledDoubt) << c.what;
  }
}

TEST(SettleDoubts, ContrastListsShorterOrLongerThanTheWords) {
  WordList sure = {0b00010, 0};
  WordList doubt = {0, 0b00100};
  // Only the first strip has contrasts; the second strip's box counts as 0.
  stripmarks::SettleDoubts(sure, doubt, {{Strip({90, 30, 0, 0, 0})}});
  // The second strip's doubtful box counts as contrast 0, so it stays out of the sure word.
  EXPECT_EQ(sure, (WordList{0b00010, 0}));
  sure = {0b00010};
  doubt = {0b00100};
  // The extra strip past the words is ignored. The sure 30 gives t 20 (CardThreshold(30)), so the
  // doubtful 40 is taken.
  stripmarks::SettleDoubts(sure, doubt, {{Strip({90, 30, 40, 0, 0}), Strip({90, 99, 99, 99, 99})}});
  EXPECT_EQ(sure, (WordList{0b00110}));
}

// -------------------------------------------------------------- store rule

TEST(StoreStripWords, QuestionsFromOneWithOptionsOneToFour) {
  // Questions the words do not reach, such as 9, keep their entries. Question 3's entry is
  // replaced because the third word covers it. Blanks are left alone when there is no
  // seven-of-five block.
  AnswerMap answers = {{3, {{1, 1}}}, {9, {{2, 1}}}};
  AnswerMap blanks = {{1, {{1, 1}}}};
  // Bit 0 (key box) and bit 5 are never stored.
  ASSERT_EQ(StoreStripWords({0b00001, 0b10110, 0b100000}, false, answers, blanks), 0);
  // Every covered question gets all four options, marked or not. The word 0b100000 holds only bit
  // 5, so question 3 is all zero.
  EXPECT_EQ(answers, (AnswerMap{{1, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
                                {2, {{1, 1}, {2, 1}, {3, 0}, {4, 1}}},
                                {3, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
                                {9, {{2, 1}}}}));
  EXPECT_EQ(blanks, (AnswerMap{{1, {{1, 1}}}}));
  AnswerMap plain;
  // StoreQuestionWords stores bits 1 to 4 as options 1 to 4 from question 1.
  StoreQuestionWords({0b00100}, plain);
  EXPECT_EQ(plain, (AnswerMap{{1, {{1, 0}, {2, 1}, {3, 0}, {4, 0}}}}));
}

TEST(StoreStripWords, SevenOfFiveColumnsBecomeBlanks) {
  // Two questions, the key column word, then option columns 1 .. 7: column
  // c marks blank r + 1 by bit r.
  const WordList sure = {0b00010, 0b01000, 0, 0b00001, 0b00010, 0, 0b10000, 0b00100, 0, 0};
  AnswerMap answers, blanks;
  ASSERT_EQ(StoreStripWords(sure, true, answers, blanks), 0);
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[2], (std::map<int, int>{{1, 0}, {2, 0}, {3, 1}, {4, 0}}));
  const std::array<int, 5> markedColumn = {1, 2, 5, 0, 4};  // 0: blank left empty
  ASSERT_EQ(blanks.size(), 5u);
  for (int r = 0; r < 5; ++r) {
    ASSERT_EQ(blanks[r + 1].size(), 7u) << "blank " << r + 1;
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(blanks[r + 1][c], c == markedColumn[r] ? 1 : 0) << r + 1 << "/" << c;
  }
  // A block named on a list too short to hold it stores nothing.
  AnswerMap untouched = {{1, {{1, 1}}}};
  // Three words cannot hold two questions, a key word and seven columns, so the call returns -1
  // and the map stays as given.
  EXPECT_EQ(StoreStripWords({0, 0, 0}, true, untouched, blanks), -1);
  EXPECT_EQ(untouched, (AnswerMap{{1, {{1, 1}}}}));
}

// ------------------------------------------------------------ common start

// A framed answer area on paper: the frame at 5 % inside the image.
cv::Mat FramedArea(int paper, int ink) {
  // 5 % of 400 is 20 and 5 % of 300 is 15, which places the 360 x 270 frame.
  cv::Mat image(300, 400, CV_8UC1, cv::Scalar(paper));
  cv::rectangle(image, cv::Rect(20, 15, 360, 270), cv::Scalar(ink), 3);
  return image;
}

TEST(PrepareAnswerArea, GreyRangeBelowFiftyFails) {
  ReaderStart start;
  // 180 - 131 = 49 is one short of the required range, and start.area is left empty.
  EXPECT_EQ(PrepareAnswerArea(FramedArea(180, 131), start), -1);  // range 49
  EXPECT_TRUE(start.area.empty());
  EXPECT_EQ(StartOptionBoxReading(FramedArea(180, 131), 15, start), -1);

  // At a range of exactly 50 the area is prepared and spread over the whole 0 to 255.
  ASSERT_EQ(PrepareAnswerArea(FramedArea(180, 130), start), 0);  // range 50
  double low = 0, high = 0;
  cv::minMaxIdx(start.stretched, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 255);
  // The area is a view inside the stretched card, within the frame.
  EXPECT_EQ(start.area.data, start.stretched(start.frame).data);
  EXPECT_TRUE((cv::Rect(20, 15, 360, 270) & start.frame) == start.frame);
  EXPECT_GE(start.frame.width, 340);
  EXPECT_GE(start.frame.height, 250);
}

TEST(PrepareAnswerArea, ImagesOfTheWrongKind) {
  ReaderStart start;
  // An empty image, a three-channel image and a 1 x 1 image are all refused.
  EXPECT_EQ(PrepareAnswerArea(cv::Mat(), start), -1);
  cv::Mat colour;
  cv::cvtColor(FramedArea(200, 20), colour, cv::COLOR_GRAY2BGR);
  EXPECT_EQ(PrepareAnswerArea(colour, start), -1);
  EXPECT_EQ(PrepareAnswerArea(cv::Mat(1, 1, CV_8UC1, cv::Scalar(0)), start), -1);
  // Measuring before any successful preparation fails.
  EXPECT_EQ(MeasureAnswerArea(start, 15), -1);  // nothing prepared
}

TEST(GroupGap, PitchLessTheStripsWithinAGroup) {
  // 160 - (5 - 1) * 30 = 40. With pitch 0 the result is 0, not -120, and a group of one keeps the
  // whole pitch.
  EXPECT_EQ(GroupGap(160, 5, 30), 40);
  EXPECT_EQ(GroupGap(0, 5, 30), 0);
  EXPECT_EQ(GroupGap(30, 1, 30), 30);
}

// ------------------------------------------------------ judgement, drawn

// Reader B's strip geometry: box 20 x 15, strips 30 apart, option rows 21
// apart, the first option 16 below the key box.
constexpr int kBoxW = 20, kBoxH = 15, kPitchX = 30, kRowPitch = 21, kFirstRowGap = 16;

// A drawn area with its question strips as one group holding one block, plus the seven-of-five
// columns when asked for.
struct DrawnArea {
  cv::Mat gray;
  ExpandedGrid strips;
  BoxGrid sevenOfFive;
};

// Key boxes are filled solid with ink, while option boxes get a one-pixel ink outline.
void DrawBox(cv::Mat& gray, const cv::Rect& box, bool key) {
  if (key) {
    gray(box).setTo(kInk);
  } else {
    cv::rectangle(gray, box, cv::Scalar(kInk), 1);
  }
}

void Mark(cv::Mat& gray, const cv::Rect& box, int grey) {
  // The fill is inset 2 pixels so the outline stays visible. The box needs to be at least 5 pixels
  // on each side.
  gray(cv::Rect(box.x + 2, box.y + 2, box.width - 4, box.height - 4)).setTo(grey);
}

// One block of five questions at (20, 20) and, when asked, a seven-of-five
// block below it (rows 18 apart). marks: question -> options, filled at grey.
DrawnArea DrawArea(const std::vector<std::vector<int>>& marks, int grey, bool withBlock,
                   const std::array<int, 5>& blanks = {}) {
  DrawnArea d;
  // Height 140 holds the last option row (20 + 16 + 3 * 21 + 15 = 114). Height 250 also holds the
  // block's last row (140 + 4 * 18 + 15 = 227).
  d.gray = cv::Mat(withBlock ? 250 : 140, 280, CV_8UC1, cv::Scalar(kPaper));
  BoxGrid block;
  for (int s = 0; s < 5; ++s) {
    BoxStrip strip;
    const int x = 20 + s * kPitchX;
    strip.push_back({x, 20, kBoxW, kBoxH});
    for (int k = 0; k < 4; ++k) strip.push_back({x, 20 + kFirstRowGap + k * kRowPitch, kBoxW, kBoxH});
    for (size_t k = 0; k < strip.size(); ++k) DrawBox(d.gray, strip[k], k == 0);
    // A strip's marks are box indices 1 to 4; index 0 would hit the key box.
    if (s < static_cast<int>(marks.size()))
      for (int option : marks[s]) Mark(d.gray, strip[option], grey);
    block.push_back(strip);
  }
  d.strips = {{block}};
  if (!withBlock) return d;
  // Column 0 is the key column. blanks[r] names the marked column, and a 0 leaves row r empty
  // because column 0 is never marked.
  for (int c = 0; c < kSevenOfFiveColumns; ++c) {
    BoxStrip column;
    for (int r = 0; r < 5; ++r) {
      const cv::Rect box(20 + c * kPitchX, 140 + r * 18, kBoxW, kBoxH);
      DrawBox(d.gray, box, c == 0);
      if (c != 0 && blanks[r] == c) Mark(d.gray, box, grey);
      column.push_back(box);
    }
    d.sevenOfFive.push_back(column);
  }
  return d;
}

TEST(JudgeStripMarks, DrawnStripsGiveTheirMarksAsWords) {
  const std::vector<std::vector<int>> marks = {{2}, {1, 3}, {}, {4}, {1}};
  // Marks at 40 and 120 lie 190 and 110 below the paper, and both must read as sure.
  for (int grey : {40, 120}) {
    const DrawnArea d = DrawArea(marks, grey, false);
    // The 77 shows that the judgement replaces the list rather than appending to it.
    WordList sure = {77};
    ASSERT_EQ(JudgeStripMarks(sure, d.gray, d.strips, kBoxW, kBoxH, kPitchX, kRowPitch, {}), 0) << grey;
    EXPECT_EQ(sure, (WordList{0b00100, 0b01010, 0, 0b10000, 0b00010})) << "marks at grey " << grey;
  }
}

TEST(JudgeStripMarks, SevenOfFiveBlockAfterTheQuestions) {
  const DrawnArea d = DrawArea({{1}, {}, {3}, {2, 4}, {}}, 40, true, {3, 1, 7, 0, 5});
  WordList sure;
  ASSERT_EQ(JudgeStripMarks(sure, d.gray, d.strips, kBoxW, kBoxH, kPitchX, kRowPitch, d.sevenOfFive), 0);
  // Column c's word holds bit r when blank r + 1 marks c.
  EXPECT_EQ(sure, (WordList{0b00010, 0, 0b01000, 0b10100, 0, 0, 0b00010, 0, 0b00001, 0, 0b10000, 0, 0b00100}));
  AnswerMap answers, blanks;
  ASSERT_EQ(StoreStripWords(sure, true, answers, blanks), 0);
  EXPECT_EQ(answers.size(), 5u);
  EXPECT_EQ(blanks[3][7], 1);
  // Blank 4 marked nothing, yet all seven of its columns are stored as 0.
  EXPECT_EQ(blanks[4], (std::map<int, int>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
}

TEST(JudgeStripMarks, NoWordsOrUnusableInputFails) {
  // Every blank marks column 1.
  const DrawnArea d = DrawArea({{1}}, 40, true, {1, 1, 1, 1, 1});
  const WordList before = {5, 6};
  WordList sure = before;
  // No question strip and no block: nothing to judge.
  EXPECT_EQ(JudgeStripMarks(sure, d.gray, {}, kBoxW, kBoxH, kPitchX, kRowPitch, {}), -1);
  // A block alone is judged.
  WordList blockOnly;
  EXPECT_EQ(JudgeStripMarks(blockOnly, d.gray, {}, kBoxW, kBoxH, kPitchX, kRowPitch, d.sevenOfFive), 0);
  // With no strips, the words are just the block's: the key word 0, then column 1 holding bits 0
  // to 4.
  EXPECT_EQ(blockOnly, (WordList{0, 0b11111, 0, 0, 0, 0, 0, 0}));

  // Three columns are too few for a seven-of-five block and are refused.
  const BoxGrid threeColumns(d.sevenOfFive.begin(), d.sevenOfFive.begin() + 3);
  cv::Mat colour;
  cv::cvtColor(d.gray, colour, cv::COLOR_GRAY2BGR);
  struct Case {
    const char* what;
    cv::Mat area;
    int w, h, px, py;
    const BoxGrid* block;
  };
  const BoxGrid none;
  const Case cases[] = {
      {"empty area", cv::Mat(), kBoxW, kBoxH, kPitchX, kRowPitch, &none},
      {"colour area", colour, kBoxW, kBoxH, kPitchX, kRowPitch, &none},
      {"box width 0", d.gray, 0, kBoxH, kPitchX, kRowPitch, &none},
      {"negative box height", d.gray, kBoxW, -15, kPitchX, kRowPitch, &none},
      {"pitches too small for a threshold block", d.gray, kBoxW, kBoxH, 1, 2, &none},
      {"huge pitch", d.gray, kBoxW, kBoxH, 1 << 30, kRowPitch, &none},
      {"huge box", d.gray, 1 << 30, kBoxH, kPitchX, kRowPitch, &none},
      {"a block of three columns", d.gray, kBoxW, kBoxH, kPitchX, kRowPitch, &threeColumns},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeStripMarks(sure, c.area, d.strips, c.w, c.h, c.px, c.py, *c.block), -1) << c.what;
    // Each refusal leaves the list exactly as given.
    EXPECT_EQ(sure, before) << c.what;
  }
}

TEST(JudgeStripMarks, StripsPastTheAreaDoNotCrash) {
  DrawnArea d = DrawArea({{1}, {2}}, 40, false);
  // The last strip hangs over the right edge, one lies wholly outside.
  BoxGrid& block = d.strips[0][0];
  // The area is 280 wide, so boxes at x 270 hang 10 pixels past the right edge.
  block[4] = {{270, 20, 20, 15}, {270, 36, 20, 15}, {270, 57, 20, 15}, {270, 78, 20, 15}, {270, 99, 20, 15}};
  block.push_back({{-500, -500, 20, 15}, {-500, -484, 20, 15}});
  WordList sure;
  ASSERT_EQ(JudgeStripMarks(sure, d.gray, d.strips, kBoxW, kBoxH, kPitchX, kRowPitch, {}), 0);
  // Each strip gets a word, including the one wholly off the area, which reads as 0.
  ASSERT_EQ(sure.size(), 6u);
  EXPECT_EQ(sure[0], 0b00010);
  EXPECT_EQ(sure[1], 0b00100);
  EXPECT_EQ(sure[5], 0);
}

}  // namespace
