// InitCefObject to the end of a loopback page's load (11035 with lParam 0
// at the host window) on the GTK host of the display the benchmark runs on
// (Xvfb). Warm: the web process and the server run before the first timed
// call, which is reported apart. Each run gets a new component and host
// window. Goal: at most 500 ms median. Prints the median, the 90th
// percentile and the cold run.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/bench/sample_spread.h"
#include "browser/components/navcore/browser_view_platform.h"
#include "browser/components/navcore/navcore.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/http/tests/local_servers.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/web/web_context.h"
#include "platform/win/message.h"
#include "testing/tree_paths.h"

namespace {

constexpr int kRuns = 25;

using Clock = std::chrono::steady_clock;

class Host : public toolkit::testing::TestWindow {
 public:
  Host()
      : TestWindow([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "NavcoreBenchHost") {}
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (msg == navcore::kMsgLoadState && lParam == 0) loadEnded = true;
    if (msg == navcore::kMsgTitleChanged) delete[] reinterpret_cast<char*>(lParam);
    return TestWindow::HandleCustomMessage(msg, wParam, lParam, handled);
  }
  bool loadEnded = false;
};

// Milliseconds from InitCefObject to 11035 with 0; negative on failure.
double LoadOnce(const std::string& url) {
  Host host;
  if (!host.CreateSized(800, 600)) return -1;
  host.ShowWindow(true, true);
  win::PumpMessagesUntil([&] { return xinput::Viewable(host); }, 5000);
  auto* navcore = new ComObject<Navcore>();
  navcore->AddRef();
  const auto start = Clock::now();
  double ms = -1;
  if (navcore->InitCefObject(host.GetHWND(), url, true, 0) &&
      win::PumpMessagesUntil([&] { return host.loadEnded; }, 20000)) {
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  navcore->CloseBrowser();
  navcore->Release();
  host.Close(0);
  win::PumpMessagesUntil([] { return false; }, 50);
  return ms;
}

void BM_InitCefObjectToLoadEnd(benchmark::State& state) {
  if (std::string why = xinput::OpenTestDisplay(); !why.empty()) {
    state.SkipWithError(("no display: " + why).c_str());
    return;
  }
  Helper::SetProcessContext("", testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR));
  web::WebContext::Options options;
  options.extensionFolder = testenv::BuildPath(NAVCORE_RENDER_EXTENSION_DIR);
  options.acceptLanguage = navcore::kAcceptLanguage;
  web::WebContext context(options);
  navcore::SetWebContext(&context);

  http::testing::LocalHttpServer server;
  server.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><head><meta charset='utf-8'><title>作业</title></head><body>作业页</body></html>",
                         "text/html; charset=utf-8");
  });
  server.Start();

  double cold = LoadOnce(server.Url("/warm.html"));
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (int i = 0; i < kRuns; ++i) {
      double one = LoadOnce(server.Url("/page" + std::to_string(i) + ".html"));
      if (one < 0) {
        state.SkipWithError("the page never ended its load");
        return;
      }
      ms.push_back(one);
    }
  }
  const auto [median, p90] = SpreadOf(ms);
  state.counters["median_ms"] = median;
  state.counters["p90_ms"] = p90;
  std::printf("InitCefObject to 11035 (0) on a loopback page, %d warm runs: median %.1f ms, 90th percentile %.1f ms, "
              "cold %.1f ms (goal: median <= 500 ms)\n",
              kRuns, median, p90, cold);
  navcore::SetWebContext(nullptr);
}
BENCHMARK(BM_InitCefObjectToLoadEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
