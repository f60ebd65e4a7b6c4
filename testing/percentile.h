// The 95th percentile of a benchmark's repetitions, for
// ComputeStatistics: with one iteration a repetition, it is the 95th
// percentile of single runs (nearest rank).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace account_bench {

inline double NinetyFifthPercentile(const std::vector<double>& runs) {
  if (runs.empty()) return 0;
  std::vector<double> sorted(runs);
  std::sort(sorted.begin(), sorted.end());
  const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace account_bench
