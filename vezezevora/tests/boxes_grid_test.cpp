// Box chains, the three block-grid walkers and the strip expansion on drawn
// images: key boxes printed at controlled places on a page, with drift,
// displaced or missing blocks, blank places, scribbles and faint patterns
// that only some threshold offsets see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/block_grid_c.h"
#include "vezezevora/boxes/block_grid_location.h"

namespace {

const cv::Size kBox(22, 15);

// "first box off the expected centre" -> "FirstBoxOffTheExpectedCentre".
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  bool upper = true;
  for (const char* p = info.param.name; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

cv::Rect BoxAt(cv::Point centre, cv::Size box = kBox) {
  return cv::Rect(centre.x - box.width / 2, centre.y - box.height / 2, box.width, box.height);
}

// ---------------------------------------------------------------------------
// LocateBoxChain on binary images (ink 255 on 0).

struct ChainCase {
  const char* name;
  std::vector<cv::Rect> ink;
  cv::Point centre;
  int count;
  int pitch;
  int result;
  std::vector<cv::Rect> boxes;             // when found
  std::optional<cv::Point> firstShift;     // nullopt: left as it was
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// Box k of a chain printed from (30, 40), 42 apart and 3 lower each.
cv::Rect Drifting(int k) { return BoxAt({30 + 42 * k, 40 + 3 * k}); }

const cv::Point kUntouched(-777, -777);

const ChainCase kChainCases[] = {
    // Each box is looked for on the line the previous one corrected, 40 on
    // from it: the 2 and 3 pixels of drift a box stay inside the window.
    {"drift followed box by box", {Drifting(0), Drifting(1), Drifting(2), Drifting(3)}, {30, 40}, 4, 40, 0,
     {Drifting(0), Drifting(1), Drifting(2), Drifting(3)}, cv::Point(0, 0)},
    {"first box off the expected centre", {BoxAt({35, 45}), BoxAt({75, 45})}, {30, 40}, 2, 40, 0,
     {BoxAt({35, 45}), BoxAt({75, 45})}, cv::Point(5, 5)},
    // Window [-26, 8) x [27, 54): 8 x 27 = 216 pixels, under 2 * 330 / 3.
    {"window two thirds outside the image", {{0, 0, 9, 80}}, {-9, 40}, 1, 40, -1, {}, std::nullopt},
    // Window [-25, 9): 243 pixels; the band's 9 x 27 pixels give area 208;
    // its bounding box (0, 0, 9, 27) puts the centre at -8 + (9 - 34) / 2.
    {"window just inside enough", {{0, 0, 9, 80}}, {-8, 40}, 1, 40, 0, {{-31, 33, 22, 15}}, cv::Point(-12, 0)},
    {"blob under half a box", {BoxAt({50, 40}, {10, 10})}, {50, 40}, 1, 40, -1, {}, std::nullopt},
    {"blob over two boxes", {{20, 20, 60, 40}}, {50, 40}, 1, 40, -1, {}, std::nullopt},
    {"nothing inked", {}, {50, 40}, 1, 40, -1, {}, std::nullopt},
    // A box with a shorter one touching it on the right: the box-sized part
    // with the most ink is the box itself (the whole blob would put the
    // centre 3 pixels right).
    {"touching blob on the right snaps to the box", {BoxAt({50, 40}), {61, 33, 22, 8}}, {50, 40}, 1, 40, 0,
     {BoxAt({50, 40})}, cv::Point(0, 0)},
    // On the left, the steps of 22 / 6 + 1 = 4 reach the box only at 2
    // pixels short of it: 316 inked pixels there against 288 at the blob's
    // left edge (the whole blob would give -3).
    {"touching blob on the left snaps to the inkiest step", {BoxAt({50, 40}), {27, 33, 12, 8}}, {50, 40}, 1, 40, 0,
     {BoxAt({48, 40})}, cv::Point(-2, 0)},
    // Below: the steps 0 and 3 are both wholly inked; the first is taken.
    {"touching blob below keeps the first of equal steps", {BoxAt({50, 40}), {39, 48, 22, 5}}, {50, 40}, 1, 40, 0,
     {BoxAt({50, 40})}, cv::Point(0, 0)},
    // Two blobs of area 169 in one window: the contour search lists the
    // lower right one first, and the first of equal areas is taken.
    {"first of equal areas in contour order", {{34, 28, 14, 14}, {52, 39, 14, 14}}, {50, 40}, 1, 40, 0,
     {{48, 39, 22, 15}}, cv::Point(9, 6)},
    {"a later box missing", {BoxAt({32, 41}), BoxAt({72, 41})}, {30, 40}, 3, 40, -1, {}, cv::Point(2, 1)},
    {"no boxes asked for", {BoxAt({30, 40})}, {30, 40}, 0, 40, 0, {}, std::nullopt},
};

class BoxChain : public testing::TestWithParam<ChainCase> {};

TEST_P(BoxChain, FindsTheBoxesAsDrawn) {
  const ChainCase& c = GetParam();
  cv::Mat binary = cv::Mat::zeros(80, 200, CV_8UC1);
  for (const cv::Rect& r : c.ink) binary(r & cv::Rect(0, 0, binary.cols, binary.rows)).setTo(255);
  const cv::Mat before = binary.clone();
  const KeyBoxRow sentinel = {cv::Rect(1, 2, 3, 4)};
  KeyBoxRow boxes = sentinel;
  cv::Point first = kUntouched, total = kUntouched;
  ASSERT_EQ(LocateBoxChain(binary, boxes, first, total, c.centre, kBox, c.count, c.pitch), c.result);
  EXPECT_EQ(first, c.firstShift.value_or(kUntouched));
  if (c.result == 0) {
    EXPECT_EQ(boxes, c.boxes);
    cv::Point sum(0, 0);
    // The total is the sum of the corrections: the last box's centre less
    // where the pitch alone would have put it.
    if (!boxes.empty()) sum = (boxes.back().tl() + cv::Point(11, 7)) - (c.centre + cv::Point(c.pitch * (c.count - 1), 0));
    EXPECT_EQ(total, sum);
  } else {
    EXPECT_EQ(boxes, sentinel);
    EXPECT_EQ(total, kUntouched);
  }
  EXPECT_EQ(cv::countNonZero(binary != before), 0) << "the image was changed";
}

INSTANTIATE_TEST_SUITE_P(Drawn, BoxChain, testing::ValuesIn(kChainCases), CaseName<ChainCase>);

TEST(BoxChainInput, UnusableInputFailsWithoutTouchingTheOutputs) {
  const cv::Mat binary = cv::Mat::zeros(80, 200, CV_8UC1);
  struct Unusable {
    const char* name;
    cv::Mat image;
    cv::Point centre;
    cv::Size box;
    int count;
    int pitch;
  };
  const Unusable cases[] = {
      {"empty image", cv::Mat(), {50, 40}, kBox, 1, 40},
      {"three channels", cv::Mat::zeros(80, 200, CV_8UC3), {50, 40}, kBox, 1, 40},
      {"box of no width", binary, {50, 40}, {0, 15}, 1, 40},
      {"box of negative height", binary, {50, 40}, {22, -15}, 1, 40},
      {"box wider than any card", binary, {50, 40}, {INT_MAX, 15}, 1, 40},
      {"centre at the end of the integers", binary, {INT_MAX, INT_MIN}, kBox, 1, 40},
      {"pitch at the end of the integers", binary, {50, 40}, kBox, 3, INT_MAX},
      {"more boxes than any card", binary, {50, 40}, kBox, INT_MAX, 0},
  };
  for (const Unusable& c : cases) {
    KeyBoxRow boxes = {cv::Rect(1, 2, 3, 4)};
    cv::Point first = kUntouched, total = kUntouched;
    EXPECT_EQ(LocateBoxChain(c.image, boxes, first, total, c.centre, c.box, c.count, c.pitch), -1) << c.name;
    EXPECT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(first, kUntouched) << c.name;
    EXPECT_EQ(total, kUntouched) << c.name;
  }
}

// ---------------------------------------------------------------------------
// ExpandBlockRows.

struct ExpandCase {
  const char* name;
  int firstRowGap;
  int rowPitch;
  int rowsPerBlock;
  std::vector<int> offsets;  // of each box of a strip below its key box
};

TEST(ExpandBlockRows, StacksTheOptionBoxesUnderEveryKeyBox) {
  const ExpandCase cases[] = {
      {"first reader", 18, 21, 5, {0, 18, 39, 60, 81}},
      {"second and third readers", 16, 21, 5, {0, 16, 37, 58, 79}},
      {"key box only", 18, 21, 1, {0}},
      {"no boxes", 18, 21, 0, {}},
  };
  // Two block rows: two blocks of two keys, then one block of one.
  const BlockGrid grid = {{{{10, 20, 22, 15}, {50, 21, 22, 15}}, {{250, 22, 22, 15}, {290, 23, 22, 15}}},
                          {{{12, 130, 18, 12}}}};
  for (const ExpandCase& c : cases) {
    ExpandedGrid expanded(1);  // appended to, not replaced
    ASSERT_EQ(ExpandBlockRows(grid, c.firstRowGap, expanded, c.rowPitch, c.rowsPerBlock), 0) << c.name;
    ASSERT_EQ(expanded.size(), 3u) << c.name;
    EXPECT_TRUE(expanded[0].empty()) << c.name;
    for (size_t i = 0; i < grid.size(); ++i) {
      ASSERT_EQ(expanded[i + 1].size(), grid[i].size()) << c.name;
      for (size_t j = 0; j < grid[i].size(); ++j) {
        ASSERT_EQ(expanded[i + 1][j].size(), grid[i][j].size()) << c.name;
        for (size_t q = 0; q < grid[i][j].size(); ++q) {
          const cv::Rect& key = grid[i][j][q];
          BoxStrip expected;
          for (int offset : c.offsets) expected.push_back(key + cv::Point(0, offset));
          EXPECT_EQ(expanded[i + 1][j][q], expected) << c.name << " row " << i << " block " << j << " strip " << q;
        }
      }
    }
  }
}

TEST(ExpandBlockRows, EmptyGridAppendsNothingAndHostileSizesAreRefused) {
  ExpandedGrid expanded;
  EXPECT_EQ(ExpandBlockRows({}, 18, expanded, 21, 5), 0);
  EXPECT_TRUE(expanded.empty());
  const BlockGrid grid = {{{{10, 20, 22, 15}}}};
  EXPECT_EQ(ExpandBlockRows(grid, 18, expanded, 21, INT_MAX), -1);
  EXPECT_EQ(ExpandBlockRows(grid, 18, expanded, 21, -1), -1);
  EXPECT_EQ(ExpandBlockRows(grid, INT_MAX, expanded, 21, 5), -1);
  EXPECT_TRUE(expanded.empty());
}

// ---------------------------------------------------------------------------
// The walkers on drawn gray pages.

// The second reader's spacing with blocks of five keys 40 apart, 200 from
// block to block and 109 from block row to block row.
BlockWalk StandardWalk() {
  BlockWalk walk;
  walk.firstRowGap = 16;
  walk.start = {30, 40};
  walk.pitch = {40, 21};
  walk.box = kBox;
  walk.group = {5, 5};
  walk.gaps = {40, 30};
  return walk;
}

// A page whose rounded and plain block counts are both rows x blocks.
cv::Size PageSize(const BlockWalk& walk, int rows, int blocks) {
  return cv::Size(walk.BlockPitchX() * blocks + 40, walk.BlockPitchY() * rows + 10);
}

struct Page {
  BlockWalk walk;
  cv::Mat gray;
  BlockGrid printed;  // key boxes as printed; an empty block where none is
};

// Where key box k of block j in block row i is printed, relative to its
// nominal place; nullopt leaves the whole block unprinted.
using Placement = std::function<std::optional<cv::Point>(int i, int j, int k)>;

Page PrintPage(const BlockWalk& walk, int rows, int blocks, const Placement& place, int paper = 255) {
  Page page{walk, cv::Mat(PageSize(walk, rows, blocks), CV_8UC1, cv::Scalar(paper)), {}};
  for (int i = 0; i < rows; ++i) {
    std::vector<KeyBoxRow> row;
    for (int j = 0; j < blocks; ++j) {
      KeyBoxRow block;
      for (int k = 0; k < walk.group.width; ++k) {
        const std::optional<cv::Point> offset = place(i, j, k);
        if (!offset) break;
        const cv::Point nominal(walk.start.x + j * walk.BlockPitchX() + k * walk.pitch.width,
                                walk.start.y + i * walk.BlockPitchY());
        block.push_back(BoxAt(nominal + *offset, walk.box));
        page.gray(block.back() & cv::Rect(0, 0, page.gray.cols, page.gray.rows)).setTo(0);
      }
      row.push_back(block);
    }
    page.printed.push_back(row);
  }
  return page;
}

std::optional<cv::Point> AsPrinted(int, int, int) { return cv::Point(0, 0); }

// The nominal centre of a block's first key box and its place (the
// rectangle a blank place is judged in).
cv::Point NominalOf(const BlockWalk& walk, int i, int j) {
  return cv::Point(walk.start.x + j * walk.BlockPitchX(), walk.start.y + i * walk.BlockPitchY());
}
cv::Rect PlaceOf(const BlockWalk& walk, int i, int j) {
  return cv::Rect(NominalOf(walk, i, j), cv::Size(walk.BlockPitchX() - walk.gaps.width,
                                                  walk.BlockPitchY() - walk.gaps.height));
}

// Short upright strokes over a block's place, 6 apart: far more ink than a
// blank place holds, yet no stroke is large enough to pass for a box.
void Scribble(cv::Mat& gray, const cv::Rect& place) {
  for (int x = place.x + 2; x + 2 <= place.x + 152; x += 6)
    gray(cv::Rect(x, place.y + 5, 2, 60) & cv::Rect(0, 0, gray.cols, gray.rows)).setTo(0);
}

enum class Walker { kA, kB, kC };

const char* NameOf(Walker w) { return w == Walker::kA ? "A" : w == Walker::kB ? "B" : "C"; }

int Walk(Walker walker, const Page& page, BlockGrid& grid, const std::vector<cv::Rect>& mask = {}) {
  const BlockWalk& w = page.walk;
  switch (walker) {
    case Walker::kA:
      return LocateBlockGridA(page.gray, w.firstRowGap, grid, w.start, w.pitch, w.box, w.group, w.gaps);
    case Walker::kB:
      return LocateBlockGridB(page.gray, w.firstRowGap, grid, w.start, w.pitch, w.box, w.group, w.gaps);
    case Walker::kC:
      return TryLocateBlockGridC(page.gray, w.firstRowGap, mask, grid, w.start, w.pitch, w.box, w.group, w.gaps);
  }
  return -2;
}

// The printed blocks that are there; with dropEmptyRows, the rows without
// any left out.
BlockGrid Present(const BlockGrid& printed, bool dropEmptyRows) {
  BlockGrid out;
  for (const auto& row : printed) {
    std::vector<KeyBoxRow> kept;
    for (const KeyBoxRow& block : row)
      if (!block.empty()) kept.push_back(block);
    if (!kept.empty() || !dropEmptyRows) out.push_back(kept);
  }
  return out;
}

// found against expected: every box exactly, except the first box of the
// blocks in loose (their printed first boxes), which may be off by up to 3
// pixels: a chain caught in a window that clips its first box corrects that
// box only partly, and the next ones fully.
testing::AssertionResult GridMatches(const BlockGrid& found, const BlockGrid& expected,
                                     const std::vector<cv::Rect>& loose = {}) {
  if (found.size() != expected.size())
    return testing::AssertionFailure() << found.size() << " block rows, expected " << expected.size();
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i].size() != expected[i].size())
      return testing::AssertionFailure() << "row " << i << ": " << found[i].size() << " blocks, expected "
                                         << expected[i].size();
    for (size_t j = 0; j < found[i].size(); ++j) {
      if (found[i][j].size() != expected[i][j].size())
        return testing::AssertionFailure() << "row " << i << " block " << j << ": " << found[i][j].size() << " boxes";
      for (size_t k = 0; k < found[i][j].size(); ++k) {
        const cv::Rect& f = found[i][j][k];
        const cv::Rect& e = expected[i][j][k];
        const bool isLoose = k == 0 && std::find(loose.begin(), loose.end(), e) != loose.end();
        const int slack = isLoose ? 3 : 0;
        if (f.size() != e.size() || std::abs(f.x - e.x) > slack || std::abs(f.y - e.y) > slack)
          return testing::AssertionFailure() << "row " << i << " block " << j << " box " << k << ": found " << f
                                             << ", printed " << e;
      }
    }
  }
  return testing::AssertionSuccess();
}

