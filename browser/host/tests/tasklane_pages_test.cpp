// The real tasklane on the test display with each of its three task pages
// (words, paragraphs, big questions of a listening-and-speaking paper)
// against the stand-in service, as the wizard starts it. The page manager
// tells the host when the page has loaded, so the loading window goes and
// the page shows its items; BRELO_TASKLANE_SHOT keeps a picture of the
// window (web view included), which this test reads and keeps as an
// artifact: the page's green head over the page area (no loading window on
// top), and its 确定 button enabled, which the page does only once its
// items are listed.
#include <cairo.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "browser/host/tests/tools_items.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

constexpr DWORD kShotWaitMs = 90000;

struct PageCase {
  const char* name;      // of the test and of the artifact
  const char* path;      // the tools endpoint the page lists
  const char* version;   // a resource of the page's kind
  const char* settype;   // picks the page
  const char* project;
};

const PageCase kPages[] = {
    {"words", "/v1/tools/followread_words", "v3058-202", "0", "三年级一班"},
    {"paragraphs", "/v1/tools/followread_text_paragraph", "v3058-201", "1", "三年级二班"},
    {"questions", "/v1/tools/listen_speak_examination", "v3070-151", "2", "三年级三班"},
};

void PrintTo(const PageCase& page, std::ostream* out) { *out << page.name; }


using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A picture of the window, read back as the person looking at it sees it.
class Picture {
 public:
  explicit Picture(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy) {
    cairo_surface_flush(surface_.get());
  }
  bool Ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_.get()); }
  int Height() const { return cairo_image_surface_get_height(surface_.get()); }

  // Whether the pixel is the pages' green (#19B200), within a tolerance.
  bool IsGreen(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_.get()) + y * cairo_image_surface_get_stride(surface_.get());
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, sizeof pixel);
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::abs(r - 0x19) <= 24 && std::abs(g - 0xB2) <= 24 && b <= 24;
  }
  // How many pixels of the rectangle are green.
  int GreenCount(int left, int top, int right, int bottom) const {
    int green = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) green += IsGreen(x, y) ? 1 : 0;
    return green;
  }
  // The share of green pixels in the rectangle.
  double GreenShare(int left, int top, int right, int bottom) const {
    const int all = (right - left) * (bottom - top);
    return all > 0 ? static_cast<double>(GreenCount(left, top, right, bottom)) / all : 0;
  }

 private:
  Surface surface_;
};

class TasklanePages : public ::testing::TestWithParam<PageCase> {};

TEST_P(TasklanePages, TheLoadedPageShowsItsItemsWithoutTheLoadingWindow) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs a display (Xvfb in CI)";
  const PageCase& page = GetParam();
  standin::testing::StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  // The brand's addresses, which the authentication query is made for.
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  // What the page will list, and the first item as the one chosen before.
  const tasklanetest::ToolsItems listed = tasklanetest::FetchToolsItems(service, page.path, page.version);
  ASSERT_FALSE(listed.authQuery.empty());
  ASSERT_TRUE(listed.answered);
  const Json::Value& items = listed.items;
  ASSERT_GE(items.size(), 2u) << listed.body;
  ASSERT_TRUE(service.ForgetRequests());

  HWND frame = win::CreateMessageWindow({std::string("ZMainFrame") + page.project, "", nullptr, 0, 0},
                                        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  ASSERT_NE(frame, nullptr);

  const std::string shot = toolkit::testing::ArtifactPath(std::string("tasklane_") + page.name + ".png");
  std::remove(shot.c_str());
  win::StartOptions options;
  options.secretCommandText = tasklanetest::ChooserCommandText(page.path, listed.authQuery, page.version,
                                                               items[0]["id"].asString(), page.project, page.settype);
  options.environment = {{"BRELO_TASKLANE_SHOT", shot}};
  const std::string errors = testenv::MakeTempDir("host") + "/stderr.txt";
  const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  options.stdError = errorFd;
  win::Process host = win::Process::Start({testenv::BuildPath(BRELO_TASKLANE)}, options);
  close(errorFd);
  ASSERT_TRUE(host.IsValid()) << host.Error();

  const bool shown = win::PumpMessagesUntil(
      [&] { return testenv::ReadFile(errors).find("tasklane: picture ") != std::string::npos ||
                   host.Wait(0) == WAIT_OBJECT_0; },
      kShotWaitMs);
  const bool running = host.Wait(0) == WAIT_TIMEOUT;

  // The host leaves by itself once the main program's window goes.
  win::DestroyWindow(frame);
  const bool ended = win::PumpMessagesUntil([&] { return host.Wait(0) == WAIT_OBJECT_0; }, 20000);
  if (!ended) {
    host.Terminate(4);
    host.Wait();
  }
  const std::string log = testenv::ReadFile(errors);
  ASSERT_TRUE(shown && running) << "no picture of the loaded page (the loading window stayed?)\n" << log;
  EXPECT_TRUE(ended) << "the host stayed after the main window went\n" << log;
  EXPECT_EQ(host.ExitCode(), 0) << log;
  EXPECT_FALSE(service.RequestsTo(page.path).empty()) << "the page never asked for its items";

  Picture picture(shot);
  ASSERT_TRUE(picture.Ok()) << shot;
  ASSERT_GE(picture.Width(), 600);
  ASSERT_GE(picture.Height(), 500);
  // The page area starts 50 pixels down, under the caption and its tabs.
  const int left = 10, right = picture.Width() - 10;
  EXPECT_GT(picture.GreenShare(left, 60, right, 90), 0.8)
      << "the page's head is not on show over the page area: " << shot;
  // The foot's 确定 button (at least 96 x 34 pixels, white text), green
  // once the items are listed, grey before.
  const int footTop = picture.Height() - 70;
  EXPECT_GE(picture.GreenCount(picture.Width() / 2, footTop, right, picture.Height()), 2000)
      << "确定 is not enabled: no items listed in " << shot;
  EXPECT_LT(picture.GreenShare(left, footTop, picture.Width() / 2, picture.Height()), 0.05)
      << "the foot's left half is green: the check above would mean nothing";
}

INSTANTIATE_TEST_SUITE_P(Pages, TasklanePages, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
