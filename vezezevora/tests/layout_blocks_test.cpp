// Fixed-layout block reading and the fixed-layout readers on drawn blocks
// and cards: the painting of long and sparse lines, one block's 25 cells,
// the blocks of both layouts numbered on, and the two attempts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/layout/block_reading.h"
#include "vezezevora/layout/fixed_layout_readers.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/recording_display.h"

namespace {

// Colour EraseLongLines paints erased marks with.
const cv::Scalar kWhite = cv::Scalar::all(255);

// A white 8-bit image; width comes first here, but rows come first in the cv::Mat constructor.
cv::Mat Blank(int width, int height) { return cv::Mat(height, width, CV_8UC1, cv::Scalar(255)); }

struct EraseCase {
  const char* what;
  int strokeLength;  // dark pixels in one stroke along row 1
  int dots;          // single dark pixels along row 3, three apart
  bool strokeErased;
  bool dotsErased;
};

// A row is painted when more than 50 of its marks directly follow another mark, or when it holds
// fewer than 10 marks: 52 stroke pixels give 51 such followers, 51 give only 50; 9 dots fall short
// of 10, 10 dots do not.
TEST(EraseLongLines, AlongRows) {
  const EraseCase cases[] = {
      {"a stroke of 52 marks: 51 follow a mark", 52, 12, true, false},
      {"a stroke of 51 marks stays", 51, 12, false, false},
      {"nine dots are too few", 51, 9, false, true},
      {"ten dots stay", 51, 10, false, false},
  };
  for (const EraseCase& c : cases) {
    // A fresh 120 x 5 image per case: the stroke starts at x 10, the dots at x 2, 5, 8 and so on.
    cv::Mat image = Blank(120, 5);
    image(cv::Rect(10, 1, c.strokeLength, 1)).setTo(0);
    for (int k = 0; k < c.dots; ++k) image.at<uint8_t>(3, 2 + 3 * k) = 0;
    EraseLongLines(image, RunDirection::kAlongRow, 50, 10, cv::Rect(0, 0, 120, 5), kWhite);
    EXPECT_EQ(cv::countNonZero(image.row(1) == 0) == 0, c.strokeErased) << c.what;
    EXPECT_EQ(cv::countNonZero(image.row(3) == 0) == 0, c.dotsErased) << c.what;
    EXPECT_EQ(cv::countNonZero(image.row(0) == 0), 0) << c.what;
  }
}

TEST(EraseLongLines, OnlyInsideTheRectangle) {
  cv::Mat image = Blank(120, 4);
  image.row(1).setTo(0);
  image(cv::Rect(0, 2, 3, 1)).setTo(0);
  // The rectangle covers rows 1 and 2 from x 20 on; row 1's 100 pixels inside it are erased, its
  // 20 pixels to the left stay.
  EraseLongLines(image, RunDirection::kAlongRow, 50, 10, cv::Rect(20, 1, 100, 2), kWhite);
  EXPECT_EQ(cv::countNonZero(image(cv::Rect(0, 1, 20, 1)) == 0), 20) << "the row left of the rectangle stays";
  EXPECT_EQ(cv::countNonZero(image(cv::Rect(20, 1, 100, 1)) == 0), 0);
  EXPECT_EQ(cv::countNonZero(image.row(2) == 0), 3) << "marks outside the rectangle do not count, nor are painted";
  // A rectangle wholly outside the image and an empty one with a negative corner only have to
  // return; the image is not checked after them.
  EraseLongLines(image, RunDirection::kAlongRow, 50, 10, cv::Rect(200, 0, 10, 10), kWhite);  // outside: nothing
  EraseLongLines(image, RunDirection::kAlongRow, 50, 10, cv::Rect(-5, -5, 0, 0), kWhite);
}

TEST(EraseLongLines, TheColumnPassSeesTheRowPassPaint) {
  // Column 30 holds three marks, two of them on a row too sparse to stay.
  cv::Mat image = Blank(60, 30);
  // Row 5 has marks at x 0, 3, ..., 27: ten, enough to stay with a minimum of 10.
  for (int x = 0; x < 30; x += 3) image.at<uint8_t>(5, x) = 0;  // ten marks: stays
  image.at<uint8_t>(10, 30) = 0;
  image.at<uint8_t>(12, 30) = 0;  // row 12: one mark, erased
  image.at<uint8_t>(20, 30) = 0;
  image.at<uint8_t>(20, 45) = 0;  // row 20: two marks, erased
  cv::Mat columnsOnly = image.clone();
  // On its own, the column pass with 20 and 3 finds the three marks of column 30 and keeps them.
  EraseLongLines(columnsOnly, RunDirection::kAlongColumn, 20, 3, cv::Rect(0, 0, 60, 30), kWhite);
  EXPECT_EQ(columnsOnly.at<uint8_t>(10, 30), 0) << "three marks keep the column";

  // The row pass paints the sparse rows through column 30, so the later column pass no longer
  // finds three marks there and paints the column.
  EraseLongLines(image, RunDirection::kAlongRow, 50, 10, cv::Rect(0, 0, 60, 30), kWhite);
  EXPECT_EQ(image.at<uint8_t>(5, 0), 0);
  EXPECT_EQ(image.at<uint8_t>(20, 30), 255);
  EraseLongLines(image, RunDirection::kAlongColumn, 20, 3, cv::Rect(0, 0, 60, 30), kWhite);
  EXPECT_EQ(image.at<uint8_t>(10, 30), 255) << "one mark left after the rows: the column goes";
  // A vertical stroke of 22 marks goes, 21 stay.
  cv::Mat strokes = Blank(10, 40);
  // Columns follow the same run rule as rows, here with 20: 22 pixels give 21 followers and go, 21
  // give 20 and stay.
  strokes(cv::Rect(2, 5, 1, 22)).setTo(0);
  strokes(cv::Rect(6, 5, 1, 21)).setTo(0);
  EraseLongLines(strokes, RunDirection::kAlongColumn, 20, 3, cv::Rect(0, 0, 10, 40), kWhite);
  EXPECT_EQ(cv::countNonZero(strokes.col(2) == 0), 0);
  EXPECT_EQ(cv::countNonZero(strokes.col(6) == 0), 21);
}

TEST(EraseLongLines, BlankIsAnyOfThreeChannelsEqualToTheColour) {
  // OpenCV orders channels blue, green, red: the row holds 55 red pixels followed by 5 blue ones.
  cv::Mat colour(1, 60, CV_8UC3, cv::Scalar(255, 0, 0));  // blue: blank by its first channel
  colour(cv::Rect(0, 0, 55, 1)).setTo(cv::Scalar(0, 0, 255));
  cv::Mat copy = colour.clone();
  // Against white the whole row is expected to end white, the 55 red pixels counted as a long
  // line.
  EraseLongLines(copy, RunDirection::kAlongRow, 50, 1, cv::Rect(0, 0, 60, 1), cv::Scalar(255, 255, 255));
  EXPECT_EQ(cv::countNonZero(copy.reshape(1) != 255), 0) << "55 marks in a row: painted white";
  // The red pixels are blank to a colour whose third channel is theirs.
  EraseLongLines(colour, RunDirection::kAlongRow, 50, 1, cv::Rect(0, 0, 60, 1), cv::Scalar(9, 9, 255));
  EXPECT_EQ(colour.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
}

// Drawn blocks: five strips of a solid key box over four bracketed option
// boxes "[-]" whose dash leaves no pixel column of a box blank.
struct BlockGeometry {
  int left;       // first key box
  int pitch;      // strip to strip
  int keyTop;
  int firstTop;   // first option box
  int rowPitch;   // option to option
};

// Five strips fit each block: 15 + 4 * 40 + 22 = 197 of 212 wide and 27 + 3 * 21 + 10 = 100 of 110
// high; for the 640 block it is 141 of 153 and 113 of 130.
constexpr BlockGeometry kBlock680{15, 40, 6, 27, 21};   // in 212 x 110
constexpr BlockGeometry kBlock640{11, 27, 17, 37, 22};  // in 153 x 130

// Option 0 is the key box at keyTop; options 1..4 stack rowPitch apart from firstTop, each box 22
// x 10. With kBlock680, strip 2 option 3 is at x 15 + 80 = 95, y 27 + 42 = 69.
cv::Rect OptionBox(const BlockGeometry& g, int strip, int option) {
  const int top = option == 0 ? g.keyTop : g.firstTop + g.rowPitch * (option - 1);
  return cv::Rect(g.left + g.pitch * strip, top, 22, 10);
}

// For a 22 x 10 box: bars at x 0..1 and 20..21, caps at x 0..6 and 15..21 on the top and bottom
// two rows, and the dash across x 5..16 on the middle two rows, which inks the columns 7..14 the
// caps leave open.
void DrawBracketBox(cv::Mat& image, const cv::Rect& box, int ink) {
  image(cv::Rect(box.x, box.y, 2, box.height)).setTo(ink);
  image(cv::Rect(box.x + box.width - 2, box.y, 2, box.height)).setTo(ink);
  for (int y : {box.y, box.y + box.height - 2}) {
    image(cv::Rect(box.x, y, 7, 2)).setTo(ink);
    image(cv::Rect(box.x + box.width - 7, y, 7, 2)).setTo(ink);
  }
  image(cv::Rect(box.x + 5, box.y + box.height / 2 - 1, box.width - 10, 2)).setTo(ink);
}

// A smudge joining an option box to the same option of the next strip.
void JoinToTheRight(cv::Mat block, const BlockGeometry& g, int strip, int option, int ink) {
  const cv::Rect box = OptionBox(g, strip, option);
  // The smudge is four rows tall from y + 3 and spans the whole gap to the next strip's box: 40 -
  // 22 = 18 pixels in kBlock680.
  block(cv::Rect(box.x + box.width, box.y + 3, g.pitch - box.width, 4)).setTo(ink);
}

using Marks = std::map<int, std::vector<int>>;  // question -> filled options

// Draws the block of questions first .. first + 4 into block.
void DrawBlock(cv::Mat block, const BlockGeometry& g, int first, const Marks& marks, int ink) {
  // Every strip gets its key box solid and four empty brackets; only the options listed for
  // question first + s are then filled solid.
  for (int s = 0; s < 5; ++s) {
    block(OptionBox(g, s, 0)).setTo(ink);
    for (int k = 1; k <= 4; ++k) DrawBracketBox(block, OptionBox(g, s, k), ink);
    auto it = marks.find(first + s);
    if (it == marks.end()) continue;
    for (int k : it->second) block(OptionBox(g, s, k)).setTo(ink);
  }
}

// Some questions blank, most with one option, every eleventh with two.
Marks SomeMarks(int questions) {
  Marks marks;
  for (int q = 1; q <= questions; ++q) {
    // (7 q) mod 5 picks option 1..4, or none at 0: q 1 gives 2, q 5 nothing. Multiples of 11 add
    // 4, or 1 when 4 is taken: q 22 gives {4, 1}, q 55 only {4}.
    const int option = (q * 7) % 5;
    if (option != 0) marks[q].push_back(option);
    if (q % 11 == 0) marks[q].push_back(option == 4 ? 1 : 4);
  }
  return marks;
}

// Each question 1..questions has all four options, marked ones at 1 and the rest at 0.
AnswerMap Expected(const Marks& marks, int questions) {
  AnswerMap answers;
  for (int q = 1; q <= questions; ++q) {
    for (int k = 1; k <= 4; ++k) answers[q][k] = 0;
    auto it = marks.find(q);
    if (it == marks.end()) continue;
    for (int k : it->second) answers[q][k] = 1;
  }
  return answers;
}

TEST(ReadBlockCells, FiveQuestionsNumberedOn) {
  cv::Mat block = Blank(212, 110);
  const Marks marks{{4, {1}}, {5, {4}}, {7, {2, 3}}};  // questions 4 .. 8
  DrawBlock(block, kBlock680, 4, marks, 0);
  // Questions 1..3 are already present and empty; the block's strips are expected to become 4..8
  // after them, with those three left as they were.
  AnswerMap answers{{1, {}}, {2, {}}, {3, {}}};
  RecognitionContext context;
  ASSERT_EQ(ReadBlockCells(answers, context, block), kResultOk);
  AnswerMap expected = Expected(marks, 8);
  for (int q = 1; q <= 3; ++q) expected[q].clear();
  EXPECT_EQ(answers, expected);
}

TEST(ReadBlockCells, MergedCellsStopTheBlock) {
  cv::Mat block = Blank(212, 110);
  DrawBlock(block, kBlock680, 1, {{1, {2}}}, 0);
  // Option 2 of strip 2 is joined to strip 3.
  JoinToTheRight(block, kBlock680, 2, 2, 0);
  AnswerMap answers{{1, {{1, 1}}}};
  const AnswerMap before = answers;
  RecognitionContext context;
  EXPECT_EQ(ReadBlockCells(answers, context, block), kResultBlockUnread);
  // A block with joined cells adds nothing, not even the strips before the join; an empty or 1 x 1
  // image gives the same code and also adds nothing.
  EXPECT_EQ(answers, before);
  cv::Mat empty;
  EXPECT_EQ(ReadBlockCells(answers, context, empty), kResultBlockUnread);
  cv::Mat tiny = Blank(1, 1);
  EXPECT_EQ(ReadBlockCells(answers, context, tiny), kResultBlockUnread);
  EXPECT_EQ(answers, before);
}

struct CardLook {
  // Grey levels of paper and ink; the defaults give strong contrast.
  int paper = 235;
  int ink = 30;
};

// A card at the layout's size with every block drawn; brokenBlock, when not
// negative, gets two option boxes joined.
cv::Mat DrawCard(const SheetLayout& layout, const BlockGeometry& g, const Marks& marks, int brokenBlock = -1,
                 CardLook look = {}) {
  cv::Mat card(layout.height, layout.width, CV_8UC1, cv::Scalar(look.paper));
  for (size_t b = 0; b < layout.blockOrigins.size(); ++b) {
    const cv::Point o = layout.blockOrigins[b];
    // A view into the card, so drawing the block draws on the card; block b holds questions 5 b +
    // 1 .. 5 b + 5.
    cv::Mat block = card(cv::Rect(o.x, o.y, layout.blockRect.width, layout.blockRect.height));
    DrawBlock(block, g, static_cast<int>(b) * 5 + 1, marks, look.ink);
    // The broken block gets option 1 of strip 1 joined to strip 2.
    if (static_cast<int>(b) == brokenBlock) JoinToTheRight(block, g, 1, 1, look.ink);
  }
  return card;
}

SheetLayout Layout680() {
  SheetLayout layout;
  InitSheetLayout680x800(layout);
  return layout;
}

SheetLayout Layout640() {
  SheetLayout layout;
  InitSheetLayout640x945(layout);
  return layout;
}

TEST(ReadLayoutBlocks, TwelveAndSixteenBlocks) {
  const Marks marks = SomeMarks(80);
  RecognitionContext context;
  AnswerMap answers;
  // Twelve blocks of the 680 x 800 layout give 60 questions and sixteen of the 640 x 945 layout
  // give 80; marks past question 60 have no block to be drawn in on the first card.
  ASSERT_EQ(ReadLayoutBlocks(Layout680(), DrawCard(Layout680(), kBlock680, marks), context, answers, false), kResultOk);
  EXPECT_EQ(answers, Expected(marks, 60));
  answers.clear();
  ASSERT_EQ(ReadLayoutBlocks(Layout640(), DrawCard(Layout640(), kBlock640, marks), context, answers, false), kResultOk);
  EXPECT_EQ(answers, Expected(marks, 80));
}

TEST(ReadLayoutBlocks, ACardOfAnotherSizeIsResizedFirst) {
  const Marks marks = SomeMarks(60);
  cv::Mat large;
  // A nearest-neighbour enlargement to twice the size must read the same 60 answers.
  cv::resize(DrawCard(Layout680(), kBlock680, marks), large, cv::Size(1360, 1600), 0, 0, cv::INTER_NEAREST);
  RecognitionContext context;
  AnswerMap answers;
  ASSERT_EQ(ReadLayoutBlocks(Layout680(), large, context, answers, false), kResultOk);
  EXPECT_EQ(answers, Expected(marks, 60));
}

TEST(ReadLayoutBlocks, StopsAtTheFirstBlockWithoutItsCells) {
  const Marks marks = SomeMarks(60);
  RecognitionContext context;
  AnswerMap answers;
  // With block 3 broken, blocks 0..2 are kept, 15 questions, under the blocked-read code.
  EXPECT_EQ(ReadLayoutBlocks(Layout680(), DrawCard(Layout680(), kBlock680, marks, 3), context, answers, false),
            kResultBlockUnread);
  EXPECT_EQ(answers, Expected(marks, 15)) << "the three blocks before stay";
  // An empty image or a default SheetLayout is a failure, a 3 x 3 image only an unread block; none
  // of these calls changes the answers already held.
  EXPECT_EQ(ReadLayoutBlocks(Layout680(), cv::Mat(), context, answers, false), kResultFailed);
  EXPECT_EQ(ReadLayoutBlocks(Layout680(), Blank(3, 3), context, answers, false), kResultBlockUnread);
  SheetLayout none;
  EXPECT_EQ(ReadLayoutBlocks(none, Blank(3, 3), context, answers, false), kResultFailed);
  EXPECT_EQ(answers, Expected(marks, 15));
}

using marksight_test::RecordingDisplay;

TEST(ReadLayoutBlocks, ShowOutlinesTheBlocksInsteadOfReading) {
  // A recording display is installed so the windows shown can be checked; the previous one is
  // reinstalled at the end for later tests.
  auto display = std::make_shared<RecordingDisplay>();
  auto previous = InstallInspectionDisplay(display);
  RecognitionContext context;
  AnswerMap answers;
  // With show set the card is not read: the answers stay empty, the context's displayFlag is set
  // and two windows are shown.
  EXPECT_EQ(ReadLayoutBlocks(Layout680(), DrawCard(Layout680(), kBlock680, {}), context, answers, true), kResultOk);
  EXPECT_TRUE(context.displayFlag);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(display->windows, (std::vector<std::string>{"dst", "dstttt"}));
  display->windows.clear();
  // Without show nothing is displayed and displayFlag is cleared again.
  EXPECT_EQ(ReadLayoutBlocks(Layout680(), DrawCard(Layout680(), kBlock680, {}), context, answers, false), kResultOk);
  EXPECT_FALSE(context.displayFlag);
  EXPECT_TRUE(display->windows.empty());
  InstallInspectionDisplay(previous);
}

// A faintly printed card whose paper carries, across one block, a fine
// screen a few levels darker than the paper: the card-wide binarisation
// (offset 4) takes the screen for ink, the block's own (offset 5) does not.
cv::Mat ScreenedCard(const Marks& marks, CardLook look, int depth) {
  SheetLayout layout = Layout680();
  cv::Mat card = DrawCard(layout, kBlock680, marks, -1, look);
  const cv::Point o = layout.blockOrigins[4];
  // Rows 60..65 of the fifth block are darkened by depth at every other pixel, in a checkerboard.
  for (int y = 60; y < 66; ++y)
    for (int x = y % 2; x < layout.blockRect.width; x += 2) card.at<uint8_t>(o.y + y, o.x + x) -= depth;
  return card;
}

// Reads with a fresh context and no display.
int ReadBlocksOf(const cv::Mat& image, AnswerMap& answers) {
  RecognitionContext context;
  return ReadLayoutBlocks(Layout680(), image, context, answers, false);
}

TEST(ReadLayoutAnswers, AFailedFirstAttemptLeavesNothing) {
  const Marks marks = SomeMarks(60);
  // A faint card, paper 250 and ink 238, with a screen 5 levels deep. Binarised with 4 it stops at
  // the fifth block with 20 questions, while the raw card reads whole.
  const cv::Mat card = ScreenedCard(marks, {250, 238}, 5);
  AnswerMap binarised, raw;
  ASSERT_EQ(ReadBlocksOf(BinarizeLocalMean(card, 4), binarised), kResultBlockUnread);
  ASSERT_EQ(binarised.size(), 20u) << "the first attempt stops at the fifth block";
  ASSERT_EQ(ReadBlocksOf(card, raw), kResultOk);

  CardResultRecord result;
  // A leftover question 99 and a set displayFlag must both be gone after the read.
  result.answers[99][1] = 1;
  RecognitionContext context;
  context.displayFlag = true;
  EXPECT_EQ(ReadAnswers680x800(context, card, result), kResultOk);
  // Left over, the first attempt's twenty questions would number the
  // second attempt's from 21 on.
  EXPECT_EQ(result.answers, Expected(marks, 60));
  EXPECT_FALSE(context.displayFlag);
}

TEST(ReadLayoutAnswers, ABinarisedCardThatReadsNeedsOneAttempt) {
  const Marks marks = SomeMarks(60);
  // Paper 240, ink 200, screen 6 deep: the raw card stops at a block, so reading all 60 shows the
  // binarised attempt succeeded on its own.
  const cv::Mat card = ScreenedCard(marks, {240, 200}, 6);
  AnswerMap raw;
  ASSERT_EQ(ReadBlocksOf(card, raw), kResultBlockUnread) << "a second attempt would fail";
  CardResultRecord result;
  RecognitionContext context;
  EXPECT_EQ(ReadAnswers680x800(context, card, result), kResultOk);
  EXPECT_EQ(result.answers, Expected(marks, 60));
}

TEST(ReadLayoutAnswers, BothAttemptsFailing) {
  const Marks marks = SomeMarks(60);
  CardResultRecord result;
  RecognitionContext context;
  // With block 7 broken on the drawn card, the call returns the unread code with the 35 questions
  // of blocks 0..6.
  EXPECT_EQ(ReadAnswers680x800(context, DrawCard(Layout680(), kBlock680, marks, 7), result), kResultBlockUnread);
  EXPECT_EQ(result.answers, Expected(marks, 35)) << "what the second attempt read before it stopped";
  // An empty card fails, and the answers left from the previous call are cleared.
  EXPECT_EQ(ReadAnswers680x800(context, cv::Mat(), result), kResultFailed);
  EXPECT_TRUE(result.answers.empty());
}

TEST(ReadAnswersWithLayout, TheVersion5Layout) {
  const Marks marks = SomeMarks(80);
  CardResultRecord result;
  RecognitionContext context;
  // The 640 x 945 card is read at its own size, with all 80 questions.
  EXPECT_EQ(ReadAnswersWithLayout(context, DrawCard(Layout640(), kBlock640, marks), result, Layout640()), kResultOk);
  EXPECT_EQ(result.answers, Expected(marks, 80));
}

}  // namespace
