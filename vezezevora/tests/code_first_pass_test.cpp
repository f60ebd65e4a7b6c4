// The answer code's grid reader in parts: which boxes count as filled, the
// offsets chosen from the card's contrast, how certain and doubtful rows are
// settled and promoted, how a built code is judged, and how the grid reader
// and the lattice reader combine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/digit_masks.h"
#include "vezezevora/code/first_pass.h"

namespace {

TEST(TrimDashes, KeepsTheTextBetweenTheOuterNonDashes) {
  const struct {
    const char* text;
    const char* trimmed;
  } kCases[] = {
      {"", ""},
      {"---------", ""},
      {"-", ""},
      {"123456789", "123456789"},
      {"12345----", "12345"},
      {"--3456789", "3456789"},
      {"-12-45---", "12-45"},
      {"7", "7"},
      {"--7--", "7"},
  };
  for (const auto& c : kCases) EXPECT_EQ(TrimDashes(c.text), c.trimmed) << '"' << c.text << '"';
}

TEST(ThresholdOffsets, FollowTheCardLevelAtEveryEdge) {
  using Offsets = std::array<int, 3>;
  const struct {
    uint32_t level;
    Offsets offsets;
  } kCases[] = {
      {0, {10, 15, 20}},         {1, {10, 14, 18}},         {32, {10, 14, 18}},
      {33, {10, 15, 20}},        {39, {10, 15, 20}},        {40, {10, 18, 25}},
      {49, {10, 18, 25}},        {50, {10, 20, 30}},        {59, {10, 20, 30}},
      {60, {10, 22, 35}},        {69, {10, 22, 35}},        {70, {10, 25, 40}},
      {79, {10, 25, 40}},        {80, {10, 27, 45}},        {89, {10, 27, 45}},
      {90, {10, 30, 50}},        {99, {10, 30, 50}},        {100, {10, 35, 60}},
      {119, {10, 35, 60}},       {120, {10, 40, 70}},       {4000000000u, {10, 40, 70}},
  };
  for (const auto& c : kCases) EXPECT_EQ(ThresholdOffsets(c.level), c.offsets) << "level " << c.level;
}

// Ten rows per column, contrast 0 except where given as (column, row, contrast).
BlockMeasures Measures(size_t columns, const std::vector<std::array<int, 3>>& contrasts) {
  BlockMeasures measures(columns, std::vector<BoxMeasure>(10));
  for (const auto& [column, row, contrast] : contrasts) measures[column][row] = {200, contrast};
  return measures;
}

constexpr StripWord Bit(int row) { return StripWord{1} << row; }

TEST(CardContrastLevel, RoundsTheMeanOfTheMarkedMeasuredBoxes) {
  const BlockMeasures measures = Measures(3, {{0, 0, 10}, {0, 1, 11}, {0, 3, 90}, {1, 4, 12}, {2, 5, 7}});
  const struct {
    const char* name;
    WordList masks;
    uint32_t level;
  } kCases[] = {
      {"none marked", {0, 0, 0}, 0},
      {"only unmeasured boxes marked", {Bit(2), Bit(0), 0}, 0},
      {"10 and 11 round up to 11", {Bit(0) | Bit(1) | Bit(2), 0, 0}, 11},
      {"10, 11 and 12 give 11", {Bit(0) | Bit(1), Bit(4), 0}, 11},
      {"10, 11, 12 and 7 give 10", {Bit(0) | Bit(1), Bit(4), Bit(5)}, 10},
      {"masks shorter than the grid", {Bit(3)}, 90},
  };
  for (const auto& c : kCases) EXPECT_EQ(CardContrastLevel(measures, c.masks), c.level) << c.name;
}

TEST(CardContrastLevel, DividesUnsigned) {
  // A negative contrast wraps the unsigned sum: the level lands in the top
  // row of the offset table, not near 0.
  const BlockMeasures measures = Measures(1, {{0, 0, -30}, {0, 1, 10}});
  EXPECT_GE(CardContrastLevel(measures, {Bit(0) | Bit(1)}), 120u);
}

TEST(CombineLevels, CertainAtAllLevelsDoubtfulAtSome) {
  const std::array<WordList, 3> levels = {WordList{Bit(1) | Bit(2), Bit(5), 0, Bit(3)},
                                          WordList{Bit(2), Bit(5) | Bit(6), 0, Bit(3)}, WordList{Bit(2), Bit(5), 0}};
  const DigitMasks masks = CombineLevels(levels);
  EXPECT_EQ(masks.certain, (WordList{Bit(2), Bit(5), 0, 0}));
  EXPECT_EQ(masks.doubtful, (WordList{Bit(1), Bit(6), 0, Bit(3)}));
}

TEST(ResolveSeveralRows, KeepsOneRowByContrast) {
  const struct {
    const char* name;
    StripWord certain, doubtful;
    std::vector<std::array<int, 3>> contrasts;
    StripWord resolvedCertain, resolvedDoubtful;
  } kCases[] = {
      {"two certain rows: the larger contrast", Bit(2) | Bit(5), Bit(7), {{0, 2, 40}, {0, 5, 60}, {0, 7, 90}}, Bit(5), 0},
      {"two certain rows of equal contrast: the first", Bit(2) | Bit(5), 0, {{0, 2, 50}, {0, 5, 50}}, Bit(2), 0},
      {"certain rows unmeasured: all stay", Bit(2) | Bit(5), Bit(1), {{0, 1, 80}}, Bit(2) | Bit(5), 0},
      {"one certain row", Bit(4), 0, {{0, 4, 30}}, Bit(4), 0},
      {"doubtful rows: the larger contrast", 0, Bit(3) | Bit(6), {{0, 3, 30}, {0, 6, 45}}, 0, Bit(6)},
      {"doubtful rows unmeasured: none stays", 0, Bit(3) | Bit(6), {{0, 2, 70}}, 0, 0},
      {"one unmeasured doubtful row", 0, Bit(9), {}, 0, 0},
      {"an empty column", 0, 0, {{0, 0, 99}}, 0, 0},
  };
  for (const auto& c : kCases) {
    DigitMasks masks{{c.certain}, {c.doubtful}};
    ResolveSeveralRows(Measures(1, c.contrasts), masks);
    EXPECT_EQ(masks.certain[0], c.resolvedCertain) << c.name;
    EXPECT_EQ(masks.doubtful[0], c.resolvedDoubtful) << c.name;
  }
}

TEST(ResolveSeveralRows, MissingMeasurementsCountAsZero) {
  DigitMasks masks{{Bit(1) | Bit(3), 0}, {0, Bit(2)}};
  ResolveSeveralRows(BlockMeasures{}, masks);
  EXPECT_EQ(masks.certain, (WordList{Bit(1) | Bit(3), 0}));
  EXPECT_EQ(masks.doubtful, (WordList{0, 0}));
}

TEST(PromotionLevel, FollowsTheMeanAcceptedContrastAtEveryEdge) {
  const struct {
    std::vector<int> accepted;
    int level;
  } kCases[] = {
      {{}, 20},   {{110}, 65}, {{109}, 55}, {{90}, 55}, {{89}, 44},  {{70}, 44},        {{69}, 33},
      {{50}, 33}, {{49}, 25},  {{40}, 25},  {{39}, 20}, {{30}, 20},  {{29}, 18},        {{25}, 18},
      {{24}, 16}, {{0}, 16},   {{109, 110}, 65},        {{108, 109}, 55}, {{100, 30, 30}, 33},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PromotionLevel(c.accepted), c.level) << testing::PrintToString(c.accepted);
  }
}

