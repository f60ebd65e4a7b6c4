// The question `brelo` asks at every start before its sign-in window:
// `<install>/update Cmd_IsNeedForceUpdata` started and waited for, as
// CVestraUIApp::IsForceUpdateNeeded does. With the install found, the
// answer takes the registry entry, the version note of the install's
// `brelo` and the description from the stand-in's release on 127.0.0.1
// (the demo release is at the build's version: 33); without one, no
// request is made. The answer holds up every start, so with the install
// found it should take at most 50 ms. One question per repetition, so the
// aggregates are over single questions.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "setup/update/command_words.h"
#include "setup/update/update_check.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_bench_main.h"
#include "testing/percentile.h"
#include "testing/tree_paths.h"

namespace {

constexpr int kQuestions = 30;
constexpr DWORD kQuestionLimitMs = 30000;
constexpr char kDescriptionPath[] = "/brelo/updatedesc.xml";

std::string g_install;
standin::testing::StandinServiceProcess* g_service = nullptr;

std::string UninstallKey() { return update::UninstallKeyPath(CProjectModuleController::GetInstance()->projectname); }

// Copies the build's `brelo` and `update` into a folder "Brelo" under the
// private folders; the entry is written by the benchmark that wants it.
std::string MakeInstall(standin::testing::StandinServiceProcess& service) {
  namespace fs = std::filesystem;
  const char* home = std::getenv("HOME");
  if (!home) return "no HOME";
  g_install = std::string(home) + "/Brelo";
  std::error_code ec;
  fs::create_directories(g_install, ec);
  fs::copy_file(testenv::BuildPath(BRELO_PROGRAM), g_install + "/brelo", ec);
  if (!ec) fs::copy_file(testenv::BuildPath(UPDATE_PROGRAM), g_install + "/update", ec);
  if (ec) return "cannot copy the programs: " + ec.message();
  g_service = &service;
  return "";
}

// Runs the questions; each must be answered 33.
void AskRepeatedly(benchmark::State& state) {
  if (!g_service || !g_service->ForgetRequests()) {
    state.SkipWithError("the stand-in does not answer");
    return;
  }
  for (auto _ : state) {
    win::Process question = win::Process::Start({g_install + "/update", "Cmd_IsNeedForceUpdata"});
    if (!question.IsValid() || question.Wait(kQuestionLimitMs) != WAIT_OBJECT_0) {
      state.SkipWithError("the question did not end");
      return;
    }
    if (question.ExitCode() != update::kExitNo) {
      state.SkipWithError("the answer was not 33");
      return;
    }
  }
  state.counters["requests"] =
      benchmark::Counter(static_cast<double>(g_service->RequestsTo(kDescriptionPath).size()),
                         benchmark::Counter::kAvgIterations);
}

void BM_QuestionInstallFound(benchmark::State& state) {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  if (win::RegSetText(UninstallKey(), "DisplayName", brand.brandname) != win::RegStatus::kOk ||
      win::RegSetText(UninstallKey(), "InstallPath", g_install) != win::RegStatus::kOk) {
    state.SkipWithError("cannot write the uninstall entry");
    return;
  }
  AskRepeatedly(state);
}

void BM_QuestionNoInstall(benchmark::State& state) {
  win::RegDeleteKey(UninstallKey());
  AskRepeatedly(state);
}

BENCHMARK(BM_QuestionInstallFound)
    ->Iterations(1)
    ->Repetitions(kQuestions)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuestionNoInstall)
    ->Iterations(1)
    ->Repetitions(kQuestions)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksWithStandin(argc, argv, "update_question_bench", MakeInstall);
}
