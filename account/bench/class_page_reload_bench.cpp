// The class page's reload with refresh as the teacher meets it after
// changing a class: from the detail panel's "Notify_刷新班级列表", which
// posts request 101 to the page's worker, through fetching every class's
// members again from the stand-in service over loopback, to the page's
// load notification on the UI thread and the painted window. The demo
// teacher is signed in as the sign-in job leaves things; the page sits in a
// 1000x640 window on the offscreen host. One reload per repetition, so the
// aggregates are over single reloads.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "testing/percentile.h"
#include "account/class_detail_panel.h"
#include "account/class_page.h"
#include "account/class_window_openers.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/base_dialog.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"

namespace {

namespace demo = standin::demo;

constexpr int kReloads = 20;
constexpr DWORD kLoadLimitMs = 60000;

// Plays the main window: counts the page's finished loads and whether the
// last one succeeded.
class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "ClassPageReloadBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new ZClassPage;
    m_PaintManager.AttachDialog(page);
  }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == ZClassPage::kLoadFinishNotify && msg.pSender == page) {
      ++loads;
      lastLoadOk = msg.wParam == 1;
    }
    WindowImplBase::Notify(msg);
  }

  ZClassPage* page = nullptr;
  int loads = 0;
  bool lastLoadOk = false;
};

struct Bench {
  PageWindow window;
  OffscreenHost* host = nullptr;
  int windowsAsked = 0;  // message boxes, toasts and notices: none on a sound reload
  std::optional<ScopedAutoMessageHook> notices;
};
std::unique_ptr<Bench> bench;

// A failed load asks to retry in a modal message box; here it answers
// "cancel" at once and is counted, so the run reports it instead of hanging.
void InstallOpeners(Bench& b) {
  ClassWindowOpeners& open = GetClassWindowOpeners();
  open.messageBox = [&b](HWND, const std::string&, const std::string&, UINT) -> UINT {
    ++b.windowsAsked;
    return 2;
  };
  open.toast = [&b](HWND, const std::string&, UINT) { ++b.windowsAsked; };
  b.notices.emplace([&b](HWND, const std::string&, UINT) { ++b.windowsAsked; });
}

void ClosePage();

// What the sign-in job leaves behind for the demo teacher, then the page
// with its first load done. Empty when ready, else why not.
std::string SignInAndOpenPage() {
  TokenRecord token;
  const std::string granted = ZWebApiObj::GetInstance()->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token);
  if (granted != "success") return "no token for the demo teacher: " + granted;
  sUserInfo info;
  info.userId = demo::kTeacherUserId;
  GetUserObj().SetUserInfo(info);
  GetUserObj().SetBoundMobile(demo::kTeacherMobile);
  if (!OpenUserRelationDb(demo::kTeacherUserId)) return "the teacher's relation database did not open";
  GetUserObj().DeleteClassObjects();
  GetUserObj().DeleteSchoolObjects();
  GetUserObj().LoadSchoolsAndClasses();
  if (GetUserObj().GetClassCount() == 0) return "the demo teacher has no classes";

  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  bench = std::make_unique<Bench>();
  InstallOpeners(*bench);
  PageWindow& window = bench->window;
  if (!window.Create(nullptr, "bench", WS_POPUP, 0, 0, 0, 1000, 640)) return "the page's window was not made";
  SetMainFrameWindow(window.GetHWND());
  window.ShowWindow(true, false);
  bench->host = static_cast<OffscreenHost*>(window.GetHost());
  if (!win::PumpMessagesUntil([&] { return window.loads >= 1; }, kLoadLimitMs)) return "the first load did not end";
  if (!window.lastLoadOk || GetCachedClassCount() == 0) return "the first load found no classes";
  bench->host->Paint(true);
  return {};
}

std::string OpenPageSignedIn() {
  std::string why = SignInAndOpenPage();
  if (!why.empty()) ClosePage();  // the stand-in still answers while the page goes
  return why;
}

void ClosePage() {
  if (bench) {
    bench->window.Close(0);
    win::PumpMessages();
    SetMainFrameWindow(nullptr);
    bench.reset();
  }
  ResetClassWindowOpeners();
  ClearClassCache();
  GetUserObj().StopWorkThread();
}

void BM_ClassPageReloadWithRefresh(benchmark::State& state) {
  PageWindow& window = bench->window;
  ZClassDetailShowPanle* panel = window.page->GetDetailPanel();
  CPaintManagerUI& manager = window.GetPaintManager();
  for (auto _ : state) {
    const int before = window.loads;
    // Posted, as the panel does once the modify window reports a change.
    manager.SendNotify(panel, ZClassDetailShowPanle::kRefreshClassListNotify, 0, 0, true);
    const bool ended = win::PumpMessagesUntil([&] { return window.loads > before; }, kLoadLimitMs);
    bench->host->Paint(false);
    if (!ended || !window.lastLoadOk) state.SkipWithError("the reload did not load the classes");
  }
  state.counters["classes"] = static_cast<double>(GetCachedClassCount());
  state.counters["shown_students"] = static_cast<double>(GetCachedStudentCount(panel->GetClassId()));
  if (bench->windowsAsked != 0) state.SkipWithError("the page opened a window during the reloads");
}
BENCHMARK(BM_ClassPageReloadWithRefresh)
    ->Iterations(1)
    ->Repetitions(kReloads)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksAgainstStandin(argc, argv, "class_page_reload_bench", OpenPageSignedIn,
                                                       ClosePage);
}
