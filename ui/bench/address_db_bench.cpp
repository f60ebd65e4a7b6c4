// Loading the address picker's region lists from the generated
// config/address.db: the work OpenAddressDb does at its first call at
// start-up (open, check the table, read every row into the three lists).
// Goal: 20 ms.
#include <benchmark/benchmark.h>

#include "ui/address_db.h"

namespace {

void BM_LoadRegionLists(benchmark::State& state) {
  sRegionLists lists;
  for (auto _ : state) {
    if (!LoadRegionLists(BRELO_ADDRESS_DB, lists)) {
      state.SkipWithError("cannot read " BRELO_ADDRESS_DB);
      break;
    }
    benchmark::DoNotOptimize(lists.districts.data());
  }
  state.counters["rows"] = static_cast<double>(lists.provinces.size() + lists.cities.size() + lists.districts.size());
}
BENCHMARK(BM_LoadRegionLists)->Unit(benchmark::kMillisecond);

// Every call after the first answers from the loaded flag.
void BM_OpenAddressDbLaterCalls(benchmark::State& state) {
  if (!OpenAddressDbAt(BRELO_ADDRESS_DB)) {
    state.SkipWithError("cannot read " BRELO_ADDRESS_DB);
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(OpenAddressDbAt(BRELO_ADDRESS_DB));
}
BENCHMARK(BM_OpenAddressDbLaterCalls);

}  // namespace

BENCHMARK_MAIN();
