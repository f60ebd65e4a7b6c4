// Cutting a one-dimensional byte mask into runs of equal values. The masks
// come from comparing a projection profile with a threshold (255 above, 0
// at or below), so the runs of 0 are blank stretches and the runs of 255
// inked ones.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

// The half-open interval [start, end) of one run; end - start >= 1.
struct Run {
  int32_t start = 0;
  int32_t end = 0;
  int32_t Length() const { return end - start; }
  bool operator==(const Run&) const = default;
};

using RunList = std::vector<Run>;

// One run for every maximal stretch of equal values of a list (bytes of a
// mask, chain lengths of the box grid), covering the list; appends to runs.
// A run ends where a value differs from the first value of the run.
template <typename Value>
void AppendEqualRuns(const std::vector<Value>& values, RunList& runs) {
  if (values.empty()) return;
  const int32_t n = static_cast<int32_t>(values.size());
  int32_t start = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (values[i] != values[start]) {
      runs.push_back({start, i});
      start = i;
    }
  }
  runs.push_back({start, n});
}

// The mask: its elements in order; a cv::Mat of bytes is read row by row.
// All three append to runs and never clear it.

// One run for every maximal stretch of equal bytes, covering the mask.
void SplitRuns(const std::vector<uint8_t>& mask, RunList& runs);
// Every second run, starting with the first run of 0. The choice is by
// parity alone: with three or more distinct values it is not a "zero" test.
void ClearRuns(const std::vector<uint8_t>& mask, RunList& runs);
// Every second run, starting with the first run that is not 0.
void SetRuns(const std::vector<uint8_t>& mask, RunList& runs);

// The bytes of a continuous or non-continuous 8-bit matrix, row by row.
std::vector<uint8_t> MaskBytes(const cv::Mat& mask);
