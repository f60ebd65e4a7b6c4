// The help menu, the About, adviser and offline notice windows in the GTK
// host on the X display the tests run with (Xvfb in CI): each is shown,
// photographed from the screen and checked for its frame and colours. The
// pictures are kept as frame_*_gtk.png under $BRELO_TEST_ARTIFACTS (default:
// beside this executable) to be looked at.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "app/about_wnd.h"
#include "app/down_menu.h"
#include "app/edu_adviser_wnd.h"
#include "app/offline_notify_wnd.h"
#include "app/tests/frame_test_support.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"
#include "ui/z_layout_helpers.h"

namespace {

bool Viewable(CWindowWnd& window) {
  auto* host = dynamic_cast<GtkWindowHost*>(window.GetHost());
  GtkWidget* widget = host ? host->Widget() : nullptr;
  return widget && gtk_widget_get_mapped(widget) && gdk_window_is_viewable(gtk_widget_get_window(widget));
}

guint32 PixelOf(GdkPixbuf* shot, int x, int y) {
  const guchar* p =
      gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (guint32{p[0]} << 16) | (guint32{p[1]} << 8) | p[2];
}

// True when no pixel of an 8 x 8 grid over the picture has colour.
bool WhollyBlack(GdkPixbuf* shot) {
  const int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      if (PixelOf(shot, width * i / 8, height * j / 8) != 0) return false;
  return true;
}

bool SamePicture(GdkPixbuf* a, GdkPixbuf* b) {
  const int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
  if (width != gdk_pixbuf_get_width(b) || height != gdk_pixbuf_get_height(b)) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) return false;
  return true;
}

using xinput::InkIn;

class HelpWindowsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no X display: this test needs one (.ci/lib.sh brelo_start_xvfb)";
    ASSERT_TRUE(xinput::InstallGtkHostOnTestDisplay()) << "GTK could not open the display " << display;
    Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }
  void TearDown() override {
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  // Waits until the window is on the screen and painted, photographs it,
  // keeps the picture and hands it to `check`.
  void Photograph(CWindowWnd& window, const std::string& artifact, const std::function<void(GdkPixbuf*)>& check) {
    ASSERT_TRUE(win::PumpMessagesUntil([&] { return window.GetHWND() && Viewable(window); }, 10000))
        << "the window never showed";
    // Viewable is not painted: on a busy machine the paint comes later.
    static HWND painted;
    painted = nullptr;
    toolkit_gtk::SetPaintObserver([](HWND hwnd) { painted = hwnd; });
    // A paint before the observer came is not heard: one more is asked for.
    const RECT rc = window.GetWindowRect();
    window.GetHost()->InvalidateRect({0, 0, rc.Width(), rc.Height()});
    const bool paintedInTime = win::PumpMessagesUntil([&] { return painted == window.GetHWND(); }, 10000);
    toolkit_gtk::SetPaintObserver(nullptr);
    ASSERT_TRUE(paintedInTime) << "the window never painted";
    // A menu closes when it loses the focus: to a program still running on
    // the display (one an earlier test left), or to input sent to it.
    ASSERT_TRUE(Viewable(window)) << "the window closed before its picture was taken";
    // Mapped is not yet painted: on a busy machine the first picture can
    // still be the server's black, or a paint half done, so it is taken
    // again until two pictures in a row agree and are not black.
    GdkPixbuf* shot = nullptr;
    bool settled = false;
    // Other tests' windows may share the display: ours goes on top.
    auto* host = dynamic_cast<GtkWindowHost*>(window.GetHost());
    gdk_window_raise(gtk_widget_get_window(host->Widget()));
    for (int attempt = 0; attempt < 50 && !settled; ++attempt) {
      xinput::Settle();
      if (!Viewable(window)) break;
      RECT rc = window.GetWindowRect();
      GdkPixbuf* next =
          gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rc.left, rc.top, rc.Width(), rc.Height());
      settled = next && shot && !WhollyBlack(next) && SamePicture(next, shot);
      if (shot) g_object_unref(shot);
      shot = next;
    }
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(settled) << (Viewable(window) ? "two pictures in a row never agreed: the window kept changing"
                                              : "the window closed before its picture was taken");
    std::string path = frame_test::ArtifactPath(artifact);
    std::string part = path + ".part";
    EXPECT_TRUE(gdk_pixbuf_save(shot, part.c_str(), "png", nullptr, nullptr));
    EXPECT_EQ(std::rename(part.c_str(), path.c_str()), 0);
    check(shot);
    g_object_unref(shot);
  }
};

