// The whole sign-in job over loopback against the stand-in service: from
// ZUserObj::Login (what the sign-in button calls) to message 1124 at the
// registered window, with the password grant, the teacher's data, the
// per-user databases, services, schools, classes and students, and the
// answer-card database check. 20 sign-ins a run.
#include <benchmark/benchmark.h>

#include "platform/win/message.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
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

}  // namespace

int main(int argc, char** argv) {
  // Threads the sign-ins started end before main returns.
  return standin::testing::RunBenchmarksAgainstStandin(argc, argv, "user_obj_sign_in_bench", {},
                                                       [] { GetUserObj().StopWorkThread(); });
}