struct WalkCase {
  const char* name;
  int rows;
  int blocks;
  Placement place;
  // Per walker A, B, C: whether it succeeds; on success the grid is the
  // printed blocks that are present (C leaves out empty rows).
  bool found[3];
  // (block row, block) of the printed blocks whose first box is caught in
  // a clipped window.
  std::vector<std::pair<int, int>> loose;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

const WalkCase kWalkCases[] = {
    // A pixel right and two down each box, carried over 15 boxes a row, and
    // every block row starting 5 pixels further off than the one above.
    // Without the drift carried to the next block, or the first block's
    // shift to the next row, the windows clip the boxes and the positions
    // come out wrong.
    {"drift carried to the next block and block row", 2, 3,
     [](int i, int j, int k) -> std::optional<cv::Point> {
       const int g = 5 * j + k;
       return cv::Point(5 * (i + 1) + g, 5 * (i + 1) + 2 * g);
     },
     {true, true, true}, {}},
    {"grid as printed", 3, 3, AsPrinted, {true, true, true}, {}},
    // The first block 30 pixels (nearly two option rows) low: the downward
    // scan catches it in a window that clips it, and the row's later boxes
    // and the next row follow.
    {"first block row printed low", 2, 3,
     [](int i, int, int) -> std::optional<cv::Point> { return cv::Point(0, i == 0 ? 30 : 28); },
     {true, true, true}, {{0, 0}}},
    {"first block below the downward scan", 1, 3,
     [](int, int, int) -> std::optional<cv::Point> { return cv::Point(0, 55); }, {false, false, false}, {}},
    // From block 1 on the print stands 20 pixels right: the running place
    // misses it, a retry a third of a box right catches it.
    {"blocks displaced past the window", 2, 3,
     [](int i, int j, int) -> std::optional<cv::Point> { return cv::Point(i == 0 && j > 0 ? 20 : 0, 0); },
     {true, false, true}, {{0, 1}}},
    // Block 1 caught 15 pixels up a third of a box above its place, block 2
    // printed back in place: the running shift now points 15 above it, and
    // the retries around the nominal place (not the running one) find it
    // exactly.
    {"displaced block then one back in place", 2, 3,
     [](int i, int j, int) -> std::optional<cv::Point> { return cv::Point(0, i == 0 && j == 1 ? -15 : 0); },
     {true, false, true}, {{0, 1}}},
    // From block 1 of the second row on, the print stands 30 pixels up,
    // two fifths of the way through the third reader's search (fy = -4
    // catches it); the offset of the place it was caught at goes into the
    // running shift and, for a row's first block, into the next row's start.
    {"blocks displaced far up", 4, 3,
     [](int i, int j, int) -> std::optional<cv::Point> {
       return cv::Point(0, i == 0 || (i == 1 && j == 0) ? 0 : -30);
     },
     {false, false, true}, {{1, 1}, {2, 0}}},
    {"last row ends after two blocks", 3, 3,
     [](int i, int j, int) -> std::optional<cv::Point> {
       if (i == 2 && j == 2) return std::nullopt;
       return cv::Point(0, 0);
     },
     {true, false, true}, {}},
    {"last row ends after one block", 3, 3,
     [](int i, int j, int) -> std::optional<cv::Point> {
       if (i == 2 && j >= 1) return std::nullopt;
       return cv::Point(0, 0);
     },
     {false, false, true}, {}},
    {"block missing in an earlier row", 3, 3,
     [](int i, int j, int) -> std::optional<cv::Point> {
       if (i == 0 && j == 2) return std::nullopt;
       return cv::Point(0, 0);
     },
     {false, false, true}, {}},
    {"blank place inside a row", 2, 3,
     [](int i, int j, int) -> std::optional<cv::Point> {
       if (i == 1 && j == 1) return std::nullopt;
       return cv::Point(0, 0);
     },
     {false, false, true}, {}},
    {"whole block row blank", 3, 3,
     [](int i, int, int) -> std::optional<cv::Point> {
       if (i == 1) return std::nullopt;
       return cv::Point(0, 0);
     },
     {false, false, true}, {}},
};

class GridWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(GridWalk, FindsThePrintedBlocksOrFails) {
  const WalkCase& c = GetParam();
  const Page page = PrintPage(StandardWalk(), c.rows, c.blocks, c.place);
  const cv::Mat before = page.gray.clone();
  for (Walker walker : {Walker::kA, Walker::kB, Walker::kC}) {
    SCOPED_TRACE(NameOf(walker));
    BlockGrid grid;
    const int result = Walk(walker, page, grid);
    const bool expectFound = c.found[static_cast<int>(walker)];
    ASSERT_EQ(result, expectFound ? 0 : -1);
    if (expectFound) {
      std::vector<cv::Rect> loose;
      for (const auto& [i, j] : c.loose) loose.push_back(page.printed[i][j][0]);
      EXPECT_TRUE(GridMatches(grid, Present(page.printed, walker == Walker::kC), loose));
    }
  }
  EXPECT_EQ(cv::countNonZero(page.gray != before), 0) << "the page was changed";
}

INSTANTIATE_TEST_SUITE_P(Drawn, GridWalk, testing::ValuesIn(kWalkCases), CaseName<WalkCase>);

// A and B keep the rows completed before a failure; C leaves its grid as it
// was.
TEST(GridWalkFailure, WhatAFailedWalkLeavesInTheGrid) {
  const Page page = PrintPage(StandardWalk(), 2, 3, [](int i, int j, int) -> std::optional<cv::Point> {
    if (i == 1 && j == 1) return std::nullopt;
    return cv::Point(0, 0);
  });
  cv::Mat scribbled = page.gray.clone();
  Scribble(scribbled, PlaceOf(page.walk, 1, 1));
  const Page withInk{page.walk, scribbled, page.printed};
  BlockGrid grid;
  ASSERT_EQ(Walk(Walker::kB, withInk, grid), -1);
  EXPECT_TRUE(GridMatches(grid, {page.printed[0]}));
  grid.clear();
  ASSERT_EQ(Walk(Walker::kA, withInk, grid), -1);
  EXPECT_TRUE(GridMatches(grid, {page.printed[0]}));
  const BlockGrid sentinel = {{{cv::Rect(1, 2, 3, 4)}}};
  grid = sentinel;
  ASSERT_EQ(Walk(Walker::kC, withInk, grid), -1);
  EXPECT_EQ(grid, sentinel);
}

TEST(GridWalkInput, UnusableInputFails) {
  const BlockWalk good = StandardWalk();
  const Page page = PrintPage(good, 1, 2, AsPrinted);
  struct Unusable {
    const char* name;
    cv::Mat gray;
    std::function<void(BlockWalk&)> change;
  };
  const Unusable cases[] = {
      {"empty image", cv::Mat(), [](BlockWalk&) {}},
      {"three channels", cv::Mat(page.gray.size(), CV_8UC3, cv::Scalar::all(255)), [](BlockWalk&) {}},
      {"no block row height", page.gray, [](BlockWalk& w) { w.gaps.height = -w.BlockPitchY() + w.gaps.height; }},
      {"no block width", page.gray, [](BlockWalk& w) { w.gaps.width = -160; }},
      {"averaging block of one pixel", page.gray, [](BlockWalk& w) { w.pitch = {2, 1}; }},
      {"questions beyond any card", page.gray, [](BlockWalk& w) { w.group.width = INT_MAX; }},
      {"start beyond any card", page.gray, [](BlockWalk& w) { w.start.x = INT_MIN; }},
  };
  for (const Unusable& c : cases) {
    BlockWalk walk = good;
    c.change(walk);
    for (Walker walker : {Walker::kA, Walker::kB, Walker::kC}) {
      BlockGrid grid = {{{cv::Rect(1, 2, 3, 4)}}};
      EXPECT_EQ(Walk(walker, Page{walk, c.gray, {}}, grid), -1) << c.name << " " << NameOf(walker);
      EXPECT_EQ(grid.size(), 1u) << c.name << " " << NameOf(walker);
    }
  }
}

// Block counts: rounded to the nearest block for A and C, B's own for B.
// A page 5 pixels short of two block rows: (213 + 30 - 40) / 109 = 1 row
// for B, (54 + 213 - 40) / 109 = 2 for A and C. A one-row page 750 wide:
// (750 + 40 - 30) / 200 = 3 blocks for B, (100 + 750 - 30) / 200 = 4 for A
// and C; A's fourth block is lost in its last row after three, which ends
// the row, and C's fourth place reaches past the page, which fails.
TEST(GridWalk, BlockCountsOfEachWalker) {
  const BlockWalk walk = StandardWalk();
  const Page twoRows = PrintPage(walk, 2, 3, AsPrinted);
  const Page short_{walk, twoRows.gray.rowRange(0, 213).clone(), twoRows.printed};
  const Page oneRow = PrintPage(walk, 1, 3, AsPrinted);
  Page wide{walk, cv::Mat(), oneRow.printed};
  cv::copyMakeBorder(oneRow.gray, wide.gray, 0, 0, 0, 750 - oneRow.gray.cols, cv::BORDER_CONSTANT, cv::Scalar(255));
  struct CountCase {
    const Page* page;
    Walker walker;
    int rows;  // -1: the walk fails
  };
  const CountCase cases[] = {{&short_, Walker::kA, 2}, {&short_, Walker::kB, 1}, {&short_, Walker::kC, 2},
                             {&wide, Walker::kA, 1},   {&wide, Walker::kB, 1},   {&wide, Walker::kC, -1}};
  for (const CountCase& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.walker)) + " on a page of " + std::to_string(c.page->gray.cols) + " x " +
                 std::to_string(c.page->gray.rows));
    BlockGrid grid;
    const int result = Walk(c.walker, *c.page, grid);
    ASSERT_EQ(result, c.rows < 0 ? -1 : 0);
    if (c.rows < 0) continue;
    const BlockGrid expected(c.page->printed.begin(), c.page->printed.begin() + c.rows);
    EXPECT_TRUE(GridMatches(grid, expected));
  }
}

