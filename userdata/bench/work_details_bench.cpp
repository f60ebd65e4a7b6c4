// Cost of the collected-work details on the roads a collection and the
// checking pages take: merging 10,000 corrected records into the detail map
// (a homework of ten resources, one unit test of 10,000 cards, and the same
// homework collected a second time, where every record meets its own
// submission and its files are looked at), and counting one homework's
// records among 1,000 homework entries.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "userdata/work_details.h"

namespace {

// Every merge benchmark reports items processed as iterations times this count, and the record
// builders below loop up to it.
constexpr int kRecords = 10'000;

// Each n gives a distinct user id (900000 + n) and do-work id. Example: n = 10234 gives user
// 910234, score 34 (10234 % 100) and submit count 2 (1 + 10234 % 3). All file paths lie under a
// folder named nonexistent.
DoWorkRecord Submission(int moduleId, int n, const std::string& versionId) {
  DoWorkRecord record;
  record.nModuleId = moduleId;
  record.nUserId = 900000 + n;
  record.strDoWorkId = "5f2c9a" + std::to_string(1000000 + n);
  record.strVersionId = versionId;
  record.strUserName = "学生" + std::to_string(n);
  record.strPackageId = "3058";
  record.strCId = "30585";
  record.strWorkId = "771204";
  record.fActualScore = static_cast<float>(n % 100);
  record.nSubmitCount = 1 + n % 3;
  record.nSubmitDate = 1700000000 + n;
  const std::string folder = "/nonexistent/Brelo/Data/10086/MyFixUpJob/771204/" + record.strDoWorkId;
  record.AnswersContentOfTongBuGenDu.strMainJsonFile = folder + "/Res/main.json";
  record.AnswersContentOfTongBuGenDu.strUserAnswersJsonFile = folder + "/Res/answers.json";
  record.scorrectresult.strPicALocalPath = folder + "/A.jpg";
  record.scorrectresult.strPicBLocalPath = folder + "/B.jpg";
  record.scorrectresult.strPicCLocalPath = folder + "/C.jpg";
  return record;
}

// Ten resources of a thousand students each.
std::vector<DoWorkRecord> HomeworkRecords() {
  std::vector<DoWorkRecord> records;
  // The version id cycles on n % 10, which yields ten resources of 1,000 records each. For
  // example, n = 0, 10, 20 all share "v3058-0".
  for (int n = 0; n < kRecords; ++n) records.push_back(Submission(10, n, "v3058-" + std::to_string(n % 10)));
  return records;
}

// The context is offline, and its student look-up always succeeds, echoing the asked user id with
// a fixed name. The unit-test merge therefore finds a member for every card without a class
// object.
DetailMergeContext EveryoneAMember() {
  DetailMergeContext context;
  context.offline = true;
  context.findClassStudent = [](std::int32_t, std::int32_t userId, ZStudentObj& out) {
    out.userId = userId;
    out.userName = "学生";
    return true;
  };
  return context;
}

// Building the map, running fill and destroying the map are all paused, so only merge is timed.
// Allocating and tearing down 10,000 entries does not count.
template <typename Merge, typename Fill>
void MergeIntoFreshMap(benchmark::State& state, Merge merge, Fill fill) {
  for (auto _ : state) {
    state.PauseTiming();
    auto details = std::make_unique<ZWorkDetails>();
    fill(*details);
    state.ResumeTiming();
    merge(*details);
    state.PauseTiming();
    details.reset();
    state.ResumeTiming();
  }
  // This assumes each timed merge handled kRecords records.
  state.SetItemsProcessed(state.iterations() * kRecords);
}

template <typename Merge>
void MergeIntoFreshMap(benchmark::State& state, Merge merge) {
  // With no fill step, every merge starts from an empty map.
  MergeIntoFreshMap(state, merge, [](ZWorkDetails&) {});
}

void BM_MergeHomeworkOfTenResources(benchmark::State& state) {
  const std::vector<DoWorkRecord> records = HomeworkRecords();
  MergeIntoFreshMap(state, [&](ZWorkDetails& details) {
    DetailMergeContext context;
    details.MergeWorkDetails("771204", records, context);
    // The count runs inside the timed part, and DoNotOptimize keeps its result from being
    // discarded.
    benchmark::DoNotOptimize(details.CountWorkDetails("771204"));
  });
}
BENCHMARK(BM_MergeHomeworkOfTenResources)->Unit(benchmark::kMillisecond);

void BM_MergeUnitTestOfTenThousandCards(benchmark::State& state) {
  std::vector<DoWorkRecord> cards;
  for (int n = 0; n < kRecords; ++n) cards.push_back(Submission(5, n, "paper"));
  MergeIntoFreshMap(state, [&](ZWorkDetails& details) {
    // The context is built inside the timed lambda, so its cost is included.
    DetailMergeContext context = EveryoneAMember();
    details.MergeUnitTestDetails(52011, 9, cards, context);
    benchmark::DoNotOptimize(details.CountUnitTestDetails(52011, 9));
  });
}
BENCHMARK(BM_MergeUnitTestOfTenThousandCards)->Unit(benchmark::kMillisecond);

// Only the second merge is timed.
void BM_MergeHomeworkAgain(benchmark::State& state) {
  const std::vector<DoWorkRecord> records = HomeworkRecords();
  DetailMergeContext context;
  // The same lambda serves as fill and as merge. The untimed first call fills the map, and the
  // timed second call meets every record already present.
  auto merge = [&](ZWorkDetails& details) { details.MergeWorkDetails("771204", records, context); };
  MergeIntoFreshMap(state, merge, merge);
}
BENCHMARK(BM_MergeHomeworkAgain)->Unit(benchmark::kMillisecond);

// 250 homework of four resources, 40 students each.
void BM_CountWorkDetailsAmongAThousandEntries(benchmark::State& state) {
  ZWorkDetails details;
  DetailMergeContext context;
  for (int work = 0; work < 250; ++work) {
    std::vector<DoWorkRecord> records;
    // User ids are work * 1000 + n with n < 160, so no two homework share a student. Four versions
    // per homework over 250 homework gives the 1,000 entries.
    for (int n = 0; n < 160; ++n) records.push_back(Submission(15, work * 1000 + n, "v" + std::to_string(n % 4)));
    details.MergeWorkDetails(std::to_string(770000 + work), records, context);
  }
  // This is homework 770125, the middle of the 250.
  const std::string workId = std::to_string(770000 + 125);
  for (auto _ : state) benchmark::DoNotOptimize(details.CountWorkDetails(workId));
  // The count is checked after the timing loop, so a wrong map marks the run as an error instead
  // of timing the wrong work.
  if (details.CountWorkDetails(workId) != 160) state.SkipWithError("the homework should hold 160 records");
}
BENCHMARK(BM_CountWorkDetailsAmongAThousandEntries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
