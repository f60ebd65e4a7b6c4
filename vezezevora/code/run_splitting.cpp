// Run splitting of byte masks.
#include "vezezevora/code/run_splitting.h"

namespace {

// Splits the whole mask into runs, then appends every second one; runs alternate, so parity picks
// them. For example, mask {0,0,255,0} gives [0,2),[2,3),[3,4), and startOnZero keeps [0,2) and
// [3,4).
void AppendEverySecond(const std::vector<uint8_t>& mask, bool startOnZero, RunList& runs) {
  RunList all;
  SplitRuns(mask, all);
  // An empty mask has no runs, and mask[0] below would be out of range.
  if (all.empty()) return;
  const bool firstIsZero = mask[0] == 0;
  for (size_t i = firstIsZero == startOnZero ? 0 : 1; i < all.size(); i += 2) runs.push_back(all[i]);
}

}  // namespace

void SplitRuns(const std::vector<uint8_t>& mask, RunList& runs) { AppendEqualRuns(mask, runs); }

void ClearRuns(const std::vector<uint8_t>& mask, RunList& runs) { AppendEverySecond(mask, true, runs); }

void SetRuns(const std::vector<uint8_t>& mask, RunList& runs) { AppendEverySecond(mask, false, runs); }

std::vector<uint8_t> MaskBytes(const cv::Mat& mask) {
  CV_Assert(mask.empty() || mask.depth() == CV_8U);
  std::vector<uint8_t> bytes;
  bytes.reserve(mask.total() * mask.channels());
  for (int y = 0; y < mask.rows; ++y) {
    const uint8_t* row = mask.ptr<uint8_t>(y);
    // Rows are copied one at a time because a non-continuous matrix has gaps between its rows.
    bytes.insert(bytes.end(), row, row + mask.cols * mask.channels());
  }
  return bytes;
}
