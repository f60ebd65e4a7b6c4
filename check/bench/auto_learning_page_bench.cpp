// A book's catalogue arriving on the self-study page to the painted tree:
// 300 chapters (20 units of 14 sections), each row reading its chapter's
// stored results as the page does, the window painted, in the main frame's
// 1040 x 700. The demo teacher is signed in against the stand-in, so the
// reads go to the teacher's real (empty) results database. Goal: at most
// 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "check/auto_learning_page.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "testing/percentile.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

constexpr int kUnits = 20;
constexpr int kSectionsPerUnit = 14;
constexpr int kRepetitions = 20;

std::unique_ptr<toolkit::testing::TestWindow> window;
ZAutonomousLearningPage* page = nullptr;

// Units hold their sections as children: 20 units of 14 give 280 sections, 300 records in all.
// Every record has package 3056, and ids run like bench-3-7 for unit 3's section 7.
std::vector<BookChapterRecord> MakeCatalogue() {
  std::vector<BookChapterRecord> units(kUnits);
  for (int u = 0; u < kUnits; ++u) {
    BookChapterRecord& unit = units[u];
    unit.id = "bench-" + std::to_string(u + 1);
    unit.name = "Unit " + std::to_string(u + 1) + " My family";
    unit.packageId = 3056;
    for (int s = 0; s < kSectionsPerUnit; ++s) {
      BookChapterRecord section;
      section.id = unit.id + "-" + std::to_string(s + 1);
      section.name = "Part " + std::to_string(s + 1) + " Let's talk";
      section.packageId = 3056;
      unit.children.push_back(section);
    }
  }
  return units;
}

// Returns an empty string when the page is up, otherwise the reason it is not. The user data is
// set from the signed-in client before the window builds the page.
std::string OpenPage() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (client->GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, "") != "success")
    return "the demo teacher was not signed in";
  GetUserObj().InitUserData(client->CopyUserInfo());
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  window = std::make_unique<toolkit::testing::TestWindow>([](CPaintManagerUI& manager) {
    ZBaseDialog::AddStandardFonts(manager);
    return page = new ZAutonomousLearningPage;
  });
  if (!window->CreateSized(1040, 700)) return "the page's window was not made";
  window->ShowWindow(true, false);
  return {};
}

// Also runs after a partial OpenPage: the window part runs only if a window was made. The messages
// pumped after Close are handled before the window is destroyed. The query agent and the user work
// thread are stopped either way.
void ClosePage() {
  if (window) {
    window->Close(0);
    win::PumpMessages();
    window.reset();
    page = nullptr;
  }
  StopNewWorkQueryAgent();
  GetUserObj().StopWorkThread();
}

void BM_CatalogueToPaintedTree(benchmark::State& state) {
  auto* host = static_cast<OffscreenHost*>(window->GetHost());
  const std::vector<BookChapterRecord> catalogue = MakeCatalogue();
  for (auto _ : state) {
    // The same catalogue is shown on every pass, with query id 0 and not marked failed.
    page->ShowCatalogue(catalogue, 0, false);
    host->Paint(true);
  }
  // Reports 20 × (14 + 1) = 300, matching the records MakeCatalogue built.
  state.counters["chapters"] = static_cast<double>(kUnits * (kSectionsPerUnit + 1));
}
BENCHMARK(BM_CatalogueToPaintedTree)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksAgainstStandin(
      argc, argv, "auto_learning_page_bench",
      [] {
        std::string why = OpenPage();
        // When setup fails, what it made is torn down before the reason is returned to the runner.
        if (!why.empty()) ClosePage();
        return why;
      },
      ClosePage);
}