// A box height under three would stall the downward scan; the first block
// is then simply not found.
TEST(GridWalkInput, FirstBlockScanWithBoxesTooLowToStep) {
  BlockWalk walk = StandardWalk();
  walk.box = {22, 2};
  const Page page = PrintPage(walk, 1, 2, [](int, int, int) -> std::optional<cv::Point> { return cv::Point(0, 40); });
  for (Walker walker : {Walker::kA, Walker::kB, Walker::kC}) {
    BlockGrid grid;
    EXPECT_EQ(Walk(walker, page, grid), -1) << NameOf(walker);
  }
}

// No block row fits: an empty grid and success.
TEST(GridWalkInput, PageShorterThanHalfABlockRow) {
  const BlockWalk walk = StandardWalk();
  const Page page{walk, cv::Mat(10, 400, CV_8UC1, cv::Scalar(255)), {}};
  for (Walker walker : {Walker::kA, Walker::kC}) {
    BlockGrid grid = {{{cv::Rect(1, 2, 3, 4)}}};
    EXPECT_EQ(Walk(walker, page, grid), 0) << NameOf(walker);
    EXPECT_TRUE(grid.empty()) << NameOf(walker);
  }
}

// ---------------------------------------------------------------------------
// What only the third reader's walk does.

// The search order around a lost block: two blobs, each caught from one
// search place only; the chain (one key box a block) lies on the blob of
// the place tried first. With the earlier blob removed, the later one is
// found, so both places would succeed.
struct OrderCase {
  const char* name;
  cv::Point first;   // centre of the blob the earlier place catches, from the nominal centre
  cv::Point second;  // of the blob the later place would catch
  bool byA;          // within the first reader's retries too
};