TEST(FinalPromotionLevel, FollowsTheSmallestAcceptedContrastAtEveryEdge) {
  const int kCases[][2] = {{3, 1},   {16, 14}, {17, 14}, {19, 16}, {20, 17}, {24, 17}, {25, 19}, {32, 19}, {33, 23},
                           {42, 23}, {43, 23}, {52, 32}, {53, 28}, {62, 37}, {63, 33}, {72, 42}, {73, 38}, {200, 165}};
  for (const auto& c : kCases) EXPECT_EQ(FinalPromotionLevel(c[0]), c[1]) << "smallest " << c[0];
}

TEST(RefineDoubtful, PromotesRoundByRoundThenLoneBoxesAtTheFinalLevel) {
  // Certain contrasts 100 and 100 set the first level 55. Column 2 (60)
  // passes it; the mean (260 + 1) / 3 = 87 lowers the level to 44 for the
  // next round, where column 3 (50) passes. The smallest accepted, 50,
  // sets the final level 30: column 4 (30) passes, column 5 (29) does not,
  // and column 6 has two doubtful rows. Column 7's rows both pass in the
  // first round: the upper one is promoted and the other dropped.
  const BlockMeasures measures = Measures(8, {{0, 1, 100},
                                              {1, 2, 100},
                                              {2, 3, 60},
                                              {3, 4, 50},
                                              {4, 5, 30},
                                              {5, 6, 29},
                                              {6, 1, 40},
                                              {6, 7, 40},
                                              {7, 2, 70},
                                              {7, 8, 90}});
  DigitMasks masks{{Bit(1), Bit(2), 0, 0, 0, 0, 0, 0},
                   {0, 0, Bit(3), Bit(4), Bit(5), Bit(6), Bit(1) | Bit(7), Bit(2) | Bit(8)}};
  RefineDoubtful(measures, masks);
  EXPECT_EQ(masks.certain, (WordList{Bit(1), Bit(2), Bit(3), Bit(4), Bit(5), 0, 0, Bit(2)}));
  EXPECT_EQ(masks.doubtful, (WordList{0, 0, 0, 0, 0, Bit(6), Bit(1) | Bit(7), 0}));
}

