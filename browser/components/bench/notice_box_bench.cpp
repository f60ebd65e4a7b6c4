// The notice box from noticebox.zip on the offscreen host: each run opens
// the archive, builds the layout, fills a prompt, shows the box and paints
// it once; the time ends when the first paint is done (closing is not
// timed). Goal: at most 20 ms median. Prints the median, the 90th
// percentile and the first (cold) run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "browser/components/bench/sample_spread.h"
#include "browser/components/noticebox/notice_box.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/win/message.h"
#include "shell/zip_resource_source.h"
#include "testing/tree_paths.h"

namespace {

constexpr int kRuns = 200;

using Clock = std::chrono::steady_clock;

// Milliseconds from the call to the box's first paint.
double ShowOnce(HWND anchor) {
  CNoticeBoxUI box("张老师");
  const auto start = Clock::now();
  double ms = -1;
  // Posted before the box exists: runs in its modal loop, once it is up.
  win::PostTask(anchor, [&] {
    if (auto* host = dynamic_cast<OffscreenHost*>(box.GetHost())) host->Paint(true);
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    box.Close(1);
  });
  std::string typed;
  CNoticeBoxUI::ShowNoticeBox(typed, nullptr, box, "请输入学生的姓名", "https://homework.example",
                              noticebox::kModePrompt);
  return ms;
}

void BM_NoticeBoxFromArchive(benchmark::State& state) {
  ZipResourceSource::Install();
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR "/skin/"));
  // Tasks need a window of this thread to be posted to.
  HWND anchor = win::CreateMessageWindow({"NoticeBoxBench", "", nullptr, 0, 0},
                                         [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  std::vector<double> ms;
  double first = -1;
  for (auto _ : state) {
    ms.clear();
    for (int i = 0; i < kRuns; ++i) {
      double one = ShowOnce(anchor);
      if (one < 0) {
        state.SkipWithError("the box did not open (is noticebox.zip built?)");
        return;
      }
      if (first < 0) first = one;
      ms.push_back(one);
    }
  }
  win::DestroyWindow(anchor);
  const auto [median, p90] = SpreadOf(ms);
  state.counters["median_ms"] = median;
  state.counters["p90_ms"] = p90;
  std::printf("notice box from noticebox.zip, %d runs: median %.2f ms, 90th percentile %.2f ms, first %.2f ms "
              "(goal: median <= 20 ms)\n",
              kRuns, median, p90, first);
}
BENCHMARK(BM_NoticeBoxFromArchive)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
