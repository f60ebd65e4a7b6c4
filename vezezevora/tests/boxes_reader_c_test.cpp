// The third option-box reader's own steps on drawn data: where the
// seven-of-five block stands against the questions, the block's search in
// its candidate frames, and input the reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/reader_c.h"

namespace {

// ---- MarkFloatingSevenOfFive --------------------------------------------

// Key boxes 22 x 15 of one block, five questions 40 apart from x.
KeyBoxRow Keys(int x, int y) {
  KeyBoxRow keys;
  for (int q = 0; q < 5; ++q) keys.emplace_back(x + 40 * q, y, 22, 15);
  return keys;
}

// Two block rows; the last has blocks at x 30 and 245, so its last key box
// is (405, 138).
BlockGrid TwoRows() { return {{Keys(30, 29), Keys(245, 29)}, {Keys(30, 138), Keys(245, 138)}}; }

// A block whose key column's middle box (row 2) stands at (x, y).
BoxGrid BlockWithMiddleKeyAt(int x, int y) {
  BoxGrid block;
  for (int c = 0; c < 8; ++c) {
    BoxStrip column;
    for (int r = 0; r < 5; ++r) column.emplace_back(x + 40 * c, y + 18 * (r - 2), 22, 15);
    block.push_back(column);
  }
  return block;
}

struct FloatCase {
  const char* name;
  BlockGrid grid;
  BoxGrid block;
  int expected;  // starting from kUnset
};

constexpr int kUnset = 7;  // the flag is only ever set to 1, never cleared

std::vector<FloatCase> FloatCases() {
  return {
      {"below the band", TwoRows(), BlockWithMiddleKeyAt(30, 138 + 120), kUnset},
      {"last line of the band, left", TwoRows(), BlockWithMiddleKeyAt(30, 138 + 108), 1},
      {"just past the band, left", TwoRows(), BlockWithMiddleKeyAt(30, 138 + 109), kUnset},
      {"in the band, right", TwoRows(), BlockWithMiddleKeyAt(500, 138 + 50), kUnset},
      {"in the band, level with the key box", TwoRows(), BlockWithMiddleKeyAt(405, 138 + 10), kUnset},
      {"in the band, a pixel left of it", TwoRows(), BlockWithMiddleKeyAt(404, 138 + 10), 1},
      {"a pixel above, right", TwoRows(), BlockWithMiddleKeyAt(500, 137), 1},
      {"level, right", TwoRows(), BlockWithMiddleKeyAt(500, 138), kUnset},
      // Left of the last block's last key but right of the first block's.
      {"between the blocks", TwoRows(), BlockWithMiddleKeyAt(300, 138 + 50), 1},
      // Above the last block row, though in the first row's band and right
      // of its keys.
      {"against the last row", TwoRows(), BlockWithMiddleKeyAt(500, 100), 1},
      // Row 0 of the key column would lie in the band (138 + 94); row 2
      // decides.
      {"the middle row decides", TwoRows(), BlockWithMiddleKeyAt(30, 138 + 130), kUnset},
      // A walk that kept no block leaves no key box to compare with.
      {"empty grid", {}, BlockWithMiddleKeyAt(30, 0), kUnset},
      {"no block", TwoRows(), {}, kUnset},
  };
}

TEST(MarkFloatingSevenOfFive, SetsTheFlagOnlyForAFloatingBlock) {
  for (const FloatCase& c : FloatCases()) {
    SCOPED_TRACE(c.name);
    int flag = kUnset;
    MarkFloatingSevenOfFive(c.grid, c.block, flag);
    EXPECT_EQ(flag, c.expected);
  }
}

TEST(MarkFloatingSevenOfFive, NeverClearsAFlagAlreadySet) {
  int flag = 1;
  MarkFloatingSevenOfFive(TwoRows(), BlockWithMiddleKeyAt(30, 138 + 120), flag);
  EXPECT_EQ(flag, 1);
}

// ---- FindSevenOfFiveC ---------------------------------------------------

constexpr int kPaper = 230;
constexpr int kInk = 30;

// A faint frame (grey 210, found after the tile stretch) at (60, 60,
// 380 x 110) on 600 x 400 paper; inside it eight columns of five boxes
// 22 x 10, 40 apart across and 18 down, the key column's left edge at
// 71 + dx and its top box at y 70 + dy.
const cv::Rect kFrame(60, 60, 380, 110);

const cv::Rect kFrameHole(61, 61, 378, 108);  // the outline of the hole, on the inner ink

// A frame line 2 pixels thick just inside outer.
void DrawFrame(cv::Mat& image, const cv::Rect& outer, int ink) {
  cv::Mat ring(image.size(), CV_8UC1, cv::Scalar(0));
  cv::rectangle(ring, outer, cv::Scalar(255), cv::FILLED);
  cv::rectangle(ring, cv::Rect(outer.x + 2, outer.y + 2, outer.width - 4, outer.height - 4), cv::Scalar(0), cv::FILLED);
  image.setTo(cv::Scalar(ink), ring);
}

cv::Mat FramedBlock(int dx, int dy, bool boxes) {
  cv::Mat image(400, 600, CV_8UC1, cv::Scalar(kPaper));
  DrawFrame(image, kFrame, 210);
  if (boxes) {
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 5; ++r)
        cv::rectangle(image, cv::Rect(71 + dx + 40 * c, 70 + dy + 18 * r, 22, 10), cv::Scalar(kInk), cv::FILLED);
  }
  return image;
}

