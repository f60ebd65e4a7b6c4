// The unit-test results page for a class of 60 students, 45 of them with a
// corrected record kept by the user object: 查看 (ShowWork) to the painted
// table, through the page's worker, its 0x806 and the fill (goal: at most
// 300 ms); and a choice of sort order, the 60 lines ordered, built and added
// (goal: at most 10 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "check/detail_unit_test_work_page.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/user_obj.h"

namespace {

// Benchmarks the unit-test results page in an offscreen 949 x 700 popup. One case times ShowWork
// until the page's fill count moves, plus a paint. The other times SetSortMode cycling through
// four modes on a filled page. Both cases build their page through Bench, which first stores the
// class and its records in the user object via KeepClass, so ShowWork finds them by class 91001
// and code 8001. A final check that the list holds 60 lines marks the run as an error otherwise.
constexpr std::int32_t kBenchClass = 91001;
constexpr std::int32_t kBenchCode = 8001;

class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "UnitResultsBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new ZDetailUnitTestWorkPage;
    m_PaintManager.AttachDialog(page);
  }
  ZDetailUnitTestWorkPage* page = nullptr;
};

// A class of 60 in the class cache and 45 records in the user object.
void KeepClass() {
  // Every Bench calls this, and the flag makes every call after the first return at once. Both
  // benchmarks therefore share one stored class and one set of records.
  static bool kept = false;
  if (kept) return;
  kept = true;
  ClassRecord record;
  record.classId = kBenchClass;
  record.className = "三年级(9)班";
  record.schoolName = "实验小学";
  auto cls = std::make_unique<ZClassObj>(record);
  std::vector<DoWorkRecord> records;
  for (int i = 0; i < 60; ++i) {
    ClassMemberRecord member;
    member.userId = 5000 + i;
    member.userRole = 1;
    member.userName = "学生" + std::to_string(i);
    cls->AppendStudent(member);
    // Every fourth student (i = 3, 7, …, 59) gets no record: 15 of 60 are skipped, leaving 45.
    if (i % 4 == 3) continue;
    DoWorkRecord work;
    work.nUserId = member.userId;
    work.strUserName = member.userName;
    work.strDoWorkId = "ut-bench-" + std::to_string(i);
    work.nClassID = kBenchClass;
    work.nCodeId = kBenchCode;
    work.eWorkType = kWorkTypeUnitTest;
    work.nModuleId = 5;
    work.nSubmitDate = 1700000000 + 37 * i;
    work.bSubjectiveHadCorrected = i % 2;
    // Scores vary by student. For example, i = 5 gives picture A 35 % 23 = 12 and picture C 5 % 11
    // = 5, plus four clozes of 1.5 each.
    work.scorrectresult.nScoreOfPicA = static_cast<float>((i * 7) % 23);
    work.scorrectresult.RationalClozes.resize(4);
    for (RationalClozeItem& item : work.scorrectresult.RationalClozes) item.DecideScore = 1.5f;
    work.scorrectresult.nScoreOfPicC = static_cast<float>(i % 11);
    work.scorrectresult.strPicBLocalPath = "/b.jpg";
    work.scorrectresult.strPicCLocalPath = "/c.jpg";
    records.push_back(work);
  }
  GetUserObj().AddClassObj(std::move(cls));
  GetUserObj().MergeUnitTestDetails(kBenchClass, kBenchCode, records);
}

// Pumps messages until the fill count differs from the one taken before, bounded by 5000. It
// returns either way, so a fill that never comes shows up only in the final line count.
void PumpUntilFilled(ZDetailUnitTestWorkPage& page, int fills) {
  win::PumpMessagesUntil([&] { return page.GetFillCount() != fills; }, 5000);
}

struct Bench {
  Bench() {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    KeepClass();
    window.Create(nullptr, "unit results", WS_POPUP, 0, 0, 0, 949, 700);
    host = static_cast<OffscreenHost*>(window.GetHost());
  }
  ~Bench() { window.Close(0); }
  PageWindow window;
  OffscreenHost* host = nullptr;
};

void BM_ViewToPaintedTable60Students(benchmark::State& state) {
  Bench bench;
  ZDetailUnitTestWorkPage& page = *bench.window.page;
  for (auto _ : state) {
    // Taken before ShowWork, so the wait ends on the fill this call starts rather than on an
    // earlier one.
    const int fills = page.GetFillCount();
    page.ShowWork({kBenchCode, kBenchClass, "Unit 2 单元测试", 0, 0});
    PumpUntilFilled(page, fills);
    bench.host->Paint(true);
  }
  if (page.GetList()->GetCount() != 60) state.SkipWithError("the list lost lines");
}

void BM_SortAndRefill60Lines(benchmark::State& state) {
  Bench bench;
  ZDetailUnitTestWorkPage& page = *bench.window.page;
  page.ShowWork({kBenchCode, kBenchClass, "Unit 2 单元测试", 0, 0});
  // The page here is fresh, so 0 is taken as its count before the first fill.
  PumpUntilFilled(page, 0);
  int mode = 0;
  for (auto _ : state) {
    // Modes cycle 1, 2, 3, 0. Nothing is painted, so only ordering, building and adding the lines
    // is timed.
    mode = (mode + 1) % 4;
    page.SetSortMode(mode);
  }
  if (page.GetList()->GetCount() != 60) state.SkipWithError("the list lost lines");
}

BENCHMARK(BM_ViewToPaintedTable60Students)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAndRefill60Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
