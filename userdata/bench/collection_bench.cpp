// One collection of a published homework whose 45 submissions' packages are
// on disk already (a first collection fetched them): from
// ZUserObj::StartRecvMyFixUpJob, what the checking page's button calls, to
// message 1128 at the registered window, with the list fetched over
// loopback from the stand-in, the stored corrections read back, the real
// correction of every package, the merge, and the results stored again.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/win/message.h"
#include "service/json_text.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/demo_publish.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;

constexpr int kSubmissions = 45;
constexpr char kSubmitWorksPath[] = "/v2/vestrawork/get_student_submit_works";

standin::testing::StandinServiceProcess* service = nullptr;
std::string workId;
std::string listAnswer;  // the service's list cut to kSubmissions

// Two listening resources for a class of 41, handed in until there are
// more than enough submissions.
std::string Prepare() {
  sUserInfo info;
  info.userId = demo::kTeacherUserId;
  GetUserObj().SetUserInfo(info);
  if (!OpenUserRelationDb(info.userId) || !OpenWorkRecordsDb(info.userId)) return "no databases";
  ZWebApiObj& client = *ZWebApiObj::GetInstance();
  TokenRecord token;
  if (client.RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token) != "success") return "no sign-in";

  standin::testing::DemoPublishOptions options{"Unit 6 听说", {demo::kClasses[1]}, {}, 0};
  for (int unit = 1; unit <= 2; ++unit)
    options.units.push_back({"3058" + std::to_string(unit), "v3058-6" + std::to_string(unit),
                             "Unit " + std::to_string(unit) + " 听说训练", 2});
  const std::string body = standin::testing::DemoPublishBody(options);
  std::string message;
  if (!client.PublishWork(body, message)) return "not published: " + message;
  std::vector<PublishedWorkRecord> published;
  std::int32_t pageCount = 0;
  if (GetUserObj().GetPublishWorkRecords(published, 1, pageCount) != 1 || published.empty() ||
      published[0].workList.empty())
    return "not listed";
  workId = published[0].workList[0].workId;
  for (int run = 0; run * 4 < kSubmissions; ++run) {
    if (service->SimulateHandIns() != 0) return "simulate failed";
  }
  std::vector<DoWorkRecord> listed;
  if (client.GetStudentSubmitWorks(workId, listed) != 1 || listed.size() < kSubmissions) return "too few hand-ins";
  std::optional<Json::Value> answer = webapi::ParseJsonText(LoadStudentSubmitWorks(workId));
  if (!answer) return "no list answer";
  Json::Value& data = (*answer)["data"];
  data.resize(kSubmissions);
  listAnswer = webapi::CompactJson(*answer);
  return {};
}

void BM_CollectToEnd(benchmark::State& state) {
  int ends = 0;
  LPARAM counts = 0;
  HWND window = win::CreateMessageWindow({"CollectionBenchWindow", "", nullptr, 0, 0},
                                         [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
                                           if (msg == ZUserObj::kMsgRecvStopped) {
                                             ++ends;
                                             counts = lParam;
                                           }
                                           return 0;
                                         });
  GetUserObj().AddRegisteredWindow(window);
  auto collect = [&] {
    service->QueueCannedAnswer(kSubmitWorksPath, 200, listAnswer);
    const int before = ends;
    GetUserObj().StartRecvMyFixUpJob(workId, 0);
    win::PumpMessagesUntil([&] { return ends > before; });
  };
  collect();  // fetches the packages
  for (auto _ : state) {
    state.PauseTiming();
    service->QueueCannedAnswer(kSubmitWorksPath, 200, listAnswer);
    const int before = ends;
    state.ResumeTiming();
    GetUserObj().StartRecvMyFixUpJob(workId, 0);
    win::PumpMessagesUntil([&] { return ends > before; });
    if ((counts >> 16) != kSubmissions) state.SkipWithError("the collection did not end with every submission");
  }
  GetUserObj().RemoveRegisteredWindow(window);
  win::DestroyWindow(window);
  state.SetItemsProcessed(state.iterations() * kSubmissions);
}
BENCHMARK(BM_CollectToEnd)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The setup has students hand in, and each collection gets its list answer
// queued: the stand-in is kept at hand.
int main(int argc, char** argv) {
  const auto end = [] {
    // Threads the collections started end before main returns.
    GetUserObj().StopWorkThread();
    CloseWorkRecordsDb();
    service = nullptr;
  };
  return standin::testing::RunBenchmarksWithStandin(
      argc, argv, "collection_bench",
      [&end](standin::testing::StandinServiceProcess& standin) {
        service = &standin;
        std::string why = Prepare();
        if (!why.empty()) end();
        return why;
      },
      end);
}
