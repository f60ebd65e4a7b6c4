// Per-card timing shared by the library's benchmarks: wall and thread CPU
// time of each card, summarised as median and 95th percentile.
#pragma once

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <time.h>

namespace marksight_bench {

struct Figures {
  double median = 0;
  double p95 = 0;
};

struct Timing {
  Figures wall;
  Figures cpu;  // of the measuring thread
};

inline double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline Figures Percentiles(std::vector<double> times) {
  if (times.empty()) return {};
  std::sort(times.begin(), times.end());
  auto at = [&times](double share) { return times[static_cast<size_t>(share * (times.size() - 1) + 0.5)]; };
  return {at(0.5), at(0.95)};
}

// Collects the times of one measured step, card by card.
class CardTimer {
 public:
  template <typename Step>
  void Time(Step&& step) {
    const double cpuStart = ThreadCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    step();
    wall_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu_.push_back(ThreadCpuMilliseconds() - cpuStart);
  }
  // The step run `runs` times, keeping its fastest run: on a shared machine
  // the other runs measure the neighbours as much as the step.
  template <typename Step>
  void TimeBest(int runs, Step&& step) {
    double bestWall = 0, bestCpu = 0;
    for (int k = 0; k < runs; ++k) {
      const double cpuStart = ThreadCpuMilliseconds();
      const auto start = std::chrono::steady_clock::now();
      step();
      const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const double cpu = ThreadCpuMilliseconds() - cpuStart;
      bestWall = k == 0 ? wall : std::min(bestWall, wall);
      bestCpu = k == 0 ? cpu : std::min(bestCpu, cpu);
    }
    wall_.push_back(bestWall);
    cpu_.push_back(bestCpu);
  }
  Timing Result() const { return {Percentiles(wall_), Percentiles(cpu_)}; }
  size_t Count() const { return wall_.size(); }

 private:
  std::vector<double> wall_;
  std::vector<double> cpu_;
};

}  // namespace marksight_bench
