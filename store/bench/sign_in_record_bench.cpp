// What an offline sign-in's password check costs: the right password
// against a record an online sign-in wrote now (600,000 iterations) and one
// the first version wrote (200,000), found by user id and by name among
// other teachers' folders, one of them holding a 3 GB sparse file in its
// record's place. The hash is the cost: a guesser pays it for every guess,
// the teacher once a sign-in.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "store/sign_in_record.h"

namespace {

constexpr std::int32_t kTeacher = 1000086;
constexpr char kPassword[] = "demo@2024";

// The first version's record of the teacher as "demo" with kPassword.
constexpr char kRecordOf200k[] =
    R"({"accounts":{"demo":1700000000},"hash":"09049dcef2e5386a50426fdfc94f77806299bdedac6025df5957612fd619f9e6",)"
    R"("iterations":200000,"salt":"5b1f0c9e7a3d4e21b6a8c0f2d4e6a813","userId":1000086})"
    "\n";

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brelo-signin-bench-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// range(0): the record's iterations (600000 as written now, or 200000);
// range(1): other teachers' records beside it; range(2): 1 to sign in by
// name (the scan reads every record), 0 by user id; range(3): 1 to put a
// 3 GB sparse file in one more folder's record place.
void BM_DecideRightPassword(benchmark::State& state) {
  const std::string data = TempFolder();
  if (data.empty() || !signin_record::Remember(data, kTeacher, "demo", kPassword, 100)) {
    state.SkipWithError("cannot write the record");
    return;
  }
  if (state.range(0) == 200000) {
    std::ofstream(signin_record::RecordPath(data, kTeacher), std::ios::trunc) << kRecordOf200k;
  }
  for (std::int32_t other = 0; other < state.range(1); ++other) {
    if (!signin_record::Remember(data, 2000000 + other, "other" + std::to_string(other), "x", 100)) {
      state.SkipWithError("cannot write another record");
      return;
    }
  }
  if (state.range(3)) {
    const std::string huge = signin_record::RecordPath(data, 1000099);
    std::filesystem::create_directories(std::filesystem::path(huge).parent_path());
    std::ofstream{huge};
    if (::truncate(huge.c_str(), off_t{3} << 30) != 0) {
      state.SkipWithError("cannot make the sparse file");
      return;
    }
  }
  const std::string account = state.range(2) ? "demo" : std::to_string(kTeacher);
  for (auto _ : state) {
    const signin_record::Decision decision = signin_record::Decide(data, account, kPassword);
    if (decision.verdict != signin_record::Verdict::kRightPassword) state.SkipWithError("the password was refused");
    benchmark::DoNotOptimize(decision);
  }
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
}
BENCHMARK(BM_DecideRightPassword)
    ->ArgNames({"iterations", "others", "byName", "huge"})
    ->Args({600000, 0, 0, 0})
    ->Args({600000, 0, 1, 0})
    ->Args({600000, 50, 1, 0})
    ->Args({600000, 50, 1, 1})
    ->Args({200000, 0, 0, 0})
    ->Args({200000, 0, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
