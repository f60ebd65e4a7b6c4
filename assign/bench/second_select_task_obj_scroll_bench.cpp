// A scroll step of the class grid on page 2 of the assignment wizard,
// holding 500 classes, as the teacher meets it with the page at its place
// in the main window (1000 x 640): the grid moves down a line, drops its
// cells, makes the visible ones (each an option in a box, selected from the
// chosen classes), lays them out and the window paints; the dropped cells
// are deleted when the thread's queue runs, which is measured too. Every
// third class is chosen, so cells start selected as they do in use. The
// classes are put straight into the user object and the class cache, as a
// load leaves them; no service is involved. One step per repetition.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "testing/percentile.h"
#include "assign/second_select_task_obj.h"
#include "assign/z_task_class_grade_list_view.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace {

constexpr int kClasses = 500;
constexpr int kSteps = 300;
constexpr std::int32_t kTeacherId = 7001;
constexpr std::int32_t kFirstClassId = 62001;
constexpr std::int32_t kFirstStudentId = 3300001;

class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "TargetGridScrollBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new SecondSelectTaskObj;
    m_PaintManager.AttachDialog(page);
  }

  SecondSelectTaskObj* page = nullptr;
};

std::unique_ptr<PageWindow> window;
OffscreenHost* host = nullptr;

void FillClasses() {
  sUserInfo info;
  info.userId = kTeacherId;
  GetUserObj().SetUserInfo(info);
  GetUserObj().DeleteClassObjects();
  ClearClassCache();
  for (int i = 0; i < kClasses; ++i) {
    ClassRecord record;
    record.classId = kFirstClassId + i;
    record.className = "初二(" + std::to_string(i + 1) + ")班";
    record.userRole = 2;
    record.adminUserId = kTeacherId;
    auto classObj = std::make_unique<ZClassObj>(record);
    ClassMemberRecord member;
    member.userId = kFirstStudentId + i;
    member.userRole = 1;
    member.userName = "学生" + std::to_string(i + 1);
    classObj->AppendStudent(member);
    GetUserObj().AddClassObj(std::move(classObj));
    AddCachedClass(MakeClassCacheEntry(record));
  }
}

// Empty when the grid shows the classes, else why not.
std::string OpenPage() {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  FillClasses();
  window = std::make_unique<PageWindow>();
  if (!window->Create(nullptr, "bench", WS_POPUP, 0, 0, 0, 1000, 640)) return "the page's window was not made";
  host = static_cast<OffscreenHost*>(window->GetHost());
  window->page->Reset();
  host->Paint(true);
  win::PumpMessages();
  ZTaskClassGradeListView* grid = window->page->GetClassGrid();
  if (grid->NumberOfCells() != kClasses) return "the grid does not hold the 500 classes";
  if (grid->GetScrollRange().cy <= 0) return "the grid does not scroll";
  // Every third class chosen, as a teacher's clicks would.
  for (int i = 0; i < kClasses; i += 3) {
    TNotifyUI msg;
    auto option = std::make_unique<COptionUI>();
    option->SetUserData(std::to_string(kFirstClassId + i));
    option->SetTag(reinterpret_cast<UINT_PTR>(grid));
    option->Selected(true);
    msg.sType = UI_NOTIFY_SELECTCHANGED;
    msg.pSender = option.get();
    grid->Notify(msg);
  }
  if (grid->GetChosenClasses().size() != (kClasses + 2) / 3) return "the classes were not chosen";
  return {};
}

void ClosePage() {
  if (window) {
    window->Close(0);
    win::PumpMessages();
    window.reset();
  }
  ClearClassCache();
  GetUserObj().DeleteClassObjects();
}

void BM_TargetGridScrollStep(benchmark::State& state) {
  ZTaskClassGradeListView* grid = window->page->GetClassGrid();
  for (auto _ : state) {
    if (grid->GetScrollPos().cy >= grid->GetScrollRange().cy)
      grid->SetScrollPos({0, 0});
    else
      grid->LineDown();
    host->Paint(false);
    win::PumpMessages();  // the delayed clean-up of the dropped cells
  }
  state.counters["cells_made"] = grid->GetCount();
  state.counters["scroll_pos"] = grid->GetScrollPos().cy;
}
BENCHMARK(BM_TargetGridScrollStep)
    ->Iterations(1)
    ->Repetitions(kSteps)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string why = OpenPage();
  if (!why.empty()) {
    ClosePage();
    std::fprintf(stderr, "second_select_task_obj_scroll_bench: %s\n", why.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ClosePage();
  return 0;
}
