// Loading the address picker's region lists from the generated
// config/address.db: the work OpenAddressDb does at its first call at
// start-up (open, check the table, read every row into the three lists).
// Goal: 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "testing/tree_paths.h"
#include "ui/address_db.h"

namespace {

void BM_LoadRegionLists(benchmark::State& state) {
  const std::string path = testenv::BuildPath(BRELO_ADDRESS_DB);
  const std::string error = "cannot read " + path;
  sRegionLists lists;
  for (auto _ : state) {
    if (!LoadRegionLists(path, lists)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(lists.districts.data());
  }
  state.counters["rows"] = static_cast<double>(lists.provinces.size() + lists.cities.size() + lists.districts.size());
}
BENCHMARK(BM_LoadRegionLists)->Unit(benchmark::kMillisecond);

// Every call after the first answers from the loaded flag.
void BM_OpenAddressDbLaterCalls(benchmark::State& state) {
  const std::string path = testenv::BuildPath(BRELO_ADDRESS_DB);
  if (!OpenAddressDbAt(path)) {
    state.SkipWithError(("cannot read " + path).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(OpenAddressDbAt(path));
}
BENCHMARK(BM_OpenAddressDbLaterCalls);

}  // namespace

BENCHMARK_MAIN();
