// The online homework list rebuilding a page after a load: ten batches of
// three contents and five classes each, every class row looking up its
// delete, collection and copy state and asking for new submissions, then
// the window painted, in the main frame's 1040 x 700. Goal: at most 16 ms a
// page.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "check/online_work_page.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/new_work_query_agent.h"

namespace {

class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "OnlineWorkBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new ZOnLineWorkPage;
    m_PaintManager.AttachDialog(page);
  }
  ZOnLineWorkPage* page = nullptr;
};

std::vector<PublishedWorkRecord> MakeBatches(int batches, int classes) {
  std::vector<PublishedWorkRecord> out(batches);
  for (int b = 0; b < batches; ++b) {
    PublishedWorkRecord& batch = out[b];
    batch.batchId = 9000 + b;
    batch.workName = "第" + std::to_string(b + 1) + "周综合作业";
    batch.publishDate = 1693526400 + b * 86400;
    for (int i = 0; i < 3; ++i) {
      WorkInfo4 content;
      content.resourceName = "Unit " + std::to_string(i + 1) + " 听说训练";
      content.speekingtype = i % 3;
      batch.workContents.push_back(content);
    }
    for (int k = 0; k < classes; ++k) {
      PublishedWorkTarget work;
      work.workId = "bench-" + std::to_string(b) + "-" + std::to_string(k);
      work.reviceObject = "三年级(" + std::to_string(k + 1) + ")班";
      batch.workList.push_back(work);
    }
  }
  return out;
}

void BM_FillRowsTenBatchesOfFiveClasses(benchmark::State& state) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  // New-submission queries go nowhere: nothing answers on this port.
  setenv("BRELO_SERVICE_ADDRESS", "127.0.0.1:9", 1);
  PageWindow window;
  window.Create(nullptr, "online list", WS_POPUP, 0, 0, 0, 1040, 700);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  window.page->SetBatchesForTesting(MakeBatches(10, 5));
  for (auto _ : state) {
    window.page->FillRows();
    host->Paint(true);
  }
  window.Close(0);
  StopNewWorkQueryAgent();
}
BENCHMARK(BM_FillRowsTenBatchesOfFiveClasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
