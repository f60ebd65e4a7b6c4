// Binding the shipped script components into a new context: the time the
// web process spends in LoadJsComponents for a page's context (a component
// manager made and initialised from the shipped config/jsobject.xml, every
// object built under window, config/external.js run), measured inside the
// web process by the script-component extension and reported per load.
// Goal: median 30 ms or less. Needs a display (Xvfb).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/bench/sample_spread.h"
#include "platform/web/tests/render_test_page.h"
#include "testing/tree_paths.h"

namespace {

constexpr char kPage[] = "<!DOCTYPE html><html><body><p>bench</p></body></html>";

webtest::RenderPage* Page() {
  static std::unique_ptr<webtest::RenderPage> page;
  if (!page) {
    page = std::make_unique<webtest::RenderPage>("projname=bench", testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR),
                                                 testenv::BuildPath(BRELO_JSOBJECT_EXTENSION_DIR));
  }
  return page.get();
}

// The load times the extension measured since the last question.
std::vector<double> TakeLoadTimes(webtest::RenderPage* page) {
  std::vector<double> times;
  webtest::RenderPage::Received got;
  if (!page->Context().SendToPage(page->View(), {"loadTimes", {}}) || !page->WaitForMessage("loadTimesResult", got)) {
    return times;
  }
  for (std::size_t i = 0; i < got.message.arguments.GetSize(); ++i) times.push_back(got.message.arguments.GetDouble(i));
  return times;
}

void BM_BindShippedComponentsIntoNewContext(benchmark::State& state) {
  webtest::RenderPage* page = Page();
  std::vector<double> all;
  for (auto _ : state) {
    if (!page->LoadHtml(kPage) || page->Eval("typeof external1.add") != "function") {
      state.SkipWithError("the page did not load with its components");
      return;
    }
    std::vector<double> times = TakeLoadTimes(page);
    if (times.empty()) {
      state.SkipWithError("the extension did not report");
      return;
    }
    // The page's own context is the last one made.
    all.push_back(times.back());
    state.SetIterationTime(times.back() / 1e6);
  }
  const SampleSpread micros = SpreadOf(all);
  const double median = micros.median / 1000;
  const double p90 = micros.p90 / 1000;
  state.counters["median_ms"] = median;
  state.counters["p90_ms"] = p90;
  std::printf("bind shipped components into a new context: median %.2f ms, p90 %.2f ms over %zu loads (goal <= 30 ms)\n",
              median, p90, all.size());
}

BENCHMARK(BM_BindShippedComponentsIntoNewContext)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  std::string why = webtest::RenderPage::OpenDisplay();
  if (!why.empty()) {
    std::fprintf(stderr, "%s: run it under a display (Xvfb)\n", why.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