TEST(RefineDoubtful, WithoutCertainBoxesStartsAtTwenty) {
  // No accepted contrast: level 20, which the 20 reaches and the 19 does
  // not; the accepted 20 lowers the level to 16 for the next round, where
  // the 19 passes. The smallest accepted, 19, sets the final level 16,
  // which the 15 misses.
  const BlockMeasures measures = Measures(3, {{0, 0, 20}, {1, 1, 19}, {2, 2, 15}});
  DigitMasks masks{{0, 0, 0}, {Bit(0), Bit(1), Bit(2)}};
  RefineDoubtful(measures, masks);
  EXPECT_EQ(masks.certain, (WordList{Bit(0), Bit(1), 0}));
  EXPECT_EQ(masks.doubtful, (WordList{0, 0, Bit(2)}));
}

BoxGrid NineByTen() { return BoxGrid(9, BoxStrip(10, cv::Rect(0, 0, 10, 10))); }

TEST(PrintedDigitContrast, MedianOfTheRowsOtherMeasuredBoxes) {
  const BlockMeasures measures = Measures(5, {{0, 8, 50}, {2, 8, 20}, {3, 8, 22}, {4, 8, 21}, {1, 3, 40}});
  EXPECT_EQ(PrintedDigitContrast(measures, 8, 0), 21);  // 20, 21, 22; its own 50 and column 1's 0 left out
  EXPECT_EQ(PrintedDigitContrast(measures, 8, 2), 22);  // 21, 22, 50
  EXPECT_EQ(PrintedDigitContrast(measures, 3, 1), 0);   // no other box of row 3 measured
  EXPECT_EQ(PrintedDigitContrast(measures, 3, 0), 40);
  EXPECT_EQ(PrintedDigitContrast(BlockMeasures{}, 3, 0), 0);
}

TEST(RefineDoubtful, WithoutCertainBoxesAMarkMustClearItsRowsPrintedDigit) {
  // Nine columns whose row 8 (the digit with most ink) measures 20 without
  // a mark; column 0's row 8 is doubtful at the contrast given.
  const struct {
    const char* what;
    int contrast;
    bool certainElsewhere;  // column 1 holds a certain box of contrast 30
    bool promoted;
  } kCases[] = {
      {"a printed digit a little darker", 22, false, false},
      {"just short of the digit's 20 and 8", 27, false, false},
      {"the digit's 20 and 8", 28, false, true},
      {"a certain box elsewhere sets the level alone", 22, true, true},
      {"below its levels, 20 and 19 at the end", 18, true, false},
  };
  for (const auto& c : kCases) {
    std::vector<std::array<int, 3>> contrasts = {{0, 8, c.contrast}};
    for (int k = 1; k < 9; ++k) contrasts.push_back({k, 8, 20});
    if (c.certainElsewhere) contrasts.push_back({1, 3, 30});
    DigitMasks masks{WordList(9, 0), WordList(9, 0)};
    masks.doubtful[0] = Bit(8);
    if (c.certainElsewhere) masks.certain[1] = Bit(3);
    RefineDoubtful(Measures(9, contrasts), masks);
    EXPECT_EQ(masks.certain[0], c.promoted ? Bit(8) : 0) << c.what;
    EXPECT_EQ(masks.doubtful[0], c.promoted ? 0 : Bit(8)) << c.what;
  }
}

