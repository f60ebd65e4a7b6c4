// Cost of saving one exam's results (a class of students, a paper of items)
// into "AnswerItemV3.db": the first save inserts every row, the second
// updates them all; each save is one transaction.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "store/answer_item_db.h"

namespace {

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brelo-exam-bench-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::vector<ExamResultRow> Rows(int students, int items, int score) {
  std::vector<ExamResultRow> rows;
  for (int s = 0; s < students; ++s) {
    for (int i = 0; i < items; ++i) {
      rows.push_back({std::to_string(i), "选择题", std::to_string(i + 1), 90000 + s, score, 1, i});
    }
  }
  return rows;
}

void BM_SaveExamResults(benchmark::State& state) {
  const std::string folder = TempFolder();
  ZLockedDbObj handle;
  if (folder.empty() || OpenAnswerItemDbAt(handle, folder + "/AnswerItemV3.db") != 0) {
    state.SkipWithError("cannot open the database");
    return;
  }
  const int students = static_cast<int>(state.range(0));
  const std::vector<ExamResultRow> first = Rows(students, 40, 1);
  const std::vector<ExamResultRow> second = Rows(students, 40, 2);
  std::int32_t code = 0;
  for (auto _ : state) {
    ++code;
    SaveExamResults(handle, 1, code, first);   // inserts
    SaveExamResults(handle, 1, code, second);  // updates
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(first.size() + second.size()));
  handle.db.Close();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SaveExamResults)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
