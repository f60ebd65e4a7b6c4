// Speed of a correction pass through the manager.
//
//   BM_CardPass/<threads>: 45 card submissions whose packages lie on disk,
//     each read through libmarksight's recognition object (made, pointed
//     at the submission's folder, reading the scanned A side, released), on
//     one pool thread and on processors + 1. Goal: the speed-up of the
//     second over the first (printed at the end) at least 0.7 x cores.
//   BM_ManagerOverhead: what the manager costs a record with a correction
//     that only stores its code (packages on disk, nothing downloaded):
//     the time of a whole pass divided by its records. Goal: at most 0.5 ms.
//
// The cards are drawn by the test card generator: versions 1 and 3 in
// turn, 200 dpi, each with its own seed, so its own answers and number.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "correct/correct_codes.h"
#include "correct/correct_mng.h"
#include "correct/do_work_record.h"
#include "correct/tests/correct_mng_pass.h"
#include "correct/work_folders.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_bench_main.h"
#include "userdata/user_obj.h"
#include "vezezevora/marksight.h"
#include "vezezevora/tests/cardgen/card_files.h"
#include "vezezevora/tests/cardgen/card_generator.h"

namespace {

constexpr std::int32_t kTeacher = 700001;
constexpr int kCards = 45;
constexpr int kOverheadRecords = 400;
constexpr char kCardName[] = "A.png";

std::string FolderOf(const DoWorkRecord& record) { return GetStudentWorkFolder(kTeacher, record); }

// Unit-test submissions of one class and paper, each with a package on disk.
std::vector<DoWorkRecord> MakeSubmissions(int count, const std::string& prefix) {
  std::vector<DoWorkRecord> records(count);
  for (int i = 0; i < count; ++i) {
    DoWorkRecord& record = records[i];
    record.nModuleId = kModuleUnitTest;
    record.eWorkType = kWorkTypeUnitTest;
    record.nClassID = 52011;
    record.nCodeId = 9;
    record.nUserId = 2000000 + i;
    record.strDoWorkId = prefix + std::to_string(i);
    record.strDoWorkPackageUrl = "http://download.brelo.example/dowork/" + record.strDoWorkId + "/Res.zip";
    CreateDirectories(FolderOf(record));
    std::FILE* package = std::fopen((FolderOf(record) + "/Res.zip").c_str(), "wb");
    if (package) {
      std::fputs("package", package);
      std::fclose(package);
    }
  }
  return records;
}

// The scanned A sides, one per card submission; false when one could not
// be drawn.
bool DrawCards(const std::vector<DoWorkRecord>& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    cardgen::CardRequest request;
    request.version = i % 2 == 0 ? "1" : "3";
    request.dpi = 200;
    request.seed = 100 + i;
    std::string error;
    std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
    if (!card || !cardgen::WriteCardFiles(*card, FolderOf(records[i]) + "/" + kCardName, &error)) {
      std::fprintf(stderr, "card %zu: %s\n", i, error.c_str());
      return false;
    }
  }
  return true;
}

// The card reading of a unit-test correction: one recognition object per
// correction, crops written into the submission's folder.
int ReadCard(DoWorkRecord* record) {
  CVezezeVoraI* reader = CreateAnswerCdObject();
  if (!reader) return record->nCorrectCode = kCorrectNoRecognizer;
  const std::string folder = FolderOf(*record);
  reader->SetWorkDir(folder.c_str(), 0);
  CardResultRecord result;
  std::string answerCode;
  int read = reader->Recognize((folder + "/" + kCardName).c_str(), std::vector<cv::Point2f>(4, cv::Point2f(0, 0)),
                               &result, &answerCode);
  ReleaseAnswerCdObject(reader);
  return record->nCorrectCode = read == 0 && !answerCode.empty() ? kCorrectOk : kCorrectCardNumberUnread;
}