TEST(RefineDoubtful, ABlankGridUnderBlurStaysBlank) {
  // The contrasts of a blank version-1 grid scanned at 150 dpi under blur
  // and uneven light: every box of an 8 near 22, the 0s of two columns 24,
  // one lone doubtful row per column. Against the first level alone every
  // one of them passed: "880868888", read as a student number.
  const int row0[9] = {24, 0, 24, 0, 0, 0, 0, 0, 0};
  const int row8[9] = {23, 23, 22, 22, 21, 23, 23, 22, 22};
  const StripWord lone[9] = {Bit(8), Bit(8), Bit(0), Bit(8), Bit(6), Bit(8), Bit(8), Bit(8), Bit(8)};
  std::vector<std::array<int, 3>> contrasts;
  for (int k = 0; k < 9; ++k) {
    contrasts.push_back({k, 0, row0[k]});
    contrasts.push_back({k, 2, 20});
    contrasts.push_back({k, 3, 20});
    contrasts.push_back({k, 5, 22});
    contrasts.push_back({k, 6, 21});
    contrasts.push_back({k, 8, row8[k]});
  }
  DigitMasks masks{WordList(9, 0), WordList(lone, lone + 9)};
  RefineDoubtful(Measures(9, contrasts), masks);
  EXPECT_EQ(masks.certain, WordList(9, 0));
  std::string code = BuildCode(NineByTen(), masks.certain);
  EXPECT_EQ(DecideCode(code, NineByTen(), masks.doubtful), 0);
  EXPECT_EQ(code, "");
}

TEST(RefineDoubtful, NothingHappensWithoutDoubtfulRowsOrAcceptedContrasts) {
  DigitMasks clear{{Bit(1), 0}, {0, 0}};
  RefineDoubtful(Measures(2, {{0, 1, 5}}), clear);
  EXPECT_EQ(clear.certain, (WordList{Bit(1), 0}));
  // Doubtful rows too weak for 20 and nothing accepted: no final level.
  DigitMasks weak{{0, 0}, {Bit(4), 0}};
  RefineDoubtful(Measures(2, {{0, 4, 19}}), weak);
  EXPECT_EQ(weak.certain, (WordList{0, 0}));
  EXPECT_EQ(weak.doubtful, (WordList{Bit(4), 0}));
}

TEST(BuildCode, TakesTheLowestCertainRowOfEachColumn) {
  BoxGrid grid = NineByTen();
  grid[8].resize(3);  // rows past the grid column do not count
  const WordList certain = {Bit(0), Bit(9), Bit(3) | Bit(7), 0, Bit(5), Bit(12), 0, Bit(1), Bit(4)};
  EXPECT_EQ(BuildCode(grid, certain), "093-5--1-");
  EXPECT_EQ(BuildCode(grid, {Bit(2)}), "2--------");
}

