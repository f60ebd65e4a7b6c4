// Token-authenticated GETs over loopback against the stand-in service, 1,000
// calls per run: the bare GET of the class list (a new transport per call,
// as every operation does it), and the whole GetMyClasses operation on top
// of it (parse, records, cache write).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "service/service_http.h"
#include "service/service_url.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "userdata/user_obj.h"
#include "userdata/user_relation_db.h"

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

// The benchmark keeps its caches and the stand-in's state out of the
// developer's own folders.
std::string UsePrivateFolders() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/web-api-bench-XXXXXX";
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
    std::fprintf(stderr, "web_api_get_bench: no private folder or no brand record\n");
    return 1;
  }
  int rc = 1;
  {
    standin::testing::StandinServiceProcess service;
    TokenRecord token;
    if (!service.IsRunning()) {
      std::fprintf(stderr, "web_api_get_bench: %s\n", service.error().c_str());
    } else if (ZWebApiObj::GetInstance()->RequestToken(standin::demo::kTeacherAccount,
                                                       standin::demo::kTeacherPassword, token) != "success") {
      std::fprintf(stderr, "web_api_get_bench: the demo teacher could not sign in\n");
    } else {
      sUserInfo teacher;
      teacher.userId = standin::demo::kTeacherUserId;
      GetUserObj().SetUserInfo(teacher);
      OpenUserRelationDb(teacher.userId);
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      CloseUserRelationDb();
      rc = 0;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return rc;
}
