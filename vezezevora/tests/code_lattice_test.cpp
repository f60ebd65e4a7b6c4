// The lattice branch of the answer code: reading drawn boxes at given
// lattice points, the vote among unclean readings, and the whole branch on
// a drawn band.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/lattice_code.h"

namespace {

// Nine columns of ten boxes, 24 x 12, at (6 + 30 j, 4 + 20 r) on white, each
// printed as a thin black outline. The lattice that fits them: x offset 18,
// y offset 10, periods 30 and 20, gaps 6 and 12 (cells 24 x 8, area 192).
struct Lattice {
  int32_t xOffset = 18;
  int32_t yOffset = 10;
  float xPeriod = 30;
  float yPeriod = 20;
  float xGap = 6;
  float yGap = 12;
};

cv::Rect Box(int column, int row) { return cv::Rect(6 + 30 * column, 4 + 20 * row, 24, 12); }

cv::Mat Boxes(bool outlines = true) {
  cv::Mat image(200, 276, CV_8UC1, cv::Scalar(255));
  if (!outlines) return image;
  for (int j = 0; j < 9; ++j)
    for (int r = 0; r < 10; ++r) cv::rectangle(image, Box(j, r), cv::Scalar(0), 1);
  return image;
}

// Fills the box of each column's digit; "-" leaves a column blank.
void FillCode(cv::Mat& image, const std::string& code) {
  for (int j = 0; j < static_cast<int>(code.size()); ++j) {
    if (code[j] != '-') image(Box(j, code[j] - '0')).setTo(0);
  }
}

// A dark patch w x h at the top left of a cell's area (6 in from the box's
// left, 2 below its top).
void Patch(cv::Mat& image, int column, int row, int w, int h) {
  const cv::Rect box = Box(column, row);
  image(cv::Rect(box.x + 6, box.y + 2, w, h)).setTo(0);
}

struct ReadingCase {
  const char* name;
  cv::Mat image;
  Lattice lattice;
  int result;
  std::string code;  // the reading, or "untouched" when it fails
};

cv::Mat WithCode(const std::string& code) {
  cv::Mat image = Boxes();
  FillCode(image, code);
  return image;
}

Lattice Shifted(std::pair<int32_t, int32_t> offset, float yPeriod = 20) {
  Lattice l;
  l.xOffset = offset.first;
  l.yOffset = offset.second;
  l.yPeriod = yPeriod;
  return l;
}

std::vector<ReadingCase> ReadingCases() {
  std::vector<ReadingCase> cases;
  cases.push_back({"nine digits", WithCode("314159265"), {}, 0, "314159265"});
  cases.push_back({"blank column", WithCode("31-159265"), {}, 0, "31-159265"});
  {
    cv::Mat image = WithCode("314159265");
    image(Box(3, 7)).setTo(0);
    cases.push_back({"two filled", image, {}, 0, "314+59265"});
  }
  {
    // 12 x 4 = 48 lies between a tenth (19.2) and a third (64) of the cell.
    cv::Mat image = WithCode("314159265");
    Patch(image, 2, 8, 12, 4);
    cases.push_back({"doubtful beside a fill", image, {}, 0, "31?159265"});
  }
  {
    // 12 x 7 = 84 is above a third: filled while the binarization is clean.
    cv::Mat image = WithCode("31-159265");
    Patch(image, 2, 6, 12, 7);
    cases.push_back({"more than a third, clean", image, {}, 0, "316159265"});
  }
  {
    // A 9 x 3 speck in every cell: p75 = 27 is no longer under a twentieth
    // of 192, so a fill needs more than half and 84 is doubtful.
    cv::Mat image = WithCode("31-159265");
    for (int j = 0; j < 9; ++j)
      for (int r = 0; r < 10; ++r) Patch(image, j, r, 9, 3);
    Patch(image, 2, 6, 12, 7);
    cases.push_back({"more than a third, specked", image, {}, 0, "31?159265"});
  }
  {
    // 27 of 90 cells filled: the cell at three quarters is a filled one.
    cv::Mat image = WithCode("000000000");
    FillCode(image, "111111111");
    FillCode(image, "222222222");
    cases.push_back({"too dark", image, {}, -1, "untouched"});
    // 22 filled: three quarters of the cells still empty.
    cv::Mat lighter = WithCode("000000000");
    FillCode(lighter, "111111111");
    FillCode(lighter, "2222-----");
    cases.push_back({"dark but under a quarter", lighter, {}, 0, "+++++++++"});
  }
  // A period of 18 fits eleven rows from 10 to 190.
  cases.push_back({"eleven rows", WithCode("314159265"), Shifted({18, 10}, 18), -1, "untouched"});
  // Starting at the third box row: eight rows, digits read two lower.
  cases.push_back({"eight rows", WithCode("314159265"), Shifted({18, 50}), 0, "1-2-37043"});
  // One period further left: a first cell wholly outside counts nothing.
  cases.push_back({"cells past the left side", WithCode("314159265"), Shifted({-12, 10}), 0, "-314159265"});
  cases.push_back({"no cell in a row", WithCode("314159265"), Shifted({400, 10}), -1, "untouched"});
  cases.push_back({"no row", WithCode("314159265"), Shifted({18, 300}), -1, "untouched"});
  return cases;
}

TEST(ReadLatticeCode, ReadsTheCellsAtTheLatticePoints) {
  for (const ReadingCase& c : ReadingCases()) {
    SCOPED_TRACE(c.name);
    std::string code = "untouched";
    const cv::Mat before = c.image.clone();
    const Lattice& l = c.lattice;
    EXPECT_EQ(ReadLatticeCode(code, c.image, 5, l.xOffset, l.yOffset, l.xPeriod, l.yPeriod, l.xGap, l.yGap), c.result);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(cv::norm(c.image, before, cv::NORM_INF), 0);
  }
}

TEST(ReadLatticeCode, TheConstantDecidesWhatIsInk) {
  // A grey fill 20 below the paper, alone in its threshold window: ink while
  // 235 < (288 x 235 + 337 x 255) / 625 - c, so for c up to 10.
  cv::Mat image = Boxes(false);
  FillCode(image, "31415926-");
  image(Box(8, 4)).setTo(235);
  std::string low, high;
  const Lattice l;
  ASSERT_EQ(ReadLatticeCode(low, image, 3, l.xOffset, l.yOffset, l.xPeriod, l.yPeriod, l.xGap, l.yGap), 0);
  ASSERT_EQ(ReadLatticeCode(high, image, 21, l.xOffset, l.yOffset, l.xPeriod, l.yPeriod, l.xGap, l.yGap), 0);
  EXPECT_EQ(low, "314159264");
  EXPECT_EQ(high, "31415926-");
}

TEST(ReadLatticeCode, UnusableLatticesAndImagesFail) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    cv::Mat image;
    Lattice lattice;
  };
  const cv::Mat boxes = WithCode("314159265");
  const Case cases[] = {
      // trunc(1.5 + 1.5) / 4 = 0: a block of 1.
      {"block below 3", boxes, {18, 10, 1.5f, 1.5f, 0, 0}},
      {"periods adding to 3.9", boxes, {18, 10, 2.9f, 1.0f, 0, 0}},
      {"not a number", boxes, {18, 10, nan, 20, 6, 12}},
      {"infinite gap", boxes, {18, 10, 30, 20, inf, 12}},
      {"negative period", boxes, {18, 10, -30, 40, 6, 12}},
      {"huge offset", boxes, {std::numeric_limits<int32_t>::min(), 10, 30, 20, 6, 12}},
      {"huge period", boxes, {18, 10, 3e9f, 20, 6, 12}},
      {"empty image", cv::Mat(), {}},
      {"colour image", cv::Mat(200, 276, CV_8UC3, cv::Scalar(255, 255, 255)), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string code = "untouched";
    const Lattice& l = c.lattice;
    EXPECT_EQ(ReadLatticeCode(code, c.image, 5, l.xOffset, l.yOffset, l.xPeriod, l.yPeriod, l.xGap, l.yGap), -1);
    EXPECT_EQ(code, "untouched");
  }
  // Gaps wider than the periods leave cells of no area: read, never past
  // the image.
  std::string code;
  EXPECT_EQ(ReadLatticeCode(code, boxes, 5, 18, 10, 30, 20, 40, 30), 0);
  EXPECT_EQ(code, "---------");
}

