// "查看" on the report page to the painted lists: the class report of the
// 45 students of 初一(5)班 asked for all work and for follow-reading from
// the stand-in on the loopback, both lists rebuilt, the window painted, in
// the main frame's 1040 x 700. The range is the term the stand-in's records
// cover, so the bars are drawn. Goal: a median of at most 200 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "reports/report_page.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "testing/percentile.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/calendar_ui.h"
#include "ui/z_combo_ui.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

// The class id looked for among the class combo's item tags and then checked against the page's
// stored class id; its report is expected to hold 45 rows.
constexpr std::int32_t kFortyFive = 52014;
// Each repetition is one timed iteration, so the median and the p95 come from 20 samples.
constexpr int kRepetitions = 20;

std::unique_ptr<toolkit::testing::TestWindow> window;
// Set by the window's factory lambda and cleared together with the window in ClosePage.
ZReportPage* page = nullptr;

SYSTEMTIME Day(int year, int month, int day) {
  SYSTEMTIME date;
  date.wYear = static_cast<std::uint16_t>(year);
  date.wMonth = static_cast<std::uint16_t>(month);
  date.wDay = static_cast<std::uint16_t>(day);
  return date;
}

// Returns an empty string when the page is ready, else the reason. The order matters: the user
// data must come from the signed-in client, and the resource path must be set before the window
// builds the page, which reads its images from it.
std::string OpenPage() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (client->GetInfoBase(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword, "") != "success")
    return "the teacher of 初一(5)班 was not signed in";
  GetUserObj().InitUserData(client->CopyUserInfo());
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  window = std::make_unique<toolkit::testing::TestWindow>([](CPaintManagerUI& manager) {
    ZBaseDialog::AddStandardFonts(manager);
    return page = new ZReportPage;
  });
  if (!window->CreateSized(1040, 700)) return "the page's window was not made";
  window->ShowWindow(true, false);
  page->LoadClassList();
  ZComboUI* combo = page->GetClassCombo();
  // The loop does not stop at a match, so the last matching item is selected; items with another
  // name are skipped.
  for (int i = 0; i < combo->GetCount(); ++i) {
    if (combo->GetItemAt(i)->GetName() == ZReportPage::kClassItem &&
        static_cast<std::int32_t>(combo->GetItemAt(i)->GetTag()) == kFortyFive)
      combo->SelectItem(i);
  }
  if (page->GetStoredClassId() != kFortyFive) return "初一(5)班 is not listed";
  page->GetFromDateField()->SetTime(Day(2023, 9, 1));
  page->GetToDateField()->SetTime(Day(2023, 12, 31));
  page->QueryReport();
  if (page->GetRows(CompletionView::kAllWork).size() != 45) return "the class report did not load";
  return {};
}

void ClosePage() {
  if (window) {
    // Pumping messages lets the close finish before the window object is destroyed; the user
    // object's work thread is stopped even when no window was made.
    window->Close(0);
    win::PumpMessages();
    window.reset();
    page = nullptr;
  }
  GetUserObj().StopWorkThread();
}

void BM_QueryToPaintedList(benchmark::State& state) {
  auto* host = static_cast<OffscreenHost*>(window->GetHost());
  // Each timed pass repeats the full query and forces a paint of the offscreen host; the counters
  // below are read from the last pass.
  for (auto _ : state) {
    page->QueryReport();
    host->Paint(true);
  }
  state.counters["students"] = static_cast<double>(page->GetRows(CompletionView::kAllWork).size());
  state.counters["most work"] = static_cast<double>(page->GetMaxima(CompletionView::kAllWork).count);
}
BENCHMARK(BM_QueryToPaintedList)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The setup closes what it opened when it fails, so a half-made page is not left behind; ClosePage
// is also the teardown after the benchmarks.
int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksAgainstStandin(
      argc, argv, "report_page_bench",
      [] {
        std::string why = OpenPage();
        if (!why.empty()) ClosePage();
        return why;
      },
      ClosePage);
}