TEST_F(HelpWindowsOnScreen, TheHelpMenu) {
  CDownMenu menu;
  bool photographed = false;
  HWND helper = win::CreateMessageWindow({"HelpMenuGtkOwner", "", nullptr, 0, 0},
                                         [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  win::PostTask(helper, [&] {
    Photograph(menu, "frame_help_menu_gtk.png", [&](GdkPixbuf* shot) {
      EXPECT_EQ(gdk_pixbuf_get_width(shot), 160);
      EXPECT_EQ(gdk_pixbuf_get_height(shot), 142);
      EXPECT_EQ(PixelOf(shot, 0, 70), 0xaaaaaau);
      EXPECT_EQ(PixelOf(shot, 150, 18), 0xffffffu);
      for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(InkIn(shot, {1, 1 + 35 * row, 30, 36 + 35 * row}), 10) << "no icon";
        EXPECT_GT(InkIn(shot, {34, 1 + 35 * row, 150, 36 + 35 * row}), 40) << "no text";
      }
      photographed = true;
    });
    menu.Close(1);
  });
  menu.Popup(helper, 300, 200, true);
  win::DestroyWindow(helper);
  EXPECT_TRUE(photographed);
}

TEST_F(HelpWindowsOnScreen, TheAboutWindow) {
  CAboutWnd* about = CAboutWnd::Open();
  ASSERT_NE(about, nullptr);
  Photograph(*about, "frame_about_gtk.png", [](GdkPixbuf* shot) {
    EXPECT_EQ(PixelOf(shot, 300, 25), 0x19b200u);
    EXPECT_EQ(PixelOf(shot, 30, 300), 0xffffffu);
    EXPECT_GT(InkIn(shot, {200, 50 + 35 + 120 + 20, 500, 50 + 35 + 120 + 20 + 25}), 40) << "no brand name";
    EXPECT_GT(InkIn(shot, {40, 290, 660, 430}), 40) << "no description";
  });
  about->Close(1);
  win::PumpMessages();
}

TEST_F(HelpWindowsOnScreen, TheAdviserWindow) {
  // Nothing answers there: the card starts empty and is filled by hand.
  setenv("BRELO_SERVICE_ADDRESS", "127.0.0.1:1", 1);
  CMyEduAdviserWnd adviser({3101});
  ASSERT_TRUE(adviser.Create(nullptr, "", kDialogStyle, 0));
  adviser.CenterWindow();
  EduAdviserRecord record;
  record.userName = "周晓明";
  record.mobile = "13700003001";
  record.qq = "3001300130";
  record.desc = "负责黄浦区小学的教学服务，工作日 9:00–18:00 在线";
  adviser.ShowAdviser(record);
  adviser.ShowWindow(true, true);
  Photograph(adviser, "frame_adviser_gtk.png", [](GdkPixbuf* shot) {
    EXPECT_EQ(PixelOf(shot, 300, 25), 0x19b200u);
    EXPECT_EQ(PixelOf(shot, 20, 400), 0xeeeeeeu);
    EXPECT_GT(InkIn(shot, {150, 70, 400, 95}), 40) << "no name";
  });
  adviser.Close(1);
  win::PumpMessages();
}

TEST_F(HelpWindowsOnScreen, TheOfflineNotice) {
  COfflineNotifyWnd notice([] { return false; });
  ASSERT_TRUE(notice.Create(nullptr, "", kDialogStyle, 0));
  notice.CenterWindow();
  notice.ShowWindow(true, true);
  Photograph(notice, "frame_offline_notice_gtk.png", [](GdkPixbuf* shot) {
    EXPECT_EQ(PixelOf(shot, 200, 100), 0xffffffu);
    EXPECT_GT(InkIn(shot, {100, 45, 430, 150}), 80) << "no notice text";
  });
  notice.Close(2);
  win::PumpMessages();
}

}  // namespace
