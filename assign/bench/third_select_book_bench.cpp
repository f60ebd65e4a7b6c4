// Showing a chapter of 300 resources on page 3 of the assignment wizard, as
// the teacher meets it when the chapter's answer has arrived: the resource
// rows built in their sections (half of them follow-reading rows with two
// combos each), the window laid out and painted. The demo teacher is signed
// in; the page sits in a 1100x720 window on the offscreen host and has
// loaded the chapter once from the stand-in (canned catalogue and
// resources). Goal: 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "assign/homework_selection.h"
#include "assign/third_select_book.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

// ManyResources makes exactly this many resources, four modules of a quarter each, and OpenChapter
// refuses to run unless the page holds exactly this number.
constexpr int kResources = 300;
constexpr int kRepetitions = 30;
// How long OpenChapter pumps messages after the book click waiting for the page to become idle.
// Past it, start-up fails with "the chapter did not load".
constexpr DWORD kLoadLimitMs = 60000;

// The page is made in InitWindow, which runs during Create, so window->page stays null until
// Create succeeds.
class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "ThirdSelectBookBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new ThirdSelectBook;
    m_PaintManager.AttachDialog(page);
  }
  ThirdSelectBook* page = nullptr;
};

std::unique_ptr<PageWindow> window;
OffscreenHost* host = nullptr;

// Wraps data in the envelope ret 0, errcode 0, msg "success". The empty indentation writes it as
// one compact line.
std::string Answer(const Json::Value& data) {
  Json::Value answer(Json::objectValue);
  answer["ret"] = 0;
  answer["errcode"] = 0;
  answer["msg"] = "success";
  answer["data"] = data;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, answer);
}

// A catalogue of a single chapter with no child chapters, so the one book has one chapter to load.
std::string OneChapterCatalogue() {
  Json::Value chapter(Json::objectValue);
  chapter["id"] = "30561";
  chapter["name"] = "Unit 1";
  chapter["downLoadUrl"] = "http://download.brelo.example/package/30561.zip";
  chapter["children"] = Json::Value(Json::arrayValue);
  Json::Value data(Json::arrayValue);
  data.append(chapter);
  return Answer(data);
}

// Four modules of 75 resources each, the follow-reading ones word lists.
std::string ManyResources() {
  struct Module {
    int id;
    const char* name;
    const char* type;
  };
  // The first and third modules share an id and a name but differ in type. Both are
  // follow-reading, which gives half the rows their two combos.
  const Module modules[] = {{10, "课文跟读", "a7527f97-14e6-44ef-bf73-3039033f128e"},
                            {15, "听说训练", "fcfd6131-cdb6-4eb8-9cb9-031f710a8f15"},
                            {10, "课文跟读", "992a5055-e9d0-453f-ab40-666b4d7030bb"},
                            {124, "在线答题", "c458a8d4-e3ca-403c-b6b2-ae166e955590"}};
  Json::Value data(Json::arrayValue);
  int n = 0;
  for (const Module& module : modules) {
    Json::Value entry(Json::objectValue);
    entry["moduleInfo"]["packageCatalogueId"] = "pc-" + std::to_string(module.id);
    entry["moduleInfo"]["moduleId"] = module.id;
    entry["moduleInfo"]["moduleName"] = module.name;
    // 300 / 4 = 75 per module. n runs on across modules, so the ids stay unique: the third
    // module's first resource is n = 150, giving "p150", "v150" and name number 151.
    for (int i = 0; i < kResources / 4; ++i, ++n) {
      Json::Value resource(Json::objectValue);
      resource["parentVersionId"] = "p" + std::to_string(n);
      resource["versionId"] = "v" + std::to_string(n);
      resource["resourceName"] = std::string("Unit 1 资源 ") + std::to_string(n + 1);
      resource["resourceType"] = module.type;
      entry["resourceList"].append(resource);
    }
    data.append(entry);
  }
  return Answer(data);
}