TEST(GridWalkSearch, SearchOrderAroundALostBlock) {
  const OrderCase cases[] = {
      // (+1, 0) before (0, -1): one blob 20 right, one 16 up.
      {"right before up", {20, 0}, {0, -16}, true},
      // (+1, 0) before (-1, 0): one blob 20 right, one 20 left.
      {"right before left", {20, 0}, {-20, 0}, true},
      // (0, -2) before (0, +1): one blob 22 up, one 17 down.
      {"two thirds up before one third down", {0, -22}, {0, 17}, true},
      // (0, +2) before (0, -5): one blob 22 down, one 37 up.
      {"two thirds down before five thirds up", {0, 22}, {0, -37}, false},
  };
  BlockWalk walk = StandardWalk();
  walk.start = {30, 60};
  walk.group = {1, 5};
  walk.gaps = {100, 30};  // blocks 100 apart
  for (const OrderCase& c : cases) {
    cv::Mat gray(150, 200, CV_8UC1, cv::Scalar(255));
    gray(BoxAt(walk.start)).setTo(0);
    const cv::Point lost = NominalOf(walk, 0, 1);
    const cv::Rect earlier = BoxAt(lost + c.first);
    const cv::Rect later = BoxAt(lost + c.second);
    gray(earlier).setTo(0);
    gray(later).setTo(0);
    for (Walker walker : {Walker::kA, Walker::kC}) {
      if (walker == Walker::kA && !c.byA) continue;
      for (bool laterOnly : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " by " + NameOf(walker) + (laterOnly ? ", later blob only" : ""));
        Page page{walk, gray.clone(), {}};
        if (laterOnly) page.gray(earlier).setTo(255);
        BlockGrid grid;
        ASSERT_EQ(Walk(walker, page, grid), 0);
        ASSERT_EQ(grid.size(), 1u);
        ASSERT_EQ(grid[0].size(), 2u);
        ASSERT_EQ(grid[0][1].size(), 1u);
        const cv::Rect found = grid[0][1][0];
        const cv::Rect& expected = laterOnly ? later : earlier;
        const cv::Rect& other = laterOnly ? earlier : later;
        EXPECT_GT((found & expected).area(), (found & other).area());
        EXPECT_GT((found & expected).area(), 0);
      }
    }
  }
}