struct SearchCase {
  const char* name;
  int dx, dy;
  bool boxes;
  int result;
};

const SearchCase kSearchCases[] = {
    {"column at the first start point", 0, 0, true, 0},
    // The first window holds only the left half of the key box, too small
    // a blob; half a box further right it is whole.
    {"column half a box further right", 11, 0, true, 0},
    {"frame without boxes", 0, 0, false, -1},
};

TEST(FindSevenOfFiveC, TracksTheKeyColumnAndRepeatsItEightTimes) {
  for (const SearchCase& c : kSearchCases) {
    SCOPED_TRACE(c.name);
    const cv::Mat image = FramedBlock(c.dx, c.dy, c.boxes);
    const cv::Mat before = image.clone();
    TrackedSevenOfFive block;
    block.frame = cv::Rect(1, 2, 3, 4);
    ASSERT_EQ(FindSevenOfFiveC(image, 22, 40, block), c.result);
    EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0);
    if (c.result != 0) {
      EXPECT_TRUE(block.columns.empty());
      EXPECT_EQ(block.frame, cv::Rect(1, 2, 3, 4));
      continue;
    }
    // The frame is the drawn outline or its inside edge, whichever the
    // search lists first.
    EXPECT_TRUE(block.frame == kFrame || block.frame == kFrameHole) << block.frame;
    ASSERT_EQ(block.columns.size(), 8u);
    for (int col = 0; col < 8; ++col) {
      ASSERT_EQ(block.columns[col].size(), 5u);
      for (int r = 0; r < 5; ++r) {
        // 15 high, centred on the 10-high box: 2 above its top.
        EXPECT_EQ(block.columns[col][r], cv::Rect(71 + c.dx + 40 * col, 68 + c.dy + 18 * r, 22, 15))
            << "column " << col << " row " << r;
      }
    }
  }
}

TEST(FindSevenOfFiveC, FindsNothingWithoutAFrame) {
  cv::Mat image(400, 600, CV_8UC1, cv::Scalar(kPaper));
  TrackedSevenOfFive block;
  EXPECT_EQ(FindSevenOfFiveC(image, 22, 40, block), -1);
  EXPECT_EQ(FindSevenOfFiveC(cv::Mat(), 22, 40, block), -1);
  EXPECT_TRUE(block.columns.empty());
}

// ---- ReadOptionBoxesC on input it cannot read ---------------------------

struct RefusedCase {
  const char* name;
  cv::Mat image;
};

std::vector<RefusedCase> RefusedCases() {
  cv::Mat range49(300, 400, CV_8UC1, cv::Scalar(200));
  DrawFrame(range49, cv::Rect(20, 20, 360, 260), 151);
  cv::Mat framedBlank(300, 400, CV_8UC1, cv::Scalar(kPaper));
  DrawFrame(framedBlank, cv::Rect(5, 5, 390, 290), kInk);
  return {
      {"empty", cv::Mat()},
      {"grey range 49", range49},
      {"no answer frame", cv::Mat(300, 400, CV_8UC1, cv::Scalar(kPaper))},
      {"a frame with no boxes", framedBlank},
      {"three channels", cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(kPaper))},
      {"one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0))},
  };
}

TEST(ReadOptionBoxesC, RefusesWhatItCannotReadAndWritesNothing) {
  for (const RefusedCase& c : RefusedCases()) {
    SCOPED_TRACE(c.name);
    AnswerMap answers = {{3, {{1, 1}}}};
    AnswerMap answers7s5 = {{2, {{5, 1}}}};
    int flag = kUnset;
    EXPECT_EQ(ReadOptionBoxesC(c.image, answers, answers7s5, &flag), -1);
    EXPECT_EQ(answers, (AnswerMap{{3, {{1, 1}}}}));
    EXPECT_EQ(answers7s5, (AnswerMap{{2, {{5, 1}}}}));
    EXPECT_EQ(flag, kUnset);
  }
}

}  // namespace
