// The two figures the benchmarks of this folder report for their samples.
#pragma once

#include <algorithm>
#include <vector>

struct SampleSpread {
  double median = 0;
  double p90 = 0;
};

// Sorts the samples in place; zeros for none.
inline SampleSpread SpreadOf(std::vector<double>& samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 9 / 10]};
}
