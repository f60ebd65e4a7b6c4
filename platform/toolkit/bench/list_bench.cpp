// A long list: scrolling a list of thousands of rows a line at a time and
// painting what shows, and moving its selection with the keyboard.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/toolkit/host_input.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/ui.h"

namespace {

// A window whose root is a single list with its header hidden, holding rows_ fixed 30-px rows.
// `list` is public so the benchmarks can drive it.
class ListWindow : public WindowImplBase {
 public:
  explicit ListWindow(int rows) : rows_(rows) {}
  std::string GetWindowClassName() const override { return "ListBenchWindow"; }
  void InitWindow() override {
    list = new CListUI;
    list->GetHeader()->SetVisible(false);
    list->EnableScrollBar(true, false);
    for (int r = 0; r < rows_; ++r) {
      auto* row = new CListLabelElementUI;
      row->SetText("第" + std::to_string(r) + "行");
      row->SetFixedHeight(30);
      list->Add(row);
    }
    m_PaintManager.AttachDialog(list);
  }
  CListUI* list = nullptr;

 private:
  int rows_;
};

void BM_ScrollAndPaintList(benchmark::State& state) {
  ListWindow window(static_cast<int>(state.range(0)));
  window.Create(nullptr, "list", WS_POPUP, 0, 0, 0, 400, 600);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  // One full paint happens before the timed loop, so the rounds start from a painted list.
  host->Paint(true);
  bool down = true;
  for (auto _ : state) {
    SIZE range = window.list->GetScrollRange();
    SIZE pos = window.list->GetScrollPos();
    // The direction flips at either end, so scrolling never stalls however many rounds run: down
    // until the position reaches the range, then up until it reaches 0.
    if (pos.cy >= range.cy) down = false;
    if (pos.cy <= 0) down = true;
    down ? window.list->GetList()->LineDown() : window.list->GetList()->LineUp();
    // Each round times one line of scrolling plus the paint of what it uncovered.
    host->Paint(false);
  }
}
BENCHMARK(BM_ScrollAndPaintList)->Arg(1000)->Arg(10000);

void BM_SelectByKey(benchmark::State& state) {
  ListWindow window(static_cast<int>(state.range(0)));
  window.Create(nullptr, "list", WS_POPUP, 0, 0, 0, 400, 600);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  // Row 0 starts selected, so the first key press has a selection to move from.
  window.list->SelectItem(0, true);
  host->Paint(true);
  UINT key = VK_DOWN;
  for (auto _ : state) {
    int sel = window.list->GetCurSel();
    // The key direction bounces between the first and the last row, the same way the scroll
    // benchmark bounces.
    if (sel == 0) key = VK_DOWN;
    if (sel == window.list->GetCount() - 1) key = VK_UP;
    // A full press-and-release pair goes to the window each round, so selection moves through the
    // real key path.
    toolkit::SendKey(window.GetHWND(), key, true);
    toolkit::SendKey(window.GetHWND(), key, false);
    host->Paint(false);
  }
}
BENCHMARK(BM_SelectByKey)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