// Ink in a block's place that no chain explains: a place with at most a
// fifteenth of its pixels inked is blank and skipped; one more pixel fails
// the walk. The ink is short upright strokes, each far too small to pass
// for a box.
TEST(BlockGridC, BlankPlaceAgainstScribble) {
  const BlockWalk walk = StandardWalk();
  const Page page = PrintPage(walk, 1, 3, [](int, int j, int) -> std::optional<cv::Point> {
    if (j == 1) return std::nullopt;
    return cv::Point(0, 0);
  });
  const cv::Rect place = PlaceOf(walk, 0, 1);
  const int limit = place.area() / 15;  // 842
  for (int extra : {0, 1}) {
    cv::Mat gray = page.gray.clone();
    int inked = 0;
    for (int s = 0; inked + 120 <= limit; ++s, inked += 120) gray(cv::Rect(place.x + 5 + 20 * s, place.y + 5, 2, 60)).setTo(0);
    for (int p = 0; inked < limit + extra; ++p, ++inked) gray.at<uchar>(place.y + 74, place.x + 3 + 4 * p) = 0;
    BlockGrid grid;
    const int result = TryLocateBlockGridC(gray, walk.firstRowGap, {}, grid, walk.start, walk.pitch, walk.box,
                                           walk.group, walk.gaps);
    if (extra == 0) {
      ASSERT_EQ(result, 0) << inked << " pixels";
      EXPECT_TRUE(GridMatches(grid, Present(page.printed, true)));
    } else {
      EXPECT_EQ(result, -1) << inked << " pixels";
    }
  }
}

