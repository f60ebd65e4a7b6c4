// The mastery panel's student table of a large class: 60 students × 100
// questions (rows, class row and tutoring row, some 6,000 cells) built into
// the table box, laid out and painted offscreen in the main frame's page
// area of 949 × 700, the previous table's cells deleted. Goal: at most
// 150 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "reports/mastery_table.h"
#include "testing/percentile.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"

namespace {

constexpr int kStudents = 60;
constexpr int kQuestions = 100;
constexpr int kRepetitions = 20;

class TableWindow : public WindowImplBase {
 public:
  explicit TableWindow(CContainerUI* view) : view_(view) {}
  std::string GetWindowClassName() const override { return "KnowRateTableBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    m_PaintManager.AttachDialog(view_);
  }

 private:
  CContainerUI* view_;
};

std::vector<ExaminationOrderItem> Paper() {
  std::vector<ExaminationOrderItem> order;
  for (int i = 0; i < kQuestions; ++i) order.push_back({"item" + std::to_string(i), "q" + std::to_string(i), i + 1});
  return order;
}

// Every kind of cell: mastered with and without learning, not mastered,
// not answered; scores that rise, fall and stay.
std::vector<KnowRateStudentRecord> Class(const std::vector<ExaminationOrderItem>& order) {
  std::vector<KnowRateStudentRecord> students;
  for (int s = 0; s < kStudents; ++s) {
    KnowRateStudentRecord student{"学生" + std::to_string(s + 1), std::to_string(1000 + s),
                                  50.0f + static_cast<float>(s % 50), 50.0f + static_cast<float>((s * 7) % 50), {}};
    for (int q = 0; q < kQuestions; ++q) {
      const int kind = (s + q) % 4;
      student.questions.push_back({kind == 3 ? 0 : kind == 2 ? 2 : 1, kind == 0 ? 1 + q % 5 : 0,
                                   order[q].versionId, order[q].orderNo});
    }
    students.push_back(std::move(student));
  }
  return students;
}

void BM_MasteryTableBuiltLaidOutPainted(benchmark::State& state) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  auto* table = new ZMasteryTableBox;
  table->SetBorderColor(kMasteryLineColor);
  table->SetBorderSize(1);
  table->SetInset({1, 1, 1, 1});
  table->EnableScrollBar(true, true);
  TableWindow window(table);
  window.Create(nullptr, "bench", WS_POPUP, 0, 0, 0, 949, 700);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  const std::vector<ExaminationOrderItem> order = Paper();
  const std::vector<KnowRateStudentRecord> students = Class(order);
  const MasteryClassRows classRows = BuildClassRows(students, order);
  const std::string skin = CPaintManagerUI::GetResourcePath();
  host->Paint(true);
  win::PumpMessages();
  for (auto _ : state) {
    FillMasteryTable(table, students, order, classRows, skin);
    host->Paint(true);
    win::PumpMessages();  // the previous table's rows, deleted late
  }
  int cells = 0;
  for (int i = 0; i < table->GetCount(); ++i)
    if (auto* row = dynamic_cast<CContainerUI*>(table->GetItemAt(i))) cells += row->GetCount();
  state.counters["rows"] = table->GetCount();
  state.counters["cells"] = cells;
  window.Close(0);
  win::PumpMessages();
}
BENCHMARK(BM_MasteryTableBuiltLaidOutPainted)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
