// The first two option-box readers on drawn answer parts: the printed grids
// of the two families with controlled numbers of block rows, displaced and
// missing blocks, a seven-of-five block with and without its key column,
// and images no reader can use.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/toolkit/testing/artifacts.h"

#include "vezezevora/boxes/reader_a.h"
#include "vezezevora/boxes/reader_b.h"

namespace {

using AnswerMap = std::map<int, std::map<int, int>>;

constexpr int kPaper = 246;
constexpr int kInk = 28;
constexpr int kPencil = 60;

// A printed family in pixels of the answer part (the straightened card's
// pixels): boxes, strip and block spacing, and where the first key box
// stands below the answer frame's inside.
struct Family {
  cv::Size box;
  int pitchX;
  int blockPitchX;
  int firstKeyCentreX;
  int firstRowY;
  int firstRowGap;
  int rowPitch;
  int blockPitchY;
  int blocksPerRow;
  int bottomRoom;  // inside the frame below the last block row's top
};

// As the two families are printed on the 680 x 800 card.
const Family kFamilyA{{18, 10}, 28, 165, 45, 19, 18, 21, 104, 4, 8};
const Family kFamilyB{{22, 10}, 40, 214, 47, 29, 16, 21, 109, 3, 29};

constexpr int kInsideTop = 5;  // the frame's inside, 2-pixel frame at (8, 3)
constexpr int kInsideLeft = 10;
constexpr int kInsideWidth = 660;

struct BlockChange {
  int row, column;
  int dx = 0, dy = 0;
  bool missing = false;
};

enum class SevenOfFive { kNone, kPrinted, kWithoutKeyColumn };

struct DrawnCard {
  const Family* family;
  int blockRows;
  int blocksInLastRow;  // 0: a full row
  SevenOfFive sevenOfFive = SevenOfFive::kNone;
  std::vector<BlockChange> changes = {};
  int gridDy = 0;  // the whole grid printed this much lower
};

cv::Rect Centred(cv::Point centre, cv::Size size) {
  return cv::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

// "[ ]": side strokes and top and bottom strokes that stop a quarter of the
// box short of each other, so an unfilled box is no closed blob.
void DrawOptionBox(cv::Mat& page, const cv::Rect& r, bool marked) {
  const int serif = r.width / 4;
  for (const cv::Rect& stroke : {cv::Rect(r.x, r.y, 2, r.height), cv::Rect(r.br().x - 2, r.y, 2, r.height),
                                 cv::Rect(r.x, r.y, serif, 2), cv::Rect(r.br().x - serif, r.y, serif, 2),
                                 cv::Rect(r.x, r.br().y - 2, serif, 2), cv::Rect(r.br().x - serif, r.br().y - 2, serif, 2)})
    page(stroke).setTo(kInk);
  if (marked) page(r).setTo(kPencil);
}

// Question q (from 1) has option q % 5 marked (none for 0), and option 4 as
// well when q % 7 is 3; blank r of a seven-of-five block has option
// (3 r) % 7 + 1.
bool QuestionMarks(int q, int option) { return q % 5 == option || (q % 7 == 3 && option == 4); }
bool BlankMarks(int blank, int option) { return (3 * blank) % 7 + 1 == option; }

struct Drawn {
  cv::Mat page;
  AnswerMap answers;      // what a reader of this grid should store
  AnswerMap sevenOfFive;  // the same for the block, when its key column is printed
};

void DrawBlock(const Family& f, cv::Point firstKeyCentre, int& question, Drawn& d) {
  for (int s = 0; s < 5; ++s) {
    ++question;
    const cv::Rect key = Centred(firstKeyCentre + cv::Point(s * f.pitchX, 0), f.box);
    d.page(key).setTo(kInk);
    for (int k = 0; k < 4; ++k) {
      const bool marked = QuestionMarks(question, k + 1);
      DrawOptionBox(d.page, key + cv::Point(0, f.firstRowGap + f.rowPitch * k), marked);
      d.answers[question][k + 1] = marked ? 1 : 0;
    }
  }
}

// The framed block beside the last row's blocks: its key column one box
// width in from the frame and 12 below its top, blanks 18 apart, columns one
// strip pitch apart.
void DrawSevenOfFive(const Family& f, cv::Point firstKeyCentre, bool withKeyColumn, Drawn& d) {
  const cv::Point frameTl(firstKeyCentre.x - f.box.width, firstKeyCentre.y - 12);
  const cv::Point frameBr(firstKeyCentre.x + 7 * f.pitchX + f.box.width, firstKeyCentre.y + 4 * 18 + 13);
  cv::rectangle(d.page, frameTl, frameBr, cv::Scalar(kInk), 2);
  for (int blank = 1; blank <= 5; ++blank) {
    const cv::Rect key = Centred(firstKeyCentre + cv::Point(0, 18 * (blank - 1)), f.box);
    if (withKeyColumn) d.page(key).setTo(kInk);
    for (int option = 1; option <= 7; ++option) {
      const bool marked = BlankMarks(blank, option);
      DrawOptionBox(d.page, key + cv::Point(option * f.pitchX, 0), marked);
      if (withKeyColumn) d.sevenOfFive[blank][option] = marked ? 1 : 0;
    }
  }
}

const BlockChange* FindChange(const DrawnCard& c, int row, int column) {
  for (const BlockChange& change : c.changes)
    if (change.row == row && change.column == column) return &change;
  return nullptr;
}

// The answer part as the card readings cut it: the answer frame reaching
// to its left, right and bottom edges, the grid inside it.
Drawn Draw(const DrawnCard& c) {
  const Family& f = *c.family;
  const int insideHeight = (c.blockRows - 1) * f.blockPitchY + f.firstRowY + f.firstRowGap + 3 * f.rowPitch +
                           f.bottomRoom + c.gridDy;
  Drawn d;
  d.page = cv::Mat(kInsideTop + insideHeight + 5, 680, CV_8UC1, cv::Scalar(kPaper));
  cv::rectangle(d.page, cv::Rect(kInsideLeft - 2, kInsideTop - 2, kInsideWidth + 4, insideHeight + 4), cv::Scalar(kInk),
                2);
  int question = 0;
  for (int row = 0; row < c.blockRows; ++row) {
    const bool last = row == c.blockRows - 1;
    const int blocks = last && c.blocksInLastRow > 0 ? c.blocksInLastRow : f.blocksPerRow;
    const int keyY = kInsideTop + f.firstRowY + row * f.blockPitchY + c.gridDy;
    for (int column = 0; column < blocks; ++column) {
      const BlockChange* change = FindChange(c, row, column);
      if (change && change->missing) continue;
      const cv::Point shift = change ? cv::Point(change->dx, change->dy) : cv::Point();
      DrawBlock(f, cv::Point(f.firstKeyCentreX + column * f.blockPitchX, keyY) + shift, question, d);
    }
    if (last && c.sevenOfFive != SevenOfFive::kNone)
      DrawSevenOfFive(f, cv::Point(f.firstKeyCentreX + blocks * f.blockPitchX, keyY),
                      c.sevenOfFive == SevenOfFive::kPrinted, d);
  }
  return d;
}

// Entries a reader must leave alone.
const AnswerMap kUntouched = {{500, {{1, 1}, {2, 0}, {3, 1}, {4, 0}}}};

AnswerMap WithUntouched(AnswerMap map) {
  map.insert(kUntouched.begin(), kUntouched.end());
  return map;
}

enum class Reader { kA, kB };

struct ReaderCase {
  const char* name;
  Reader reader;
  DrawnCard card;
  int result;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// "A reads four rows" -> "AReadsFourRows".
std::string CaseName(const char* text) {
  std::string name;
  bool upper = true;
  for (const char* p = text; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

const ReaderCase kReaderCases[] = {
    {"A reads five rows and the seven of five block", Reader::kA, {&kFamilyA, 5, 2, SevenOfFive::kPrinted}, 0},
    {"A reads five full rows without a block", Reader::kA, {&kFamilyA, 5, 0}, 0},
    {"A refuses four rows", Reader::kA, {&kFamilyA, 4, 0}, -1},
    {"A refuses six rows", Reader::kA, {&kFamilyA, 6, 0}, -1},
    // The frame is found but no key column is tracked in it: the grid is
    // read and the seven-of-five map left alone.
    {"A reads without a block whose key column is missing", Reader::kA,
     {&kFamilyA, 5, 2, SevenOfFive::kWithoutKeyColumn}, 0},
    // 12 pixels low (13 below where the drift of the grid puts it) the
    // chain's window holds too little of the boxes; the retry a third of a
    // box lower finds them.
    {"A retries a block printed low", Reader::kA, {&kFamilyA, 5, 0, SevenOfFive::kNone, {{2, 3, 0, 12}}}, 0},
    {"A retries a block printed high", Reader::kA, {&kFamilyA, 5, 0, SevenOfFive::kNone, {{3, 3, 0, -9}}}, 0},
    {"B reads four rows", Reader::kB, {&kFamilyB, 4, 0}, 0},
    {"B reads two rows", Reader::kB, {&kFamilyB, 2, 0}, 0},
    {"A refuses the four rows B reads", Reader::kA, {&kFamilyB, 4, 0}, -1},
    {"B refuses a missing block", Reader::kB, {&kFamilyB, 4, 0, SevenOfFive::kNone, {{2, 1, 0, 0, true}}}, -1},
    {"B refuses a block printed low", Reader::kB, {&kFamilyB, 4, 0, SevenOfFive::kNone, {{1, 2, 0, 14}}}, -1},
    // Within the chain's window the drift is followed without a retry.
    {"B follows a block printed a little low", Reader::kB, {&kFamilyB, 4, 0, SevenOfFive::kNone, {{1, 2, 0, 6}}}, 0},
    {"B finds a first block an option row low", Reader::kB, {&kFamilyB, 3, 0, SevenOfFive::kNone, {}, 21}, 0},
};

class DrawnAnswerPart : public testing::TestWithParam<ReaderCase> {};

TEST_P(DrawnAnswerPart, ReadOrRefused) {
  const ReaderCase& c = GetParam();
  const Drawn d = Draw(c.card);
  const cv::Mat before = d.page.clone();
  AnswerMap answers = kUntouched, sevenOfFive = kUntouched;
  const int result =
      c.reader == Reader::kA ? ReadOptionBoxesA(d.page, sevenOfFive, answers) : ReadOptionBoxesB(d.page, answers);
  EXPECT_EQ(result, c.result);
  if (HasFailure()) {
    const std::string path = toolkit::testing::ArtifactPath("readers_ab-" + CaseName(c.name) + ".png");
    cv::imwrite(path, d.page);
    std::cerr << "kept " << path << "\n";
    return;
  }
  EXPECT_EQ(cv::countNonZero(d.page != before), 0) << "the image was changed";
  if (c.result != 0) {
    EXPECT_EQ(answers, kUntouched);
    EXPECT_EQ(sevenOfFive, kUntouched);
    return;
  }
  // The grid's questions only; the block's blanks go to their own map.
  EXPECT_EQ(answers, WithUntouched(d.answers));
  EXPECT_EQ(sevenOfFive, WithUntouched(d.sevenOfFive));
}

INSTANTIATE_TEST_SUITE_P(Grids, DrawnAnswerPart, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return CaseName(info.param.name); });

// The fixture itself: the drawn grids hold the questions the cases count
// on, marked and unmarked, single and double.
TEST(DrawnAnswerPart, FixtureHoldsTheExpectedGrid) {
  const Drawn a = Draw({&kFamilyA, 5, 2, SevenOfFive::kPrinted});
  EXPECT_EQ(a.answers.size(), 90u);
  EXPECT_EQ(a.sevenOfFive.size(), 5u);
  EXPECT_EQ(a.answers.at(5), (std::map<int, int>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(a.answers.at(17), (std::map<int, int>{{1, 0}, {2, 1}, {3, 0}, {4, 1}}));
  EXPECT_EQ(Draw({&kFamilyB, 4, 0}).answers.size(), 60u);
}

// Images no reader can use: each reader returns -1 and stores nothing.
struct UnusableCase {
  const char* name;
  cv::Mat image;
};

// The drawn part of family A (both readers' failures start before any
// walk) squeezed into 49 grey levels: 100 .. 149.
cv::Mat Washed() {
  cv::Mat page = Draw({&kFamilyA, 5, 2, SevenOfFive::kPrinted}).page;
  cv::Mat washed;
  page.convertTo(washed, CV_8U, 49.0 / (kPaper - kInk), 100 - kInk * 49.0 / (kPaper - kInk));
  return washed;
}

std::vector<UnusableCase> UnusableCases() {
  cv::Mat colour;
  cv::cvtColor(Draw({&kFamilyB, 4, 0}).page, colour, cv::COLOR_GRAY2BGR);
  cv::Mat noFrame(400, 680, CV_8UC1, cv::Scalar(kPaper));
  cv::rectangle(noFrame, cv::Rect(100, 100, 40, 40), cv::Scalar(kInk), cv::FILLED);
  return {{"grey range 49", Washed()},
          {"empty", cv::Mat()},
          {"one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0))},
          {"three by two with range", (cv::Mat_<uchar>(2, 3) << 0, 255, 0, 255, 0, 255)},
          {"colour", colour},
          {"no answer frame", noFrame}};
}

TEST(UnusableImage, BothReadersFail) {
  for (const UnusableCase& c : UnusableCases()) {
    SCOPED_TRACE(c.name);
    AnswerMap answers = kUntouched, sevenOfFive = kUntouched;
    EXPECT_EQ(ReadOptionBoxesA(c.image, sevenOfFive, answers), -1);
    EXPECT_EQ(ReadOptionBoxesB(c.image, answers), -1);
    EXPECT_EQ(answers, kUntouched);
    EXPECT_EQ(sevenOfFive, kUntouched);
  }
}

// The same grid one grey level wider is read: the washed-out case above
// fails for its range alone.
TEST(UnusableImage, FiftyGreyLevelsAreRead) {
  cv::Mat page = Draw({&kFamilyA, 5, 2, SevenOfFive::kPrinted}).page, faint;
  page.convertTo(faint, CV_8U, 50.0 / (kPaper - kInk), 100 - kInk * 50.0 / (kPaper - kInk));
  double low = 0, high = 0;
  cv::minMaxIdx(faint, &low, &high);
  ASSERT_EQ(high - low, 50);
  AnswerMap answers, sevenOfFive;
  EXPECT_EQ(ReadOptionBoxesA(faint, sevenOfFive, answers), 0);
  EXPECT_EQ(answers.size(), 90u);
}

TEST(GridConstants, TheTwoFamilies) {
  int v[6] = {};
  EXPECT_EQ(GetGridConstantsA(v[0], v[1], v[2], v[3], v[4], v[5]), 0);
  EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{18, 21, 19, 12, 5, 23}));
  EXPECT_EQ(GetGridConstantsB(v[0], v[1], v[2], v[3], v[4], v[5]), 0);
  EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{16, 21, 29, 15, 5, 30}));
}

}  // namespace
