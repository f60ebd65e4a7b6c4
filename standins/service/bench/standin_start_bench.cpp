// How long the stand-in service takes from being started to telling its
// port: with a new data folder (schema and demo data written first) and
// with a folder it already filled.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "standins/service/testing/standin_service_process.h"

namespace {

using standin::testing::StandinServiceProcess;
using Clock = std::chrono::steady_clock;

void TimeOneStart(benchmark::State& state, const std::string& folder) {
  Clock::time_point begin = Clock::now();
  StandinServiceProcess service({folder, false, false});
  Clock::time_point told = Clock::now();
  if (!service.IsRunning()) state.SkipWithError(service.error().c_str());
  state.SetIterationTime(std::chrono::duration<double>(told - begin).count());
}

void BM_StartWithNewDemoData(benchmark::State& state) {
  for (auto _ : state) TimeOneStart(state, std::string());
}
BENCHMARK(BM_StartWithNewDemoData)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartWithExistingData(benchmark::State& state) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/standin-start-bench-XXXXXX";
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no folder");
    return;
  }
  { StandinServiceProcess seeding({folder, false, false}); }
  for (auto _ : state) TimeOneStart(state, folder);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_StartWithExistingData)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