// Nearest-rank percentile: the ceil(0.95 * n)-th smallest value. For the 30 repetitions that is
// ceil(28.5) = 29, the 29th smallest (index 28). For one run, ceil(0.95) = 1 gives that run. No
// runs gives 0.
double NinetyFifthPercentile(const std::vector<double>& runs) {
  if (runs.empty()) return 0;
  std::vector<double> sorted(runs);
  std::sort(sorted.begin(), sorted.end());
  const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

// Signs the demo teacher in, opens the page and shows the chapter once.
// Empty when ready, else why not.
std::string OpenChapter(standin::testing::StandinServiceProcess& service) {
  // Any answer other than "success" stops start-up before a window exists. The user object is then
  // filled from the client's copy of the signed-in user.
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (client->GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, "") != "success")
    return "the demo teacher was not signed in";
  GetUserObj().InitUserData(client->CopyUserInfo());

  // Set before Create, because Create builds the page.
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  window = std::make_unique<PageWindow>();
  if (!window->Create(nullptr, "bench", WS_POPUP, 0, 0, 0, 1100, 720)) return "the page's window was not made";
  // Registered as the main frame so that lookups of the main frame find this window. ClosePage
  // clears it before the window object is destroyed.
  SetMainFrameWindow(window->GetHWND());
  window->ShowWindow(true, false);
  host = static_cast<OffscreenHost*>(window->GetHost());
  ThirdSelectBook* page = window->page;
  page->EnterFromTargets("三年级(1)班;");
  if (page->GetBooks().empty()) return "the service has no books";
  // Queued after the books have loaded and before the click, so the catalogue and resource
  // requests that the click starts receive these canned answers.
  if (!service.QueueCannedAnswer("/v1/package/catalogues", 200, OneChapterCatalogue()) ||
      !service.QueueCannedAnswer("/v1/package/book_resources_v2", 200, ManyResources())) {
    return "the stand-in took no canned answers";
  }
  // Painted once so the page is laid out before its book card is looked up and clicked.
  host->Paint(true);
  CControlUI* book = window->GetPaintManager().FindControl(ThirdSelectBook::kBookButton);
  if (!book) return "no book card";
  window->GetPaintManager().SendNotify(book, "click");
  // The pump returns false when the limit passes before the page is idle.
  if (!win::PumpMessagesUntil([&] { return page->IsIdle(); }, kLoadLimitMs)) return "the chapter did not load";
  // Exactly 300 resources shows that both canned answers reached the page.
  if (page->GetChapterResources().size() != static_cast<std::size_t>(kResources)) return "the chapter has the wrong resources";
  host->Paint(true);
  return {};
}

// Also runs when start-up failed, with or without a window. The close messages are pumped before
// the main-frame handle is cleared and the window is freed. The user object's worker is stopped
// last.
void ClosePage() {
  if (window) {
    window->Close(0);
    win::PumpMessages();
    SetMainFrameWindow(nullptr);
    window.reset();
  }
  GetUserObj().StopWorkThread();
}

// The data is already loaded, so each repetition measures only rebuilding all rows and a full
// paint, with no service traffic.
void BM_ShowChapterOf300Resources(benchmark::State& state) {
  ThirdSelectBook* page = window->page;
  for (auto _ : state) {
    page->ShowChapterResources();
    host->Paint(true);
  }
  state.counters["rows"] = static_cast<double>(page->GetChapterResources().size());
}
// One iteration per repetition, wall-clock time, and only the aggregates plus the p95 above are
// reported.
BENCHMARK(BM_ShowChapterOf300Resources)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string program = "third_select_book_bench";
  if (standin::testing::UsePrivateBenchFolders(program).empty() ||
      !CProjectModuleController::GetInstance()->LoadFromResource()) {
    std::fprintf(stderr, "%s: no private folder or no brand record\n", program.c_str());
    return 1;
  }
  // Stays 1 unless the benchmarks ran.
  int rc = 1;
  {
    // Held in its own block so that it ends only after ClosePage has closed the window and stopped
    // the worker.
    standin::testing::StandinServiceProcess service;
    // A service that did not start gives its own error as the reason, and no page is opened.
    std::string why = service.IsRunning() ? OpenChapter(service) : service.error();
    if (!why.empty()) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      rc = 0;
    }
    ClosePage();
  }
  return rc;
}
