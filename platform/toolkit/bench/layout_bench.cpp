// Layout and painting of a report-like grid: rows of labels separated by
// one-pixel lines, hundreds of controls laid out and painted offscreen.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"

namespace {

// Builds rows_ rows. Each row holds eight labels, each followed by a 1-px vertical line, and a
// 1-px separator goes under every row.
class GridWindow : public WindowImplBase {
 public:
  explicit GridWindow(int rows) : rows_(rows) {}
  std::string GetWindowClassName() const override { return "GridWindow"; }
  void InitWindow() override {
    auto* root = new CVerticalLayoutUI;
    for (int r = 0; r < rows_; ++r) {
      auto* row = new CHorizontalLayoutUI;
      row->SetFixedHeight(24);
      for (int c = 0; c < 8; ++c) {
        auto* cell = new CLabelUI;
        cell->SetText("第" + std::to_string(r) + "行 " + std::to_string(c));
        row->Add(cell);
        auto* line = new CControlUI;
        line->SetFixedWidth(1);
        line->SetBkColor(0xFFDBDDDD);
        row->Add(line);
      }
      root->Add(row);
      auto* separator = new CControlUI;
      separator->SetFixedHeight(1);
      separator->SetBkColor(0xFFDBDDDD);
      root->Add(separator);
    }
    m_PaintManager.AttachDialog(root);
  }

 private:
  int rows_;
};

void BM_LayoutGrid(benchmark::State& state) {
  // range(0) is the number of grid rows: 25, 100 or 400.
  GridWindow window(static_cast<int>(state.range(0)));
  window.Create(nullptr, "grid", WS_POPUP, 0, 0, 0, 900, 700);
  CPaintManagerUI& manager = window.GetPaintManager();
  int width = 900;
  for (auto _ : state) {
    width = width == 900 ? 901 : 900;  // a real size change each round
    window.ResizeClient(width, 700);
    // Each round times one resize followed by a full layout pass of the whole tree.
    manager.UpdateLayout();
  }
  // Each grid row counts as 17 items per round: its eight labels and eight lines, plus one.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 17);
}
BENCHMARK(BM_LayoutGrid)->Arg(25)->Arg(100)->Arg(400);

void BM_PaintGrid(benchmark::State& state) {
  GridWindow window(static_cast<int>(state.range(0)));
  window.Create(nullptr, "grid", WS_POPUP, 0, 0, 0, 900, 700);
  // The host is used as an OffscreenHost, so painting is driven directly and needs no screen.
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  for (auto _ : state) host->Paint(true);
}
BENCHMARK(BM_PaintGrid)->Arg(25)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