// The seven-of-five frame's band, and a place reaching out of the image.
struct MaskCase {
  const char* name;
  int pageWidth;                 // 0: the page as printed
  bool scribble;                 // strokes over the lost block's place
  std::vector<cv::Rect> mask;    // relative to the lost block's nominal centre
  bool found;
  bool boxesInFrame = false;     // the lost block's key boxes printed, inside the mask
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class BlockGridCMask : public testing::TestWithParam<MaskCase> {};

TEST_P(BlockGridCMask, SkipsOrFailsALostBlock) {
  const MaskCase& c = GetParam();
  const BlockWalk walk = StandardWalk();
  // Two blocks; the second is not printed.
  Page page = PrintPage(walk, 1, 2, [](int, int j, int) -> std::optional<cv::Point> {
    if (j == 1) return std::nullopt;
    return cv::Point(0, 0);
  });
  if (c.pageWidth > 0) page.gray = page.gray.colRange(0, c.pageWidth).clone();
  const cv::Point lost = NominalOf(walk, 0, 1);
  if (c.scribble) Scribble(page.gray, PlaceOf(walk, 0, 1));
  if (c.boxesInFrame) {
    for (int k = 0; k < walk.group.width; ++k) page.gray(BoxAt(lost + cv::Point(k * walk.pitch.width, 0))).setTo(0);
  }
  std::vector<cv::Rect> mask;
  for (const cv::Rect& m : c.mask) mask.push_back(m + lost);
  BlockGrid grid;
  const int result =
      TryLocateBlockGridC(page.gray, walk.firstRowGap, mask, grid, walk.start, walk.pitch, walk.box, walk.group, walk.gaps);
  ASSERT_EQ(result, c.found ? 0 : -1);
  if (c.found) {
    EXPECT_TRUE(GridMatches(grid, Present(page.printed, true)));
  }
}

// The band through a block row's middle runs from 54 - 15 = 39 to 54 below
// the nominal centre, 200 wide; the place is 160 x 79 from the centre.
const MaskCase kMaskCases[] = {
    {"blank place", 0, false, {}, true},
    {"scribbled place", 0, true, {}, false},
    // The mask blanks only its own corner, beyond the scribble; the band
    // meeting it is enough.
    {"scribbled place in the frame's band", 0, true, {{175, 50, 40, 60}}, true},
    {"scribbled place, mask above the band", 0, true, {{175, -30, 40, 30}}, false},
    // The place reaches 10 pixels past the right edge: blank or not, it
    // fails unless it meets the mask.
    {"blank place out of the image", 380, false, {}, false},
    {"scribbled place out of the image", 380, true, {}, false},
    {"place out of the image in the frame's band", 380, true, {{100, 40, 40, 10}}, true},
    // Boxes under the mask are blanked before any chain is searched, so
    // they are not taken for a block, and the place they leave is blank.
    {"boxes inside the frame", 0, false, {{-15, -15, 200, 40}}, true, true},
};

INSTANTIATE_TEST_SUITE_P(Drawn, BlockGridCMask, testing::ValuesIn(kMaskCases), CaseName<MaskCase>);

// The threshold offsets on a page of grey 200: block 1's place is a fine
// checker of 188 and 212 (ink at offset 10 only, half the place), block 2's
// boxes are checkers of 183 and 217 (ink at offsets 10 and 15). Offset 10
// fails on block 1; 15 skips block 1 and finds block 2; 20 skips both.
TEST(BlockGridC, ThresholdOffsetsInTurn) {
  BlockWalk walk = StandardWalk();
  walk.gaps.width = 100;  // 260 between blocks, room for a wide faint place
  const int paper = 200;
  const Page page = PrintPage(walk, 1, 4, [](int, int j, int) -> std::optional<cv::Point> {
    if (j == 1) return std::nullopt;
    return cv::Point(0, 0);
  }, paper);
  cv::Mat gray = page.gray.clone();
  const auto checker = [&](const cv::Rect& area, int dark, int light) {
    const cv::Rect r = area & cv::Rect(0, 0, gray.cols, gray.rows);
    for (int y = r.y; y < r.br().y; ++y)
      for (int x = r.x; x < r.br().x; ++x) gray.at<uchar>(y, x) = static_cast<uchar>((x + y) % 2 == 0 ? dark : light);
  };
  const cv::Point faint = NominalOf(walk, 0, 1);
  // Wider and taller than every place the search tries, so that no window
  // sees a piece of it small enough to pass for a box.
  checker(cv::Rect(faint.x - 50, 0, 260, faint.y + 100), 188, 212);
  for (int k = 0; k < walk.group.width; ++k) {
    const cv::Rect box = BoxAt(NominalOf(walk, 0, 2) + cv::Point(k * walk.pitch.width, 0));
    gray(box).setTo(paper);
    checker(box, 183, 217);
  }
  const BlockWalk& w = walk;
  BlockGrid at10, at15, at20;
  EXPECT_EQ(LocateBlockGridC(gray, w.firstRowGap, {}, at10, w.start, w.pitch, w.box, w.group, w.gaps, 10), -1);
  ASSERT_EQ(LocateBlockGridC(gray, w.firstRowGap, {}, at15, w.start, w.pitch, w.box, w.group, w.gaps, 15), 0);
  ASSERT_EQ(LocateBlockGridC(gray, w.firstRowGap, {}, at20, w.start, w.pitch, w.box, w.group, w.gaps, 20), 0);
  const KeyBoxRow& first = page.printed[0][0];
  const KeyBoxRow& last = page.printed[0][3];
  EXPECT_TRUE(GridMatches(at20, {{first, last}}));
  // A checker box's outline runs through its corner cells, a pixel short
  // of the box on some sides.
  ASSERT_EQ(at15.size(), 1u);
  ASSERT_EQ(at15[0].size(), 3u);
  EXPECT_TRUE(GridMatches({{at15[0][0], at15[0][2]}}, {{first, last}}));
  EXPECT_TRUE(GridMatches({{at15[0][1]}}, {{page.printed[0][2]}}));
  BlockGrid tried = {{{cv::Rect(1, 2, 3, 4)}}};
  ASSERT_EQ(TryLocateBlockGridC(gray, w.firstRowGap, {}, tried, w.start, w.pitch, w.box, w.group, w.gaps), 0);
  EXPECT_EQ(tried, at15);
}

}  // namespace
