// Per-card time to decode the generator's JPEG cards to grey (the "bench"
// set: 200 mildly degraded scans of every version and family) at 150 and
// 300 dpi, by the image codec and by cv::imdecode, which it replaces in the
// library. Each card is decoded by both, alternately, keeping each one's
// fastest of three runs; prints the median and 95th percentile of each and
// the ratio of the medians (the codec must not be slower).
//
//   codec_bench [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "vezezevora/bench/bench_timing.h"
#include "vezezevora/codec/image_codec.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_sets.h"

namespace {

using marksight_bench::CardTimer;
using marksight_bench::Figures;
using marksight_bench::Timing;

// Generated on up to four threads: the generator is far slower than what is
// measured, and the machine is shared.
std::vector<std::string> MakeCards(int dpi) {
  const std::vector<cardgen::SetEntry> entries = *cardgen::NamedSet("bench", 1, dpi);
  std::vector<std::string> cards(entries.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next++; k < entries.size(); k = next++) {
      std::string error;
      auto card = cardgen::GenerateCard(entries[k].request, &error);
      if (!card) {
        std::fprintf(stderr, "card %zu: %s\n", k, error.c_str());
        std::exit(1);
      }
      cards[k].assign(card->bytes.begin(), card->bytes.end());
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  return cards;
}

const std::vector<std::string>& Cards(int dpi) {
  static std::map<int, std::vector<std::string>> byDpi;
  auto found = byDpi.find(dpi);
  if (found == byDpi.end()) found = byDpi.emplace(dpi, MakeCards(dpi)).first;
  return found->second;
}

std::map<std::string, Timing>& Summary() {
  static std::map<std::string, Timing> summary;
  return summary;
}

cv::Mat DecodeWithOpenCv(const std::string& bytes) {
  const cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
  return cv::imdecode(buffer, cv::IMREAD_GRAYSCALE | cv::IMREAD_IGNORE_ORIENTATION);
}

void DecodeJpegCards(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  const std::vector<std::string>& cards = Cards(dpi);
  CardTimer ours, opencv;
  for (auto _ : state) {
    for (size_t k = 0; k < cards.size(); ++k) {
      // Alternate which goes first, so neither always meets a warm cache.
      auto timeOurs = [&] {
        ours.TimeBest(3, [&] {
          cv::Mat image = image_codec::Decode(cards[k], image_codec::Colour::kGrey);
          benchmark::DoNotOptimize(image.data);
        });
      };
      auto timeOpenCv = [&] {
        opencv.TimeBest(3, [&] {
          cv::Mat image = DecodeWithOpenCv(cards[k]);
          benchmark::DoNotOptimize(image.data);
        });
      };
      if (k % 2 == 0) timeOurs(), timeOpenCv();
      else timeOpenCv(), timeOurs();
    }
  }
  const Timing a = ours.Result(), b = opencv.Result();
  state.counters["codec_median_ms"] = a.wall.median;
  state.counters["opencv_median_ms"] = b.wall.median;
  Summary()["codec/" + std::to_string(dpi)] = a;
  Summary()["opencv/" + std::to_string(dpi)] = b;
}

BENCHMARK(DecodeJpegCards)->Arg(150)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintSummary() {
  std::printf("\nper card, %zu JPEG cards per resolution, grey, fastest of 3 runs each\n", Cards(150).size());
  std::printf("%-5s %-6s %-24s %-24s %s\n", "dpi", "clock", "codec median / p95", "imdecode median / p95",
              "codec / imdecode");
  for (int dpi : {150, 300}) {
    auto codec = Summary().find("codec/" + std::to_string(dpi));
    auto opencv = Summary().find("opencv/" + std::to_string(dpi));
    if (codec == Summary().end() || opencv == Summary().end()) continue;
    for (bool cpu : {false, true}) {
      const Figures& a = cpu ? codec->second.cpu : codec->second.wall;
      const Figures& b = cpu ? opencv->second.cpu : opencv->second.wall;
      std::printf("%-5d %-6s %7.2f / %7.2f ms       %7.2f / %7.2f ms       %.3f\n", dpi, cpu ? "cpu" : "wall", a.median,
                  a.p95, b.median, b.p95, a.median / b.median);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