TEST(DecideCode, JudgesBlanksByWhereTheyStand) {
  WordList none(9, 0);
  WordList leading = none;
  leading[0] = Bit(7) | Bit(8);
  WordList second = none;
  second[1] = Bit(2);
  WordList first = none;
  first[0] = Bit(1);
  const struct {
    const char* name;
    const char* built;
    WordList doubtful;
    int result;
    const char* code;
  } kCases[] = {
      {"blank code: success with an empty code", "---------", none, 0, ""},
      {"five digits and four blank columns", "40213----", none, 0, "40213----"},
      {"full code", "987654321", none, 0, "987654321"},
      {"a blank between read columns", "12-456789", none, -1, "12-456789"},
      {"a leading blank filled from its doubtful row", "-23456789", leading, 0, "723456789"},
      {"a leading blank with trailing blanks", "-2345----", leading, 0, "72345----"},
      {"a leading blank without a doubtful row", "-23456789", none, -1, "-23456789"},
      {"the first of two leading blanks filled", "--3456789", first, -1, "1-3456789"},
      {"the second of two leading blanks filled", "--3456789", second, -1, "-23456789"},
      {"a blank between read ones is not filled", "-2-456789", second, -1, "-2-456789"},
  };
  for (const auto& c : kCases) {
    std::string code = c.built;
    EXPECT_EQ(DecideCode(code, NineByTen(), c.doubtful), c.result) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

// Boxes 20 x 14 at (x0 + 40 k, 10 + 30 r), three columns of ten.
BoxGrid DrawnGrid(int x0) {
  BoxGrid grid(3);
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 10; ++r) grid[k].push_back(cv::Rect(x0 + 40 * k, 10 + 30 * r, 20, 14));
  return grid;
}

// Inks a blob of size centred on a box (clipped to the image).
void Ink(cv::Mat& binary, const cv::Rect& box, cv::Size size) {
  const cv::Rect blob(box.x + (box.width - size.width) / 2, box.y + (box.height - size.height) / 2, size.width,
                      size.height);
  binary(blob & cv::Rect(0, 0, binary.cols, binary.rows)).setTo(255);
}

TEST(DecideFilledDigits, JudgesBlobsAgainstTheTypicalFilledBox) {
  // Five full boxes (contour area 19 x 13 = 247) and the printed 20 x 14
  // give the references A0 247, W0 20, H0 14: filled from area 148, or from
  // area 83 with width 14 and height 8.
  const BoxGrid grid = DrawnGrid(10);
  cv::Mat binary = cv::Mat::zeros(310, 130, CV_8UC1);
  const struct {
    int column, row;
    cv::Size blob;
  } kBlobs[] = {
      {0, 0, {20, 14}}, {0, 3, {20, 14}}, {1, 5, {20, 14}}, {2, 9, {20, 14}},
      {1, 1, {16, 11}},  // area 150: filled by area
      {1, 2, {16, 10}},  // area 135, 16 wide, 10 high: filled by shape
      {1, 4, {10, 10}},  // area 81: too small either way
      {2, 0, {13, 12}},  // area 132 but 13 wide: not filled
      {2, 6, {16, 8}},   // area 105, 8 high: filled by shape
      {2, 7, {16, 7}},   // area 90 but 7 high: not filled
  };
  for (const auto& b : kBlobs) Ink(binary, grid[b.column][b.row], b.blob);
  WordList masks = {77};  // appended to
  EXPECT_EQ(DecideFilledDigits(binary, grid, masks), 0);
  EXPECT_EQ(masks, (WordList{77, Bit(0) | Bit(3), Bit(1) | Bit(2) | Bit(5), Bit(6) | Bit(9)}));
}

TEST(DecideFilledDigits, ClipsWindowsThatReachPastTheImage) {
  // The first column starts 6 pixels left of the image, the last ends 2
  // pixels past it, one box lies wholly outside: their fills are judged on
  // what the image holds.
  BoxGrid grid = DrawnGrid(-6);
  grid[1][7] = cv::Rect(-100, 220, 20, 14);
  cv::Mat binary = cv::Mat::zeros(310, 92, CV_8UC1);
  Ink(binary, grid[0][2], {20, 14});
  Ink(binary, grid[2][4], {20, 14});
  Ink(binary, grid[1][8], {6, 6});
  WordList masks;
  EXPECT_EQ(DecideFilledDigits(binary, grid, masks), 0);
  EXPECT_EQ(masks, (WordList{Bit(2), 0, Bit(4)}));
}

TEST(DecideFilledDigits, BlankAndEmptyInputsGiveEmptyMasks) {
  WordList masks;
  EXPECT_EQ(DecideFilledDigits(cv::Mat::zeros(310, 130, CV_8UC1), DrawnGrid(10), masks), 0);
  EXPECT_EQ(masks, (WordList{0, 0, 0}));
  masks.clear();
  EXPECT_EQ(DecideFilledDigits(cv::Mat(), DrawnGrid(10), masks), 0);
  EXPECT_EQ(masks, (WordList{0, 0, 0}));
  masks.clear();
  EXPECT_EQ(DecideFilledDigits(cv::Mat::zeros(10, 10, CV_8UC1), BoxGrid{}, masks), 0);
  EXPECT_TRUE(masks.empty());
}

TEST(ReadAnswerCodeWith, FallsBackToTheLatticeReaderAndKeepsTheGridsPartialCode) {
  const struct {
    const char* name;
    int gridResult;
    const char* gridCode;  // nullptr: left as it was
    int latticeResult;
    const char* latticeCode;
    bool latticeRuns;
    int result;
    const char* code;
  } kCases[] = {
      {"grid reads", 0, "40213----", 0, "999999999", false, 0, "40213----"},
      {"grid reads a blank code", 0, "", 0, "999999999", false, 0, ""},
      {"grid fails, lattice reads", -1, "12-456789", 0, "123456789", true, 0, "123456789"},
      {"both fail: the grid's partial code", -1, "12-456789", -1, "--3456789", true, -1, "12-456789"},
      {"both fail, grid built nothing: the lattice's vote", -1, nullptr, -1, "--3456789", true, -1, "--3456789"},
      {"both fail, nothing built", -1, nullptr, -1, nullptr, true, -1, ""},
  };
  const cv::Mat band(40, 60, CV_8UC1, cv::Scalar(200));
  for (const auto& c : kCases) {
    bool latticeRan = false;
    const CodeReader grid = [&](const cv::Mat& image, std::string& code) {
      EXPECT_EQ(image.data, band.data) << c.name;
      if (c.gridCode != nullptr) code = c.gridCode;
      return c.gridResult;
    };
    const CodeReader lattice = [&](const cv::Mat& image, std::string& code) {
      latticeRan = true;
      EXPECT_EQ(image.data, band.data) << c.name;
      EXPECT_TRUE(code.empty()) << c.name << ": the lattice reader gets an emptied code";
      if (c.latticeCode != nullptr) code = c.latticeCode;
      return c.latticeResult;
    };
    std::string code;
    EXPECT_EQ(ReadAnswerCodeWith(code, band, grid, lattice), c.result) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(latticeRan, c.latticeRuns) << c.name;
  }
}

TEST(ReadCodeGrid, UnusableOrFlatBandsFailAndLeaveTheCode) {
  cv::Mat narrowRange(120, 400, CV_8UC1, cv::Scalar(180));
  narrowRange(cv::Rect(250, 20, 100, 80)).setTo(131);  // range 49
  cv::Mat noFrame(120, 400, CV_8UC1, cv::Scalar(220));
  for (int i = 0; i < 6; ++i) noFrame(cv::Rect(20 + 60 * i, 30 + 10 * i, 30, 12)).setTo(40);
  const struct {
    const char* name;
    cv::Mat band;
  } kCases[] = {
      {"empty", cv::Mat()},
      {"three channels", cv::Mat(120, 400, CV_8UC3, cv::Scalar(0, 128, 255))},
      {"16 bits", cv::Mat(120, 400, CV_16UC1, cv::Scalar(40000))},
      {"uniform", cv::Mat(120, 400, CV_8UC1, cv::Scalar(200))},
      {"range below 50", narrowRange},
      {"one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0))},
      {"no frame", noFrame},
  };
  for (const auto& c : kCases) {
    std::string code = "untouched";
    EXPECT_EQ(ReadCodeGrid(c.band, code), -1) << c.name;
    EXPECT_EQ(code, "untouched") << c.name;
    code.clear();
    EXPECT_EQ(ReadAnswerCode(code, c.band), -1) << c.name;
    EXPECT_EQ(code, "") << c.name;
  }
}

}  // namespace

namespace {

// A drawn code band: paper 225, a frame line 3 wide around nine columns of
// ten outlined boxes 22 x 12 at pitch 34 x 19, and pencil fills of grey
// fillGrey over the boxes of code's digits ('-' leaves a column blank),
// and further fills (column, digit, grey).
cv::Mat DrawnBand(const std::string& code, int fillGrey, const std::vector<std::array<int, 3>>& extra = {}) {
  cv::Mat band(230, 680, CV_8UC1, cv::Scalar(225));
  const cv::Rect outer(340, 10, 320, 210);
  cv::rectangle(band, outer, cv::Scalar(40), 3);
  for (int k = 0; k < 9; ++k) {
    for (int r = 0; r < 10; ++r) {
      const cv::Rect box(357 + 34 * k, 24 + 19 * r, 22, 12);
      cv::rectangle(band, box, cv::Scalar(90), 1);
      if (k < static_cast<int>(code.size()) && code[k] == '0' + r) band(box).setTo(fillGrey);
      for (const auto& [column, digit, grey] : extra)
        if (column == k && digit == r) band(box).setTo(grey);
    }
  }
  return band;
}

TEST(ReadCodeGrid, ReadsDrawnBands) {
  const struct {
    const char* name;
    const char* drawn;
    int result;
    const char* code;
    std::vector<std::array<int, 3>> extra = {};
  } kCases[] = {
      {"full code", "573920418", 0, "573920418"},
      {"five digits", "40213", 0, "40213----"},
      {"blank code", "", 0, ""},
      {"a blank column between read ones", "12-456789", -1, "12-456789"},
      // Second fills, lighter below and above the code's own, darker in
      // column 7: each column keeps its darker fill.
      {"second fills", "573920418", 0, "573920438", {{1, 9, 130}, {4, 0, 120}, {7, 3, 30}}},
  };
  for (const auto& c : kCases) {
    std::string code = "before";
    EXPECT_EQ(ReadCodeGrid(DrawnBand(c.drawn, 70, c.extra), code), c.result) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

}  // namespace
