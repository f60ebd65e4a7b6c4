// The drawing board: one pen segment drawn with the mouse on an 800 x 1200
// board over an answer picture, and the window painted again (what changed,
// and, as a bound, all of it). The goal is 8 ms a segment with its repaint.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/toolkit/host_input.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/ruled_picture.h"
#include "platform/toolkit/ui.h"
#include "testing/tree_paths.h"
#include "ui/draw_handle_ctrl.h"

namespace {

class BoardWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "DrawBoardBenchWindow"; }
  void InitWindow() override {
    handle = new DrawHandleCtrl;
    m_PaintManager.AttachDialog(handle);
  }
  DrawHandleCtrl* handle = nullptr;
};

std::string WritePicture(int width, int height) {
  char folder[] = "/tmp/draw_board_bench.XXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string path = std::string(folder) + "/answer.png";
  return toolkit::testing::WriteRuledPicture(path, {width, height}) ? path : std::string();
}

void BM_PenSegmentWithRepaint(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  const std::string picture = WritePicture(800, 1200);
  BoardWindow window;
  window.Create(nullptr, "board", WS_POPUP, 0, 0, 0, 820, 1280);
  window.handle->SetBoardImage(picture, "");
  window.handle->AdjustBoardSize(820, 800, 1200);
  auto* host = static_cast<OffscreenHost*>(window.GetHost());
  host->Paint(true);
  const RECT board = window.handle->GetBoard()->GetPos();
  HWND hwnd = window.GetHWND();
  POINT at{board.left + 100, board.top + 100};
  toolkit::SendMouseMove(hwnd, at, 0);
  toolkit::SendButtonDown(hwnd, at, toolkit::MouseButton::Left, MK_LBUTTON);
  int step = 0;
  for (auto _ : state) {
    // A zigzag of 12-pixel segments across the board and back.
    ++step;
    at.x = board.left + 100 + (step % 600);
    at.y = board.top + 100 + (step / 600 % 90) * 12 + (step % 2) * 6;
    toolkit::SendMouseMove(hwnd, at, MK_LBUTTON);
    host->Paint(full);
  }
  toolkit::SendButtonUp(hwnd, at, toolkit::MouseButton::Left, 0);
  window.Close(0);
  std::filesystem::remove_all(std::filesystem::path(picture).parent_path());
}
BENCHMARK(BM_PenSegmentWithRepaint)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
