// The teacher's own page as the teacher meets it, against the stand-in
// service over loopback with the demo teacher signed in as the sign-in job
// leaves things, on the offscreen host in a 1000x640 window that plays the
// main frame's page tabs:
// - BM_UserInfoTabToPaintedPage: the click on the tab "我" (the tab layout
//   selects the page, which the frame built at start) to the painted page;
// - BM_UserInfoPageBuiltAndPainted: the page made, laid out and painted, as
//   the frame pays it once at start;
// - BM_AvatarUpload2MbPng: the open dialog's answer (a 2 MB PNG) to the new
//   picture painted: the upload, the answer handed to the UI thread, the
//   settings written, the picture downloaded and shown.
// One run per repetition, so the aggregates are over single runs.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "testing/percentile.h"
#include "account/user_info_page.h"
#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_bench_main.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/net_img_ui.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

constexpr DWORD kUploadLimitMs = 60000;

class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "UserInfoPageBenchWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    tabs = new CTabLayoutUI;
    auto* other = new CControlUI;
    other->SetBkColor(0xffffffff);
    tabs->Add(other);
    page = new ZUserInfoPage;
    tabs->Add(page);
    m_PaintManager.AttachDialog(tabs);
  }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == ZUserInfoPage::kAvatarDoneNotify) {
      ++uploads;
      lastUploadOk = msg.wParam == 1;
    }
    WindowImplBase::Notify(msg);
  }

  CTabLayoutUI* tabs = nullptr;
  ZUserInfoPage* page = nullptr;
  int uploads = 0;
  bool lastUploadOk = false;
};

std::unique_ptr<PageWindow> window;
OffscreenHost* host = nullptr;
std::string picture;

// About 2 MB of PNG: noise does not compress.
std::string WriteNoisePng(const std::string& path) {
  constexpr int kSide = 820;  // 3 bytes a pixel of noise: about 2 MB
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::mt19937 random(19);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide * 4; ++x) data[y * stride + x] = static_cast<unsigned char>(random());
  cairo_surface_mark_dirty(surface);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written ? std::string() : "the PNG was not written";
}

std::string SignInAndOpenPage() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  const std::string granted = client->GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, "");
  if (granted != "success") return "the demo teacher did not sign in: " + granted;
  const sUserInfo info = client->CopyUserInfo();
  GetUserObj().SetBoundMobile(demo::kTeacherMobile);
  GetUserObj().InitUserData(info);

  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  picture = std::filesystem::temp_directory_path().string() + "/user_info_page_bench_" +
            std::to_string(::getpid()) + ".png";
  if (std::string why = WriteNoisePng(picture); !why.empty()) return why;
  window = std::make_unique<PageWindow>();
  if (!window->Create(nullptr, "bench", WS_POPUP, 0, 0, 0, 1000, 640)) return "the page's window was not made";
  window->ShowWindow(true, false);
  host = static_cast<OffscreenHost*>(window->GetHost());
  host->Paint(true);
  return {};
}

void ClosePage() {
  if (window) {
    window->Close(0);
    win::PumpMessages();
    window.reset();
  }
  std::error_code ignored;
  if (!picture.empty()) std::filesystem::remove(picture, ignored);
  GetUserObj().StopWorkThread();
}

void BM_UserInfoTabToPaintedPage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    window->tabs->SelectItem(0);
    host->Paint(true);
    state.ResumeTiming();
    window->tabs->SelectItem(1);
    win::PumpMessages();
    host->Paint(true);
  }
}
BENCHMARK(BM_UserInfoTabToPaintedPage)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_UserInfoPageBuiltAndPainted(benchmark::State& state) {
  for (auto _ : state) {
    window->tabs->SelectItem(0);
    auto* page = new ZUserInfoPage;
    window->tabs->Add(page);
    window->tabs->SelectItem(window->tabs->GetCount() - 1);
    host->Paint(true);
    state.PauseTiming();
    window->tabs->SelectItem(1);
    window->tabs->Remove(page);
    win::PumpMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UserInfoPageBuiltAndPainted)
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_AvatarUpload2MbPng(benchmark::State& state) {
  window->tabs->SelectItem(1);
  ZUserInfoPage* page = window->page;
  for (auto _ : state) {
    desktop::FileDialogScript dialogs({desktop::FileDialogAnswer::Choose(picture)});
    const int before = window->uploads;
    page->ChangeAvatar();
    bool shown = win::PumpMessagesUntil([&] { return window->uploads > before; }, kUploadLimitMs) &&
                 window->lastUploadOk;
    const std::string local = ZNetImgUI::GetLocalPath(page->GetHeadImageUrl());
    shown = shown && win::PumpMessagesUntil(
                         [&] { return page->GetAvatar()->GetLocalPathOfControl() == local; }, kUploadLimitMs);
    host->Paint(false);
    if (!shown) state.SkipWithError("the new picture was not shown");
  }
  state.counters["png_bytes"] = static_cast<double>(std::filesystem::file_size(picture));
}
BENCHMARK(BM_AvatarUpload2MbPng)
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("p95", account_bench::NinetyFifthPercentile)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return standin::testing::RunBenchmarksAgainstStandin(argc, argv, "user_info_page_bench", SignInAndOpenPage,
                                                       ClosePage);
}
