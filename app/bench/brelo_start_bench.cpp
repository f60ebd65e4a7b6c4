// `brelo` from its start (the moment this program starts it: loading its
// libraries included) to the end of the sign-in window's first paint, its
// peak memory once the main frame has painted after the demo teacher signed
// in, and
// the marking page's first reference-answer box: from the press on
// "参考答案" to the answer text on the screen, the browser engine's load
// included. Ten starts against the stand-in service on loopback, one after
// another in one private HOME (each start after the first finds the
// teacher's data as a teacher would); medians and 90th percentiles.
// Goals: start to painted sign-in window at most 60 ms, peak memory at most
// 60 MB, the first reference box at most 1.5 s.
//
// After each start a plain GTK window of the sign-in window's size
// (minimal_gtk_window), GTK started with brelo's settings, is painted on
// the same display; both count from their own initialisation, their
// libraries loaded, and the ratio of the medians is printed (goal at most
// 1.2).
//
// BRELO_BENCH_PROGRAM names another build's brelo to compare with (its UI
// script must know the "inked" step and print its clock origin). Needs a
// display (Xvfb).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/brelo_run.h"
#include "browser/components/bench/sample_spread.h"
#include "check/review_card_pages.h"
#include "check/review_paper_page.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "platform/win/process.h"
#include "testing/tree_paths.h"

namespace {

constexpr int kStarts = 10;

struct Start {
  long signInPaintedMs = -1;
  long ownSignInPaintedMs = -1;  // from brelo's initialisation
  long minimalPaintedMs = -1;
  long peakMemoryKb = -1;
  long referenceShownMs = -1;  // from the press
};

std::string Program() {
  const char* other = std::getenv("BRELO_BENCH_PROGRAM");
  return other && *other ? other : testenv::BuildPath(BRELO_PROGRAM);
}

std::string Script() {
  const std::string frame = "ZMainFrameBrelo ";
  const std::string classId = std::to_string(standin::demo::kClasses[0].classId);
  const std::string codeId = std::to_string(standin::demo::kFirstUnitTestCodeId);
  std::string script = brelo_run::SignInSteps();
  script.append("collect " + classId + " " + codeId + " 240000\n");
  script.append("review " + classId + " " + codeId + "\n");
  script.append("waitcontrol " + frame + CReviewPaperPage::kKeyboardHelpKnow + " 30000\n");
  script.append("click " + frame + CReviewPaperPage::kKeyboardHelpKnow + "\nsleep 500\n");
  script.append("click " + frame + CReviewPaperPage::kCard3Option + "\n");
  script.append("waitcontrol " + frame + reviewnames::kReferenceOption + " 30000\nsleep 300\n");
  script.append("mark reference-pressed\nclick " + frame + reviewnames::kReferenceOption + "\n");
  script.append("inked " + frame + reviewnames::kReferenceBrowser + " reference-shown 20000\n");
  script.append("post " + frame + "2824 0 6\n");  // the help menu's exit
  return script;
}

// The plain window's first paint from its own initialisation; -1 when it
// did not paint.
long MinimalWindowPaintedMs(const std::string& folder) {
  const std::string outputPath = folder + "/minimal.txt";
  const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  win::StartOptions options;
  options.stdOutput = out;
  win::Process window = win::Process::Start({testenv::BuildPath(MINIMAL_GTK_WINDOW)}, options);
  close(out);
  if (!window.IsValid() || window.Wait(30'000) != WAIT_OBJECT_0) return -1;
  std::ifstream output(outputPath);
  std::string word;
  long ms = -1;
  return output >> word >> ms && word == "painted" ? ms : -1;
}

Start OneStart(int index) {
  // In the benchmark's private folders, which go with it: a fixed name in
  // the shared temporary folder was another run's at the same time.
  const std::string folder = std::string(std::getenv("XDG_CACHE_HOME")) + "/brelo-start-" + std::to_string(index);
  std::filesystem::create_directories(folder);
  brelo_run::BreloRun run(Program(), folder, Script());
  Start start;
  if (!run.WaitForMark("reference-shown", std::chrono::seconds(300))) {
    std::fprintf(stderr, "start %d did not get through:\n%s\n", index, run.Output().c_str());
    return start;
  }
  const std::string output = run.Output();
  start.signInPaintedMs = run.MsFromStart("signin-window-painted");
  start.ownSignInPaintedMs = brelo_run::MarkOf(output, "signin-window-painted");
  start.peakMemoryKb = brelo_run::MarkOf(output, "VmHWM");
  start.referenceShownMs = brelo_run::MarkOf(output, "reference-shown") - brelo_run::MarkOf(output, "reference-pressed");
  run.WaitForExit(10'000);
  start.minimalPaintedMs = MinimalWindowPaintedMs(folder);
  return start;
}

// Of the starts that got that far.
template <typename Field>
SampleSpread SpreadOfStarts(const std::vector<Start>& starts, Field field) {
  std::vector<double> values;
  for (const Start& start : starts) {
    if (start.*field >= 0) values.push_back(static_cast<double>(start.*field));
  }
  return SpreadOf(values);
}

void BM_BreloStart(benchmark::State& state) {
  std::vector<Start> starts;
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      starts.push_back(OneStart(i));
      // What the last start left working (the browser engine's processes
      // ending, the stand-in's writes) stays out of the next one's time.
      std::this_thread::sleep_for(std::chrono::seconds(2));
    }
  }
  const SampleSpread signIn = SpreadOfStarts(starts, &Start::signInPaintedMs);
  const SampleSpread ownSignIn = SpreadOfStarts(starts, &Start::ownSignInPaintedMs);
  const SampleSpread minimal = SpreadOfStarts(starts, &Start::minimalPaintedMs);
  const double ratio = minimal.median > 0 ? ownSignIn.median / minimal.median : -1;
  const SampleSpread memory = SpreadOfStarts(starts, &Start::peakMemoryKb);
  const SampleSpread reference = SpreadOfStarts(starts, &Start::referenceShownMs);
  state.counters["signin_ms"] = signIn.median;
  state.counters["peak_MB"] = memory.median / 1024;
  state.counters["reference_ms"] = reference.median;
  state.counters["signin_to_minimal"] = ratio;
  std::printf("%s, %d starts (median / 90th percentile):\n", Program().c_str(), kStarts);
  std::printf("  start to painted sign-in window: %.0f / %.0f ms (goal <= 60 ms)\n", signIn.median, signIn.p90);
  std::printf("  from its initialisation, libraries loaded: %.0f / %.0f ms; a plain GTK window: %.0f / %.0f ms\n",
              ownSignIn.median, ownSignIn.p90, minimal.median, minimal.p90);
  std::printf("  ratio of the medians, sign-in window to plain window: %.2f (goal <= 1.2)\n", ratio);
  std::printf("  peak memory after the main frame painted (VmHWM): %.1f / %.1f MB (goal <= 60 MB)\n",
              memory.median / 1024, memory.p90 / 1024);
  std::printf("  first reference box, press to text shown: %.0f / %.0f ms (goal <= 1500 ms)\n", reference.median,
              reference.p90);
}
BENCHMARK(BM_BreloStart)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksAgainstStandin(argc, argv, "brelo_start_bench", [] {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return std::string("needs an X display (Xvfb)");
    return std::filesystem::exists(Program()) ? std::string() : Program() + " is missing";
  });
}
