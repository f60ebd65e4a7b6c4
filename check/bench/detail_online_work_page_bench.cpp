// The online results page sorting a class of 60 students and filling its
// list again, as a choice from a sort menu does: the rows ordered and 60
// rows built and added, then (second case) the window painted. Listening-
// speaking results, 45 of the 60 handed in. Goal: at most 10 ms a sort.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "check/detail_online_work_page.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"

namespace {

class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "ResultsPageBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new ZDetailOnlineWorkPage;
    m_PaintManager.AttachDialog(page);
  }
  ZDetailOnlineWorkPage* page = nullptr;
};

void ShowClass(ZDetailOnlineWorkPage& page) {
  WorkInfo4 item;
  item.moduleId = 15;
  item.workId = "bench-work";
  item.versionId = "v-15";
  item.resourceName = "Unit 1 听说训练";
  std::vector<WorkMemberRecord> members;
  std::vector<DoWorkRecord> submissions;
  for (int i = 0; i < 60; ++i) {
    members.push_back({1000 + i, "学生" + std::to_string(i), i % 3});
    if (i % 4 == 3) continue;
    DoWorkRecord record;
    record.nUserId = 1000 + i;
    record.nModuleId = 15;
    record.strDoWorkId = "dw-" + std::to_string(i);
    record.nSubmitDate = 1700000000 + 37 * i;
    record.bSubjectiveHadCorrected = i % 2;
    record.AnswersContentOfTingShuoMoKao.scores.fActualScore = static_cast<float>((i * 7) % 23) + 0.5f;
    submissions.push_back(record);
  }
  page.ShowResults(item, submissions, members);
}

void SortAndRefill(benchmark::State& state, bool paint) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  PageWindow window;
  window.Create(nullptr, "results", WS_POPUP, 0, 0, 0, 949, 700);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  ShowClass(*window.page);
  host->Paint(true);
  int mode = 0;
  for (auto _ : state) {
    mode = (mode + 1) % 4;
    window.page->SortRows(mode);
    if (paint) host->Paint(true);
  }
  if (window.page->GetList()->GetCount() != 60) state.SkipWithError("the list lost rows");
  window.Close(0);
}

void BM_SortAndRefill60Rows(benchmark::State& state) { SortAndRefill(state, false); }
void BM_SortRefillAndPaint60Rows(benchmark::State& state) { SortAndRefill(state, true); }
BENCHMARK(BM_SortAndRefill60Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRefillAndPaint60Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
