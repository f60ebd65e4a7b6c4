// SelectContentOK up to the main frame's answer: the service object in this
// process joins the chosen contents, finds the main frame of another process
// (heirloom_window_peer) and sends the text synchronously, so each timed
// call ends once that process has handled WM_COPYDATA. No browser host
// window exists for the project, so the quit that follows is only looked
// for. Goal: at most 2 ms median. Prints the median and the 90th percentile.
#include <benchmark/benchmark.h>
#include <jsc/jsc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "browser/components/bench/sample_spread.h"
#include "browser/components/heirloom/heirloom.h"
#include "browser/components/public/helper.h"
#include "browser/components/tests/heirloom_test_support.h"

namespace {

constexpr int kCalls = 2000;

void BM_SelectContentOkToAnotherProcess(benchmark::State& state) {
  const std::string project = "bench-" + std::to_string(getpid());
  heirloomtest::PeerWindow frame("ZMainFrame" + project, "", kCalls, 600, true);
  if (!frame.Ready()) {
    state.SkipWithError("the main frame's process did not start");
    return;
  }
  Helper::SetProcessContext("resurl=http://h/x sectedsection=s projname=" + project + " settype=0",
                            heirloomtest::ProgramDir());
  heirloomtest::FakeEventManager events;
  heirloomtest::FakeBindery bindery;
  heirloomtest::FakePlugbay plugbay;
  plugbay.services["EventManager"] = &events;
  plugbay.services["Bindery"] = &bindery;
  auto* object = new ComObject<Heirloom>();
  object->Init(&plugbay, "");

  JSCContext* jsc = jsc_context_new();
  web::RefPtr<web::V8Context> context = web::V8Context::Create(jsc, 1, 1, true);
  std::vector<double> micros;
  {
    web::V8ContextScope scope(context);
    web::RefPtr<web::V8Value> list;
    std::string exception;
    context->Eval("['w-101','w-102','w-103','w-104','w-105']", list, exception);
    web::RefPtr<web::V8Value> result;
    for (auto _ : state) {
      micros.clear();
      for (int i = 0; i < kCalls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        object->Execute("SelectContentOK", {list}, result);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      }
    }
  }
  object->Uninit(&plugbay);
  static_cast<IComponent*>(object)->Release();
  context->Release();
  g_object_unref(jsc);
  const bool allHandled = frame.Wait() == 0;
  Helper::ClearProcessContext();

  if (!allHandled) state.SkipWithError("the main frame did not get every text");
  const auto [median, p90] = SpreadOf(micros);
  state.counters["median_us"] = median;
  state.counters["p90_us"] = p90;
  std::printf("SelectContentOK to WM_COPYDATA handled in another process: median %.1f us, p90 %.1f us over %d calls"
              " (goal: median <= 2000 us)\n",
              median, p90, kCalls);
}
BENCHMARK(BM_SelectContentOkToAnotherProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
