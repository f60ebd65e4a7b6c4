// A scroll step of the student list of a class of 2,000 students, as the
// teacher meets it in the class detail panel: the list moves down a line,
// drops its rows, makes the visible ones (each a row of labels, read-only
// fields and a delete button), lays them out and the window paints; the
// dropped rows are deleted when the thread's queue runs, which is measured
// too. The panel has the size it gets on a 1000x640 class page and sits on
// the offscreen host. The class is put straight into the class cache (the
// row count) and the user object (the rows), as a load leaves them; no
// service is involved. One step per repetition, so the aggregates are over
// single steps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "testing/percentile.h"
#include "account/class_detail_panel.h"
#include "account/student_list_view.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace {

constexpr int kStudents = 2000;
constexpr int kSteps = 300;
constexpr std::int32_t kTeacherId = 7001;
constexpr std::int32_t kClassId = 61001;
constexpr std::int32_t kFirstStudentId = 3200001;
// The right side of the page: 1000 less the 202 of the class column and
// the side's insets of 20; 640 less its bottom inset of 5.
constexpr int kPanelWidth = 758;
constexpr int kPanelHeight = 635;

class PanelWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "StudentListScrollBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    panel = new ZClassDetailShowPanle;
    m_PaintManager.AttachDialog(panel);
  }

  ZClassDetailShowPanle* panel = nullptr;
};

std::unique_ptr<PanelWindow> window;
OffscreenHost* host = nullptr;

// Names of two and three characters, so the name column ellipsises none
// and the rows differ as a real class's do.
std::string StudentName(int i) {
  static const char* const kFamily[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
  static const char* const kGiven[] = {"子涵", "欣怡", "浩然", "梓萱", "宇轩", "雨桐", "俊杰", "思远", "一诺", "明"};
  return std::string(kFamily[i % 10]) + kGiven[(i / 10) % 10];
}

void FillClass() {
  sUserInfo info;
  info.userId = kTeacherId;
  GetUserObj().SetUserInfo(info);
  ClassRecord record;
  record.classId = kClassId;
  record.className = "初二(3)班";
  record.classType = 1;
  record.userRole = 2;
  record.adminUserId = kTeacherId;

  auto classObj = std::make_unique<ZClassObj>(record);
  std::unique_ptr<ClassCacheEntry> entry = MakeClassCacheEntry(record);
  entry->secondFlag = 1;
  for (int i = 0; i < kStudents; ++i) {
    ClassMemberRecord member;
    member.userId = kFirstStudentId + i;
    member.userRole = 1;
    member.userName = StudentName(i);
    classObj->AppendStudent(member);
    ClassCacheStudent cached;
    cached.member = ZStudentObj(member);
    entry->students.push_back(cached);
  }
  GetUserObj().DeleteClassObjects();
  GetUserObj().AddClassObj(std::move(classObj));
  ClearClassCache();
  AddCachedClass(std::move(entry));
}

// Empty when the list shows the class, else why not.
std::string OpenPanel() {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  FillClass();
  window = std::make_unique<PanelWindow>();
  if (!window->Create(nullptr, "bench", WS_POPUP, 0, 0, 0, kPanelWidth, kPanelHeight))
    return "the panel's window was not made";
  host = static_cast<OffscreenHost*>(window->GetHost());
  window->panel->ShowClass(kClassId);
  host->Paint(true);
  win::PumpMessages();
  ZStudentListView* list = window->panel->GetStudentList();
  if (list->NumberOfRowsInSection(0) != kStudents || list->GetStudents().size() != kStudents)
    return "the list does not show the class's 2,000 students";
  if (list->GetBody()->GetScrollRange().cy <= 0) return "the list does not scroll";
  return {};
}

void ClosePanel() {
  if (window) {
    window->Close(0);
    win::PumpMessages();
    window.reset();
  }
  ClearClassCache();
  GetUserObj().DeleteClassObjects();
}

void BM_StudentListScrollStep(benchmark::State& state) {
  ZListBody* body = window->panel->GetStudentList()->GetBody();
  for (auto _ : state) {
    if (body->GetScrollPos().cy >= body->GetScrollRange().cy)
      body->SetScrollPos({0, 0});
    else
      body->LineDown();
    host->Paint(false);
    win::PumpMessages();  // the delayed clean-up of the dropped rows
  }
  state.counters["rows_made"] = body->GetCount();
  state.counters["scroll_pos"] = body->GetScrollPos().cy;
}
BENCHMARK(BM_StudentListScrollStep)
    ->Iterations(1)
    ->Repetitions(kSteps)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string why = OpenPanel();
  if (!why.empty()) {
    ClosePanel();
    std::fprintf(stderr, "student_list_scroll_bench: %s\n", why.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ClosePanel();
  return 0;
}
