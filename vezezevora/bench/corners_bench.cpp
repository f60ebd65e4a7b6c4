// Per-card time of corner location and straightening (FindCornerMarks,
// OrderCornerPoints, StraightenCard) on 200 generated JPEG cards at 150 and
// at 300 dpi, beside the time to decode the same JPEG files, which is the
// floor any reading of the card pays. Prints the median and 95th percentile
// of each and the ratio of the medians; the goal is within 3x of decoding.
// Beside the wall-clock figures it prints the CPU time of the measuring
// thread, which a busy machine disturbs far less (with --threads=1 that is
// all the work; with more OpenCV threads it leaves out their share).
//
//   corners_bench [--threads=N]   N OpenCV threads (default: OpenCV's choice)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "vezezevora/bench/bench_timing.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_sets.h"

namespace {

using marksight_bench::CardTimer;
using marksight_bench::Figures;
using marksight_bench::Timing;

constexpr int kCards = 200;
const char* const kVersions[] = {"1", "2", "2.1", "3", "5"};

struct Card {
  std::vector<uchar> jpeg;
  cv::Mat image;  // decoded once, so the road is timed without the decode
};

// Mildly degraded scans of every version, JPEG quality 90, generated on up
// to four threads (the generator is far slower than what is measured; the
// machine is shared, so not on every core).
std::vector<Card> MakeCards(int dpi) {
  std::vector<Card> cards(kCards);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int k = next++; k < kCards; k = next++) {
      cardgen::CardRequest request;
      request.version = kVersions[k % 5];
      request.dpi = dpi;
      request.seed = 1000 + static_cast<uint64_t>(k);
      request.format = cardgen::ImageFormat::kJpeg;
      request.jpegQuality = 90;
      request.degrade = cardgen::RandomDegradation(request.seed, false);
      std::string error;
      auto card = cardgen::GenerateCard(request, &error);
      if (!card) {
        std::fprintf(stderr, "card %d: %s\n", k, error.c_str());
        std::exit(1);
      }
      cards[k].jpeg = card->bytes;
      cards[k].image = cv::imdecode(card->bytes, cv::IMREAD_GRAYSCALE);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  return cards;
}

const std::vector<Card>& Cards(int dpi) {
  static std::map<int, std::vector<Card>> byDpi;
  auto found = byDpi.find(dpi);
  if (found == byDpi.end()) found = byDpi.emplace(dpi, MakeCards(dpi)).first;
  return found->second;
}

// Figures of the last run of each benchmark, by name, for the summary.
std::map<std::string, Timing>& Summary() {
  static std::map<std::string, Timing> summary;
  return summary;
}

template <typename Step>
void TimePerCard(benchmark::State& state, const std::string& what, Step step) {
  const int dpi = static_cast<int>(state.range(0));
  const std::vector<Card>& cards = Cards(dpi);
  CardTimer timer;
  for (auto _ : state) {
    for (const Card& card : cards) timer.Time([&] { step(card); });
  }
  const Timing timing = timer.Result();
  state.counters["median_ms"] = timing.wall.median;
  state.counters["p95_ms"] = timing.wall.p95;
  state.counters["cpu_median_ms"] = timing.cpu.median;
  state.SetItemsProcessed(static_cast<int64_t>(timer.Count()));
  Summary()[what + "/" + std::to_string(dpi)] = timing;
}

void DecodeJpeg(benchmark::State& state) {
  TimePerCard(state, "decode", [](const Card& card) {
    cv::Mat image = cv::imdecode(card.jpeg, cv::IMREAD_GRAYSCALE);
    benchmark::DoNotOptimize(image.data);
  });
}

std::atomic<int> cardsWithoutCorners{0};

void LocateAndStraighten(benchmark::State& state) {
  TimePerCard(state, "corners", [](const Card& card) {
    RecognitionContext context;
    std::vector<cv::Point2f> corners, ordered;
    FindCornerMarks(corners, context, card.image);
    OrderCornerPoints(corners, ordered);
    if (ordered.size() != 4) {
      ++cardsWithoutCorners;
      return;
    }
    cv::Mat straight = StraightenCard(card.image, ordered[0], ordered[1], ordered[3], ordered[2], 0);
    benchmark::DoNotOptimize(straight.data);
  });
}

BENCHMARK(DecodeJpeg)->Arg(150)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LocateAndStraighten)->Arg(150)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);

void PrintSummary() {
  std::printf("\nper card, %d JPEG cards per resolution, OpenCV threads %d\n", kCards, cv::getNumThreads());
  std::printf("%-5s %-6s %-24s %-24s %s\n", "dpi", "clock", "decode median / p95", "corners median / p95",
              "ratio of medians");
  for (int dpi : {150, 300}) {
    auto decode = Summary().find("decode/" + std::to_string(dpi));
    auto corners = Summary().find("corners/" + std::to_string(dpi));
    if (decode == Summary().end() || corners == Summary().end()) continue;
    for (bool cpu : {false, true}) {
      const Figures& d = cpu ? decode->second.cpu : decode->second.wall;
      const Figures& c = cpu ? corners->second.cpu : corners->second.wall;
      std::printf("%-5d %-6s %7.2f / %7.2f ms       %7.2f / %7.2f ms       %.2f\n", dpi, cpu ? "cpu" : "wall",
                  d.median, d.p95, c.median, c.p95, c.median / d.median);
    }
  }
  if (cardsWithoutCorners > 0) std::printf("cards without four corners: %d\n", cardsWithoutCorners.load());
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], "--threads=", 10) == 0) cv::setNumThreads(std::atoi(argv[k] + 10));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
