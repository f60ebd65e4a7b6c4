// A scroll step of the virtualised views as the user meets it: the view
// drops its cells, asks its data source for the visible ones, lays them out
// and the window paints; the dropped cells are deleted when the thread's
// queue runs, which is measured too. The list has 10,000 rows of the
// default cell (a box with a centred label) under section headers every
// 100 rows; the grid has 5,000 cards of a coloured block and a label.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/z_flow_view.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_list_view.h"

namespace {

class LongList : public ZListView {
 public:
  static constexpr int kSections = 100;
  static constexpr int kRowsPerSection = 100;
  int NumberOfSections() override { return kSections; }
  ZListCell* ViewForSectionHeader(int section) override {
    auto* cell = new ZListCell;
    cell->SetNormalColor(0xfff5f6f7);
    auto* label = new CLabelUI;
    label->SetText("第" + std::to_string(section + 1) + "组");
    cell->Add(label);
    return cell;
  }
  int NumberOfRowsInSection(int) override { return kRowsPerSection; }
  int HeightForRow(int, int) override { return 40; }
};

class CardGrid : public ZFlowView, public ZFlowViewDataSource {
 public:
  CardGrid() { SetDataSource(this); }
  int NumberOfCells() override { return 5000; }
  SIZE CellSize() override { return {96, 96}; }
  CControlUI* CellAt(int index) override {
    auto* card = new ZVerticalBox;
    card->SetBkColor(0xffffffff);
    auto* cover = new CControlUI;
    cover->SetFixedHeight(64);
    cover->SetBkColor(0xff2f7cf6);
    card->Add(cover);
    auto* label = new CLabelUI;
    label->SetText("第" + std::to_string(index + 1) + "单元");
    card->Add(label);
    return card;
  }
};

class ViewWindow : public WindowImplBase {
 public:
  explicit ViewWindow(CContainerUI* view) : view_(view) {}
  std::string GetWindowClassName() const override { return "ListControlsBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    m_PaintManager.AttachDialog(view_);
  }

 private:
  CContainerUI* view_;
};

// Steps `scroller` down a line at a time, back to the top at the end.
template <typename Scroll>
void ScrollSteps(benchmark::State& state, CContainerUI* view, CContainerUI* scroller, Scroll lineDown) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));  // the skinned scroll bar
  ViewWindow window(view);
  window.Create(nullptr, "bench", WS_POPUP, 0, 0, 0, 800, 600);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  host->Paint(true);
  win::PumpMessages();
  for (auto _ : state) {
    if (scroller->GetScrollPos().cy >= scroller->GetScrollRange().cy)
      scroller->SetScrollPos({0, 0});
    else
      lineDown();
    host->Paint(false);
    win::PumpMessages();  // the delayed clean-up of the dropped cells
  }
  state.counters["cells"] = scroller->GetCount();
  window.Close(0);
  win::PumpMessages();
}

void BM_ListViewScrollStep(benchmark::State& state) {
  auto* list = new LongList;
  list->BuildLayout();
  ZListBody* body = list->GetBody();
  ScrollSteps(state, list, body, [body] { body->LineDown(); });
}
BENCHMARK(BM_ListViewScrollStep)->Unit(benchmark::kMillisecond);

void BM_FlowViewScrollStep(benchmark::State& state) {
  auto* grid = new CardGrid;
  ScrollSteps(state, grid, grid, [grid] { grid->LineDown(); });
}
BENCHMARK(BM_FlowViewScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
