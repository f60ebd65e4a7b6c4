// 查看 on a class's collected homework to its first results painted: the
// online list of the second demo teacher (whose class has 45 students)
// against the stand-in service, every demo student's work handed in, the
// first class work with 45 submissions of its first content collected, its
// 查看 clicked, until the results page lists its students
// and the window has painted, in the main frame's 1040 x 700. The tab page
// waits 10 ms before it asks the user object for the stored results, so
// that is part of every run. Goal: at most 300 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "check/detail_online_work_page.h"
#include "check/online_work_element.h"
#include "check/online_work_page.h"
#include "check/tab_online_work_page.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/percentile.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/loading_page.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

constexpr std::size_t kWantedSubmissions = 45;
constexpr DWORD kLoadLimitMs = 60'000;
constexpr int kRepetitions = 20;

std::unique_ptr<toolkit::testing::TestWindow> window;
ZOnLineWorkPage* page = nullptr;
OffscreenHost* host = nullptr;
ZTabOnLineWorkPage* tab = nullptr;
CControlUI* viewButton = nullptr;
std::size_t submissions = 0;

bool Collected(const std::string& workId) {
  RecvDetail task;
  return GetUserObj().GetRecvState(workId, task) == 1 && (task.nState == 2 || task.nState == 3);
}

// Collects the class works of the list's pages one by one until one has
// enough submissions of its first content; its 查看 button, or null.
CControlUI* CollectAWorkWithEnoughSubmissions() {
  for (int number = 1; number <= page->GetPageCount(); ++number) {
    if (number > 1) {
      const std::int32_t firstBatch = page->GetBatches().front().batchId;
      page->OnPageChanged(number);
      if (!win::PumpMessagesUntil(
              [&] {
                return !page->GetBatches().empty() && page->GetBatches().front().batchId != firstBatch;
              },
              kLoadLimitMs))
        return nullptr;
    }
    for (const PublishedWorkRecord& batch : page->GetBatches()) {
      if (batch.workContents.empty()) continue;
      for (const PublishedWorkTarget& work : batch.workList) {
        GetUserObj().StartRecvMyFixUpJob(work.workId, batch.batchId);
        if (!win::PumpMessagesUntil([&] { return Collected(work.workId); }, kLoadLimitMs)) return nullptr;
        std::vector<DoWorkRecord> details;
        GetUserObj().GetWorkDetails(work.workId, batch.workContents.front().versionId, details);
        if (details.size() < kWantedSubmissions) continue;
        submissions = details.size();
        CChildrenElement* row = page->FindClassRow(batch.batchId, work.workId);
        return row ? window->GetPaintManager().FindSubControlByName(row, CChildrenElement::kViewButton) : nullptr;
      }
    }
  }
  return nullptr;
}

// Signs the demo teacher in and loads the list's first page. Empty when
// ready, else why not.
std::string OpenList() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (client->GetInfoBase(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword, "") != "success")
    return "the second demo teacher was not signed in";
  GetUserObj().InitUserData(client->CopyUserInfo());
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  window = std::make_unique<toolkit::testing::TestWindow>([](CPaintManagerUI& manager) {
    ZBaseDialog::AddStandardFonts(manager);
    return page = new ZOnLineWorkPage;
  });
  if (!window->CreateSized(1040, 700)) return "the page's window was not made";
  SetMainFrameWindow(window->GetHWND());
  window->ShowWindow(true, false);
  host = static_cast<OffscreenHost*>(window->GetHost());
  page->ReloadFirstPage();
  if (!win::PumpMessagesUntil([] { return !page->GetBatches().empty(); }, kLoadLimitMs))
    return "the list did not load";
  tab = static_cast<ZTabOnLineWorkPage*>(window->GetPaintManager().FindControl(ZOnLineWorkPage::kTabPage));
  if (!tab) return "no homework tab";
  viewButton = CollectAWorkWithEnoughSubmissions();
  if (!viewButton) return "no class work has 45 submissions";
  host->Paint(true);
  return {};
}

void ClosePage() {
  if (window) {
    window->Close(0);
    win::PumpMessages();
    SetMainFrameWindow(nullptr);
    window.reset();
    page = nullptr;
  }
  StopNewWorkQueryAgent();
  GetUserObj().StopWorkThread();
}

bool ResultsShown() {
  CListUI* list = tab->GetResultsPage()->GetList();
  return list && list->GetCount() > 0 && !tab->GetLoadingPage()->IsVisible();
}

void BM_ViewToFirstResultsPainted(benchmark::State& state) {
  for (auto _ : state) {
    window->GetPaintManager().SendNotify(viewButton, "click");
    if (!win::PumpMessagesUntil(ResultsShown, kLoadLimitMs)) {
      state.SkipWithError("the results did not show");
      break;
    }
    host->Paint(true);
    state.PauseTiming();
    tab->BackToList();
    host->Paint(true);
    state.ResumeTiming();
  }
  state.counters["submissions"] = static_cast<double>(submissions);
}
BENCHMARK(BM_ViewToFirstResultsPainted)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksWithStandin(
      argc, argv, "tab_online_work_page_bench",
      [](standin::testing::StandinServiceProcess& service) {
        // Every demo student hands in everything: the second teacher's
        // class of 45 has its homework complete.
        std::string why = service.SimulateHandIns(5000) != 0 ? "the hand-ins were not simulated" : OpenList();
        if (!why.empty()) ClosePage();
        return why;
      },
      ClosePage);
}
