// Run splitting: the masks of the finders and of template learning.
#include <gtest/gtest.h>

#include "vezezevora/code/run_splitting.h"

namespace {

// One mask and the run lists expected from it; runs are half-open pairs, so {2, 5} covers bytes 2,
// 3 and 4.
struct MaskCase {
  std::vector<uint8_t> mask;
  // Every run of equal bytes, in order, tiling the whole mask.
  RunList split;
  RunList clear;
  RunList set;
};

TEST(RunSplitting, MasksGiveTheirRuns) {
  const MaskCase cases[] = {
      {{}, {}, {}, {}},
      {{0, 0, 0}, {{0, 3}}, {{0, 3}}, {}},
      {{255, 255}, {{0, 2}}, {}, {{0, 2}}},
      {{0, 0, 255, 255, 255, 0}, {{0, 2}, {2, 5}, {5, 6}}, {{0, 2}, {5, 6}}, {{2, 5}}},
      {{255, 0}, {{0, 1}, {1, 2}}, {{1, 2}}, {{0, 1}}},
      // Three values are still cut by parity: (2, 3) holds 255 but is "clear".
      {{0, 128, 255}, {{0, 1}, {1, 2}, {2, 3}}, {{0, 1}, {2, 3}}, {{1, 2}}},
  };
  for (const MaskCase& c : cases) {
    RunList split, clear, set;
    // The three calls take the same mask into separate lists, so each expectation is checked on
    // its own.
    SplitRuns(c.mask, split);
    ClearRuns(c.mask, clear);
    SetRuns(c.mask, set);
    EXPECT_EQ(split, c.split) << "mask of " << c.mask.size();
    EXPECT_EQ(clear, c.clear) << "mask of " << c.mask.size();
    EXPECT_EQ(set, c.set) << "mask of " << c.mask.size();
  }
}

TEST(RunSplitting, AppendsBehindRunsAlreadyThere) {
  RunList runs{{7, 9}};
  // The new run {1, 2} lands behind {7, 9}; a caller wanting only fresh runs must empty the list
  // first.
  SetRuns({0, 255, 0}, runs);
  EXPECT_EQ(runs, (RunList{{7, 9}, {1, 2}}));
}

TEST(RunSplitting, MaskBytesReadsAViewRowByRow) {
  cv::Mat image = (cv::Mat_<uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6);
  // col(1) is a view whose bytes are three apart in memory, yet the bytes come back as 2 then 5,
  // top row first.
  EXPECT_EQ(MaskBytes(image.col(1)), (std::vector<uint8_t>{2, 5}));
  EXPECT_EQ(MaskBytes(image.row(1)), (std::vector<uint8_t>{4, 5, 6}));
}

}  // namespace
