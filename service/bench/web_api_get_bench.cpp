// Token-authenticated GETs over loopback against the stand-in service, 1,000
// calls per run: the bare GET of the class list (a new transport per call,
// as every operation does it), and the whole GetMyClasses operation on top
// of it (parse, records, cache write).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "service/service_http.h"
#include "service/service_url.h"
#include "service/tests/fake_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "store/user_relation_db.h"

namespace {

constexpr int kCalls = 1000;

std::string ClassListUrl() {
  return webapi::ServiceUrl(webapi::WorkHost(), "/v4/relation/class/get_my_classes?",
                            ZWebApiObj::GetInstance()->GetAuthQuery())
      .Add("version", 3)
      .Add("brandId", webapi::BrandId())
      .str();
}

void BM_TokenAuthenticatedGet(benchmark::State& state) {
  const std::string url = ClassListUrl();
  for (auto _ : state) {
    std::string body = webapi::HttpGet(url);
    if (body.size() < 100) state.SkipWithError("the class list did not come");
    benchmark::DoNotOptimize(body);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TokenAuthenticatedGet)->Iterations(kCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetMyClasses(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<ClassRecord> classes;
    if (ZWebApiObj::GetInstance()->GetMyClasses(classes) != 1) state.SkipWithError("GetMyClasses failed");
    benchmark::DoNotOptimize(classes);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetMyClasses)->Iterations(kCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Signs the demo teacher in by token, makes it the teacher the service's
// caches are keyed by, and opens the teacher's database, which GetMyClasses
// writes.
std::string SignInDemoTeacher() {
  TokenRecord token;
  if (ZWebApiObj::GetInstance()->RequestToken(standin::demo::kTeacherAccount, standin::demo::kTeacherPassword,
                                              token) != "success") {
    return "the demo teacher could not sign in";
  }
  service_test::FakeUser().SetUserId(standin::demo::kTeacherUserId);
  OpenUserRelationDb(standin::demo::kTeacherUserId);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksAgainstStandin(argc, argv, "web_api_get_bench", SignInDemoTeacher,
                                                       CloseUserRelationDb);
}
