// Speed of a correction pass through the manager.
//
//   BM_CardPass/<threads>: 45 unit-test submissions whose packages lie on
//     disk, corrected by the answer-card correction (unpacking, the card
//     library's reading, objective scoring, exam rows, progress file), on
//     one pool thread and on processors + 1. Every pass starts from the
//     bare packages and fresh records; the paper's reference answers are in
//     the cache, as after the first correction of a pass. Goal: the
//     speed-up of the second over the first (printed at the end) at least
//     0.7 x cores.
//   BM_ManagerOverhead: what the manager costs a record with a correction
//     that only stores its code (packages on disk, nothing downloaded):
//     the time of a whole pass divided by its records. Goal: at most 0.5 ms.
//
// The cards are drawn by the test card generator: versions 1 and 3 in
// turn, 200 dpi JPEG, each with its own seed, so its own answers and number.
#include <benchmark/benchmark.h>
#include <json/json.h>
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
#include "records/do_work_record.h"
#include "correct/tests/correct_mng_pass.h"
#include "correct/work_folders.h"
#include "correct/refer_answer_cache.h"
#include "correct/unit_test_correct.h"
#include "shell/helpers_path.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_bench_main.h"
#include "standins/service/packages_store.h"
#include "store/answer_item_db.h"
#include "vezezevora/tests/cardgen/card_generator.h"

namespace {

constexpr std::int32_t kTeacher = 700001;
constexpr int kCards = 45;
constexpr int kOverheadRecords = 400;
constexpr std::int32_t kClass = 52011;
constexpr std::int32_t kCode = 7001;

std::string FolderOf(const DoWorkRecord& record) { return GetStudentWorkFolder(kTeacher, record); }

// The teacher's exam database, where the program keeps it; main opens it.
ZLockedDbObj answerItemDb;

bool OpenTeacherAnswerItemDb() {
  const std::string folder = CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(kTeacher);
  return CreateDirectories(folder) && OpenAnswerItemDbAt(answerItemDb, folder + "/" + kAnswerItemDbFileName) == 0;
}

// The teacher online, as the user object hands it over.
CorrectContext TeacherContext() {
  CorrectContext context;
  context.teacherId = kTeacher;
  context.answerItemDb = &answerItemDb;
  return context;
}

// Unit-test submissions of one class and paper.
std::vector<DoWorkRecord> MakeSubmissions(int count, const std::string& prefix) {
  std::vector<DoWorkRecord> records(count);
  for (int i = 0; i < count; ++i) {
    DoWorkRecord& record = records[i];
    record.nModuleId = kModuleUnitTest;
    record.eWorkType = kWorkTypeUnitTest;
    record.nClassID = kClass;
    record.nCodeId = kCode;
    record.strDoWorkId = prefix + std::to_string(i);
    record.strDoWorkPackageUrl = "http://download.brelo.example/dowork/" + record.strDoWorkId + "/Res.zip";
    record.strResourceName = "Unit 3 自测";
  }
  return records;
}

bool WriteText(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// A bare package of a trivial correction: "Res.zip" with some bytes.
bool PlaceLightPackages(const std::vector<DoWorkRecord>& records) {
  for (const DoWorkRecord& record : records) {
    if (!CreateDirectories(FolderOf(record)) || !WriteText(FolderOf(record) + "/Res.zip", "package")) return false;
  }
  return true;
}

std::string JsonText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// The package a student's app uploads for a card: the scanned A side under
// Res/media with its corner marks, "main.json" and the answer file.
bool PlaceCardPackage(const DoWorkRecord& record, std::size_t index) {
  cardgen::CardRequest request;
  request.version = index % 2 == 0 ? "1" : "3";
  request.dpi = 200;
  request.seed = 100 + index;
  request.format = cardgen::ImageFormat::kJpeg;
  std::string error;
  std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
  if (!card) {
    std::fprintf(stderr, "card %zu: %s\n", index, error.c_str());
    return false;
  }
  Json::Value head(Json::objectValue);
  head["moduleId"] = record.nModuleId;
  head["versionId"] = "v-bench-paper";
  head["resourceName"] = record.strResourceName;
  head["userAnswer"] = "userAnswer.json";
  head["refAnswer"] = "";
  Json::Value scan(Json::objectValue);
  scan["content"] = "media/a.jpg";
  scan["location"] = Json::Value(Json::arrayValue);
  for (const cv::Point2d& corner : card->truth.corners) {
    Json::Value point(Json::arrayValue);
    point.append(corner.x);
    point.append(corner.y);
    scan["location"].append(point);
  }
  Json::Value answers(Json::arrayValue);
  answers.append(scan);
  std::vector<standin::PackageFile> files = {
      {"Res/media/a.jpg", std::string(card->bytes.begin(), card->bytes.end())},
      {"Res/main.json", JsonText(head)},
      {"Res/userAnswer.json", JsonText(answers)},
  };
  return CreateDirectories(FolderOf(record)) && standin::WriteZipArchive(FolderOf(record) + "/Res.zip", files);
}

// The paper: ten single-choice questions and one with two options, as the
// card rows number them, kept where the correction looks first.
void CachePaper() {
  sReferAnswer_DanYuanCeShi paper;
  paper.strVersionId = "v-bench-paper";
  for (int sid = 1; sid <= 11; ++sid) {
    PaperQuestionItem item;
    item.nSid = sid;
    item.nQtype = sid == 11 ? 2 : 1;
    item.nIsObjective = 1;
    item.nScore = 2;
    item.strVersionId = "q" + std::to_string(sid);
    item.strShowId = std::to_string(sid);
    item.vtAnswer = {sid == 11 ? "BD" : std::string(1, static_cast<char>('A' + sid % 4))};
    paper.AnswersObj.push_back(item);
  }
  CacheReferAnswers(kCode, paper);
}

// Everything a correction left in the submission's folder goes, but the package.
void KeepOnlyPackages(const std::vector<DoWorkRecord>& records) {
  for (const DoWorkRecord& record : records) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(record), ignored)) {
      if (entry.path().filename() != "Res.zip") std::filesystem::remove_all(entry.path(), ignored);
    }
  }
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

const std::vector<DoWorkRecord>& CardSubmissions() {
  static const std::vector<DoWorkRecord> records = MakeSubmissions(kCards, "card-");
  return records;
}

std::map<std::size_t, double> cardPassSeconds;

void BM_CardPass(benchmark::State& state) {
  const std::size_t threads = static_cast<std::size_t>(state.range(0));
  std::vector<DoWorkRecord> records;
  int read = 0;
  double seconds = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KeepOnlyPackages(CardSubmissions());
    records = CardSubmissions();
    state.ResumeTiming();
    // Stores the code as the dispatch by work type does.
    ZCorrectMng manager(kTeacher, [context = TeacherContext()](DoWorkRecord* record) {
      return record->nCorrectCode = CorrectUnitTest(record, context);
    });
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
  static const bool placed = PlaceLightPackages(records);
  if (!placed) {
    state.SkipWithError("no packages");
    return;
  }
  auto storeCode = [](DoWorkRecord* record) { return record->nCorrectCode = kCorrectOk; };
  double seconds = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    ZCorrectMng manager(kTeacher, storeCode);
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
  if (!OpenTeacherAnswerItemDb()) {
    std::fprintf(stderr, "correct_mng_bench: the exam database does not open\n");
    return 1;
  }
  UserLog().Open(root + "/user-log.txt");
  CachePaper();
  for (std::size_t i = 0; i < CardSubmissions().size(); ++i) {
    if (!PlaceCardPackage(CardSubmissions()[i], i)) return 1;
  }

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
