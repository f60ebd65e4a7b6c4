// A script call into a bound native function, timed inside the web process:
// the page calls a.b.c.noop (render_test_extension.cpp) in a loop, times the
// loop with performance.now() and reports the time per call back by a
// process message. A plain script function in the same loop is the baseline
// (performance.now() is coarse in WebKit: that figure is near zero).
// Needs a display (Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/tests/render_test_page.h"

namespace {

constexpr int kCallsPerBatch = 5000;

constexpr char kPage[] = R"(<!DOCTYPE html><html><body><script>
function plain(x) { return x + 1; }
function runBatch(n, bound) {
  var x = 0;
  var t0 = performance.now();
  if (bound) { for (var i = 0; i < n; i++) x = a.b.c.noop(x); }
  else { for (var i = 0; i < n; i++) x = plain(x); }
  var t1 = performance.now();
  a.b.c.send('bench', (t1 - t0) * 1000 / n, x);
  return x;
}
</script></body></html>)";

webtest::RenderPage* Page() {
  static std::unique_ptr<webtest::RenderPage> page;
  if (!page) {
    page = std::make_unique<webtest::RenderPage>("bench", "/");
    if (!page->LoadHtml(kPage)) {
      std::fprintf(stderr, "the bench page did not load\n");
      std::exit(1);
    }
  }
  return page.get();
}

void ReportCalls(benchmark::State& state, bool bound) {
  webtest::RenderPage* page = Page();
  std::vector<double> perCallUs;
  for (auto _ : state) {
    std::string x = page->Eval("runBatch(" + std::to_string(kCallsPerBatch) + ", " + (bound ? "true" : "false") + ")");
    webtest::RenderPage::Received got;
    if (x != std::to_string(kCallsPerBatch) || !page->WaitForMessage("bench", got)) {
      state.SkipWithError("the page did not report");
      return;
    }
    double us = got.message.arguments.GetDouble(0);
    perCallUs.push_back(us);
    state.SetIterationTime(us * kCallsPerBatch / 1e6);
  }
  std::sort(perCallUs.begin(), perCallUs.end());
  state.counters["median_us_per_call"] = perCallUs.empty() ? 0 : perCallUs[perCallUs.size() / 2];
  state.counters["calls_per_iteration"] = kCallsPerBatch;
}

void BM_ScriptCallIntoBoundFunction(benchmark::State& state) { ReportCalls(state, true); }
void BM_ScriptCallIntoScriptFunction(benchmark::State& state) { ReportCalls(state, false); }

BENCHMARK(BM_ScriptCallIntoBoundFunction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_ScriptCallIntoScriptFunction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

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
