// The marking page moving from one student to the next: the student
// selected (pictures set, card-1 box placed, card-2 display loaded, drawing
// board sized) and the window painted whole on card 2, without the 50 ms
// timer. Ten students of one unit test, each with scans of the usual sizes
// (side A 1200 x 1700, picture B 800 x 500, picture C 800 x 450) in a
// 1920 x 1080 window. Goal: at most 30 ms a student.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "check/review_paper_page.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"
#include "platform/toolkit/testing/ruled_picture.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"

namespace {

class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "ReviewPageBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new CReviewPaperPage;
    m_PaintManager.AttachDialog(page);
  }
  CReviewPaperPage* page = nullptr;
};

void WritePicture(const std::string& path, int width, int height, double shade) {
  toolkit::testing::WriteRuledPicture(path, {width, height, shade});
}

std::vector<DoWorkRecord> MakeStudents(const std::string& folder, int count) {
  std::vector<DoWorkRecord> records(count);
  for (int i = 0; i < count; ++i) {
    DoWorkRecord& record = records[i];
    record.eWorkType = kWorkTypeUnitTest;
    record.nModuleId = 5;
    record.nUserId = 100 + i;
    record.nWorkStatus = 2;
    record.strDoWorkId = "DW-" + std::to_string(i);
    record.strUserName = "学生" + std::to_string(i);
    record.strResourceName = "Unit 3 单元测试";
    UnitTestCorrectResult& result = record.scorrectresult;
    const std::string prefix = folder + "/" + std::to_string(i);
    result.strPicALocalPath = prefix + "A.png";
    result.strPicBLocalPath = prefix + "B.png";
    result.strPicCLocalPath = prefix + "C.png";
    WritePicture(result.strPicALocalPath, 1200, 1700, 0.95 - 0.01 * i);
    WritePicture(result.strPicBLocalPath, 800, 500, 0.9);
    WritePicture(result.strPicCLocalPath, 800, 450, 0.92);
    result.nScoreValueOfPicC = 15;
    result.RationalClozes = {{1, 5.0f, "took", "21", 0.0f, 2}, {2, 5.0f, "went", "22", 5.0f, 1}};
  }
  return records;
}

void BM_SwitchStudentCard2Painted(benchmark::State& state) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  char folder[] = "/tmp/review_page_bench.XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::vector<DoWorkRecord> records = MakeStudents(folder, 10);
  PageWindow window;
  window.Create(nullptr, "marking", WS_POPUP, 0, 0, 0, 1920, 1080);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  window.page->LoadStudents("DW-0", records);
  window.page->RunSelectionTimerNow();
  host->Paint(true);
  size_t next = 0;
  for (auto _ : state) {
    next = (next + 1) % records.size();
    window.page->SelectStudent(records[next].strDoWorkId);
    host->Paint(true);
  }
  window.page->ResetPage();
  window.Close(0);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SwitchStudentCard2Painted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
