// The whole sign-in job over loopback against the stand-in service: from
// ZUserObj::Login (what the sign-in button calls) to message 1124 at the
// registered window, with the password grant, the teacher's data, the
// per-user databases, services, schools, classes and students, and the
// answer-card database check. 20 sign-ins a run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "userdata/user_obj.h"

namespace {

constexpr int kSignIns = 20;

void BM_SignInTo1124(benchmark::State& state) {
  UINT outcome = 0;
  HWND window = win::CreateMessageWindow({"SignInBenchWindow", "", nullptr, 0, 0},
                                         [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
                                           if (msg == ZUserObj::kMsgLoginSucceeded || msg == ZUserObj::kMsgLoginEnded)
                                             outcome = msg;
                                           return 0;
                                         });
  GetUserObj().AddRegisteredWindow(window);
  for (auto _ : state) {
    outcome = 0;
    GetUserObj().Login(standin::demo::kTeacherAccount, standin::demo::kTeacherPassword, "");
    win::PumpMessagesUntil([&] { return outcome != 0; });
    if (outcome != ZUserObj::kMsgLoginSucceeded) state.SkipWithError("the sign-in did not end with 1124");
  }
  GetUserObj().RemoveRegisteredWindow(window);
  win::DestroyWindow(window);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignInTo1124)->Iterations(kSignIns)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmark keeps its databases and the stand-in's state out of the
// developer's own folders.
std::string UsePrivateFolders() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/sign-in-bench-XXXXXX";
  if (!mkdtemp(root.data())) return {};
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    std::string folder = root + "/" + name;
    std::filesystem::create_directories(folder);
    setenv(name, folder.c_str(), 1);
  }
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = UsePrivateFolders();
  if (root.empty() || !CProjectModuleController::GetInstance()->LoadFromResource()) {
    std::fprintf(stderr, "user_obj_sign_in_bench: no private folder or no brand record\n");
    return 1;
  }
  int rc = 1;
  {
    standin::testing::StandinServiceProcess service;
    if (!service.IsRunning()) {
      std::fprintf(stderr, "user_obj_sign_in_bench: %s\n", service.error().c_str());
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      rc = 0;
    }
    // Threads end before main returns.
    GetUserObj().StopWorkThread();
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return rc;
}