// Wall milliseconds of one item over the passes of a run.
double PerItemMs(const benchmark::State& state, double seconds, std::size_t items) {
  return state.iterations() == 0 ? 0.0 : 1000.0 * seconds / (static_cast<double>(items) * state.iterations());
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs one pass and adds its wall time to seconds and the CPU time of the
// whole process (every thread, the library's own included) to cpuSeconds.
correct_test::PassOutcome TimedPass(double& seconds, double& cpuSeconds, ZCorrectMng& manager,
                                    std::vector<DoWorkRecord>& records, const correct_test::PassOptions& options) {
  auto start = std::chrono::steady_clock::now();
  double cpuStart = ProcessCpuSeconds();
  correct_test::PassOutcome pass = correct_test::DrivePass(manager, records, options);
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpuSeconds += ProcessCpuSeconds() - cpuStart;
  return pass;
}

std::vector<DoWorkRecord>& CardSubmissions() {
  static std::vector<DoWorkRecord> records = MakeSubmissions(kCards, "card-");
  return records;
}

std::map<std::size_t, double> cardPassSeconds;

void BM_CardPass(benchmark::State& state) {
  const std::size_t threads = static_cast<std::size_t>(state.range(0));
  std::vector<DoWorkRecord>& records = CardSubmissions();
  int read = 0;
  double seconds = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    ZCorrectMng manager(&ReadCard);
    correct_test::PassOptions options;
    options.poolThreads = threads;
    correct_test::PassOutcome pass = TimedPass(seconds, cpuSeconds, manager, records, options);
    if (pass.delivered.size() != records.size()) {
      state.SkipWithError("a card submission did not come back");
      return;
    }
    read = 0;
    for (const DoWorkRecord& record : records) read += record.nCorrectCode == kCorrectOk;
  }
  state.counters["cards"] = static_cast<double>(records.size());
  state.counters["read"] = read;
  state.counters["per_card_ms"] = PerItemMs(state, seconds, records.size());
  // Cores kept busy on average: above the pool's threads when the library
  // spreads one reading over several.
  state.counters["cores_busy"] = seconds > 0 ? cpuSeconds / seconds : 0.0;
}

void BM_ManagerOverhead(benchmark::State& state) {
  static std::vector<DoWorkRecord> records = MakeSubmissions(kOverheadRecords, "light-");
  auto storeCode = [](DoWorkRecord* record) { return record->nCorrectCode = kCorrectOk; };
  double seconds = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    ZCorrectMng manager(storeCode);
    correct_test::PassOutcome pass = TimedPass(seconds, cpuSeconds, manager, records, {});
    if (pass.delivered.size() != records.size()) {
      state.SkipWithError("a record did not come back");
      return;
    }
  }
  state.counters["per_record_ms"] = PerItemMs(state, seconds, records.size());
}

const std::size_t kManyThreads = std::thread::hardware_concurrency() + 1;

BENCHMARK(BM_CardPass)->Arg(1)->Arg(static_cast<std::int64_t>(kManyThreads))->Unit(benchmark::kMillisecond)
    ->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ManagerOverhead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each card pass's mean time, for the speed-up line.
class SpeedUpReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_CardPass/", 0) != 0) continue;
      std::size_t threads = std::stoul(name.substr(sizeof "BM_CardPass/" - 1));
      cardPassSeconds[threads] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string root = standin::testing::UsePrivateBenchFolders("correct_mng_bench");
  if (root.empty() || !CProjectModuleController::GetInstance()->LoadFromResource()) {
    std::fprintf(stderr, "correct_mng_bench: no private folder or no brand record\n");
    return 1;
  }
  sUserInfo teacher;
  teacher.userId = kTeacher;
  GetUserObj().SetUserInfo(teacher);
  if (!DrawCards(CardSubmissions())) return 1;

  benchmark::Initialize(&argc, argv);
  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (cardPassSeconds.count(1) && cardPassSeconds.count(kManyThreads)) {
    const double speedUp = cardPassSeconds[1] / cardPassSeconds[kManyThreads];
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("card pass speed-up on %zu threads: %.2f x (%u cores, goal %.1f x)\n", kManyThreads, speedUp, cores,
                0.7 * cores);
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