TEST(LatticeVotes, OnlyReadingsWithBlanksAtTheEndsCount) {
  const std::pair<const char*, bool> readings[] = {
      {"--1234567", true}, {"1234567--", true},  {"-12345678", true},  {"123456789", true},
      {"1234-5678", false}, {"-123-4567", false}, {"?12345678", false}, {"1234+5678", false},
      {"---------", false}, {"12345678", false},  {"1234567890", false}, {"", false},
  };
  for (const auto& [reading, counted] : readings) {
    LatticeVotes votes;
    CountLatticeVote(votes, reading);
    EXPECT_EQ(votes.size(), counted ? 1u : 0u) << reading;
    if (counted) {
      EXPECT_EQ(votes.begin()->second, 1) << reading;
    }
  }
}

TEST(LatticeVotes, MostVotesWinAndTiesGoToTheByteWiseSmaller) {
  struct Case {
    std::vector<std::string> readings;
    std::string winner;
  };
  const Case cases[] = {
      // "-" sorts before the digits.
      {{"-12345678", "--1234567", "-12345678", "--1234567"}, "--1234567"},
      {{"-12345678", "--1234567", "-12345678"}, "-12345678"},
      {{"9--------", "1--------", "5--------"}, "1--------"},
      {{"1234-5678", "?12345678"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    LatticeVotes votes;
    for (const std::string& r : c.readings) CountLatticeVote(votes, r);
    EXPECT_EQ(LatticeVoteWinner(votes), c.winner);
  }
}

// A band with the answer-code frame in its right half and the boxes inside,
// grey outlines and dark fills on light paper, as a scan shows them. Below
// the last box the inside leaves less than a period, as printed cards do,
// so that the lattice has ten rows.
cv::Mat CodeBand(const std::string& code, bool frame = true) {
  cv::Mat band(240, 600, CV_8UC1, cv::Scalar(235));
  if (frame) {
    cv::rectangle(band, cv::Rect(295, 5, 300, 220), cv::Scalar(40), cv::FILLED);
    band(cv::Rect(298, 8, 294, 214)).setTo(235);
  }
  for (int j = 0; j < 9; ++j)
    for (int r = 0; r < 10; ++r) {
      const cv::Rect box(320 + 30 * j, 20 + 20 * r, 24, 12);
      cv::rectangle(band, box, cv::Scalar(60), 1);
      if (j < static_cast<int>(code.size()) && code[j] - '0' == r) band(box).setTo(20);
    }
  return band;
}

TEST(ReadAnswerCodeByLattice, ReadsDrawnBands) {
  struct Case {
    const char* name;
    cv::Mat band;
    int result;
    std::string code;
  };
  cv::Mat noBoxes(240, 600, CV_8UC1, cv::Scalar(235));
  cv::rectangle(noBoxes, cv::Rect(295, 5, 300, 220), cv::Scalar(40), 3);
  const Case cases[] = {
      {"clean code", CodeBand("271828182"), 0, "271828182"},
      // Never clean, counted under every constant: left in the code.
      {"seven digits", CodeBand("--1828182"), -1, "--1828182"},
      // Nine blanks are not counted.
      {"blank code", CodeBand("---------"), -1, "kept"},
      {"a blank inside", CodeBand("2718-8182"), -1, "kept"},
      {"no frame", CodeBand("271828182", false), -1, "kept"},
      // A frame with nothing inside: no marks to space.
      {"empty frame", noBoxes, -1, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string code = "kept";
    EXPECT_EQ(ReadAnswerCodeByLattice(c.band, code), c.result);
    EXPECT_EQ(code, c.code);
  }
}

TEST(LatticeSpacing, ProfilesOfTheDrawnBoxes) {
  cv::Mat binary;
  cv::threshold(Boxes(), binary, 128, 255, cv::THRESH_BINARY_INV);
  int32_t offset = 0;
  float period = 0, gap = 0;
  // Columns closed first: runs of 24 at 6 + 30 j.
  ASSERT_EQ(ColumnMarkSpacing(binary, offset, period, gap), 0);
  EXPECT_EQ(offset, 18);
  EXPECT_FLOAT_EQ(period, 30);
  EXPECT_FLOAT_EQ(gap, 6);
  // Rows eroded: runs of 12 at 4 + 20 r become 8 at 6 + 20 r.
  ASSERT_EQ(RowMarkSpacing(binary, offset, period, gap), 0);
  EXPECT_EQ(offset, 10);
  EXPECT_FLOAT_EQ(period, 20);
  EXPECT_FLOAT_EQ(gap, 12);
  offset = -1;
  EXPECT_EQ(ColumnMarkSpacing(cv::Mat::zeros(50, 50, CV_8UC1), offset, period, gap), -1);
  EXPECT_EQ(RowMarkSpacing(cv::Mat(), offset, period, gap), -1);
  EXPECT_EQ(offset, -1);
}

}  // namespace
