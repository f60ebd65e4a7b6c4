// 45 marked answer cards uploaded through the score upload manager to the
// stand-in over loopback: three 60 KB images each to the image server and
// the paper post (answered by a canned acceptance, as the demo unit test
// has fewer hand-ins; ids are new each round, so every round sends its
// images). Reports the time of a batch from the first AddUploadTask to the
// last notice.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "service/service_http.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "testing/test_env.h"
#include "userdata/score_upload.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;
constexpr int kCards = 45;

class Counter : public UploadSynchronizNotify {
 public:
  void OnUploadNotify(const std::string&, int state, int) override {
    if (state == kUploadRunning) return;
    std::lock_guard hold(lock_);
    ++ended_;
    if (state == kUploadDone) ++done_;
    changed_.notify_all();
  }
  int WaitFor(int count) {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return ended_ >= count; });
    const int done = done_;
    ended_ = done_ = 0;
    return done;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int ended_ = 0;
  int done_ = 0;
};

std::string Setup() {
  ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  ZWebApiObj& client = *ZWebApiObj::GetInstance();
  TokenRecord token;
  if (client.RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token) != "success")
    return "the demo teacher could not sign in";
  sUserInfo info;
  info.userId = demo::kTeacherUserId;
  GetUserObj().SetUserInfo(info);
  if (!OpenWorkRecordsDb(demo::kTeacherUserId)) return "the work records did not open";
  return {};
}

// Through the stand-in's control, which answers whatever host the client
// names (every connection goes to the stand-in).
void QueueAcceptedPaper() {
  const std::string body = R"({"ret":0,"errcode":0,"msg":"success","data":1})";
  webapi::HttpPost("http://api.brelo.example/__control/canned?path=/v1/vestrawork/examination/correct_paper&status=200",
                   "", &body);
}

void BM_Upload45Cards(benchmark::State& state) {
  std::vector<DoWorkRecord> listed;
  ZWebApiObj::GetInstance()->GetStudentUnitTestWorks(demo::kClasses[0].classId,
                                                     static_cast<std::int32_t>(demo::kFirstUnitTestCodeId), listed);
  if (listed.empty()) {
    state.SkipWithError("no hand-ins listed");
    return;
  }
  const std::string folder = (std::filesystem::temp_directory_path() / "score_upload_bench").string();
  std::filesystem::create_directories(folder);
  const std::string image(60 * 1024, 'x');
  for (const char* name : {"/B.jpg", "/C.jpg", "/Doodle.png"}) {
    FILE* file = std::fopen((folder + name).c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
  }
  std::vector<DoWorkRecord> cards;
  for (int k = 0; k < kCards; ++k) {
    DoWorkRecord record = listed[k % listed.size()];
    record.nModuleId = kModuleUnitTest;
    record.eWorkType = kWorkTypeUnitTest;
    record.nWorkStatus = 2;
    record.scorrectresult.strPicBLocalPath = folder + "/B.jpg";
    record.scorrectresult.strPicCLocalPath = folder + "/C.jpg";
    record.scorrectresult.strPicCGraffitiPath = folder + "/Doodle.png";
    record.scorrectresult.nScoreOfPicC = 9.0f;
    cards.push_back(record);
  }
  Counter counter;
  CUploadSocreSynchronizMgr& mgr = GetUserObj().UploadSocreSynchronizMgr();
  mgr.RegisterNotify(&counter);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (int k = 0; k < kCards; ++k)
      QueueAcceptedPaper();
    state.ResumeTiming();
    for (int k = 0; k < kCards; ++k) {
      DoWorkRecord card = cards[k];
      card.strDoWorkId += "-r" + std::to_string(round) + "-" + std::to_string(k);
      mgr.AddUploadTask(card);
    }
    if (counter.WaitFor(kCards) != kCards) state.SkipWithError("an upload failed");
  }
  mgr.UnRegisterNotify(&counter);
  state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_Upload45Cards)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksAgainstStandin(argc, argv, "score_upload_bench", Setup, [] {
    GetUserObj().StopWorkThread();
    ReleaseSharedUpLoader();
    CloseWorkRecordsDb();
  });
}
