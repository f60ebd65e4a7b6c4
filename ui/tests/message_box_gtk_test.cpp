// The message box in the GTK host on the X display the tests run with
// (Xvfb in CI): it opens with Chinese text, a click synthesized in the X
// server on "确定" closes it, and it answers 1. A screenshot of the box is
// kept as ui_message_box_gtk.png under $BRELO_TEST_ARTIFACTS (default: the
// folder of this executable).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "ui/message_box.h"

namespace {

bool Viewable(CWindowWnd& window) {
  auto* host = dynamic_cast<GtkWindowHost*>(window.GetHost());
  GtkWidget* widget = host ? host->Widget() : nullptr;
  return widget && gtk_widget_get_mapped(widget) && gdk_window_is_viewable(gtk_widget_get_window(widget));
}

std::string ArtifactPath(const std::string& name) {
  const char* folder = std::getenv("BRELO_TEST_ARTIFACTS");
  std::string dir = folder && *folder ? folder : testenv::ExecutableDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir + "/" + name;
}

bool SavePng(GdkPixbuf* shot, const std::string& path) {
  std::string temporary = path + ".part";
  if (!gdk_pixbuf_save(shot, temporary.c_str(), "png", nullptr, nullptr)) return false;
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// 0xRRGGBB of the picture at (x, y).
guint32 PixelOf(GdkPixbuf* shot, int x, int y) {
  const guchar* p =
      gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (guint32{p[0]} << 16) | (guint32{p[1]} << 8) | p[2];
}

TEST(MessageBoxOnScreen, AChineseMessageBoxOpensIsClickedAndAnswersOne) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display && *display) << "no X display: this test needs one (.ci/lib.sh brelo_start_xvfb)";
  ASSERT_TRUE(xinput::InstallGtkHostOnTestDisplay()) << "GTK could not open the display " << display;
  ASSERT_EQ(xinput::Unavailable(), "") << "this test synthesizes input through X";
  Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
  CPaintManagerUI::SetResourcePath(BRELO_SKIN_DIR "/Images1/");

  ZMessageBoxDlg box;
  bool clicked = false;
  std::string failure;
  using Step = std::function<bool()>;
  auto run = [](gpointer data) -> gboolean {
    return (*static_cast<Step*>(data))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
  };
  auto drop = [](gpointer data) { delete static_cast<Step*>(data); };
  guint script = g_timeout_add_full(G_PRIORITY_DEFAULT, 20, run, new Step([&] {
    if (!box.GetHWND() || !Viewable(box)) return false;
    xinput::Settle();
    RECT rc = box.GetWindowRect();
    CControlUI* ok = box.GetPaintManager().FindControl("CButtonUI_确定");
    if (!ok) {
      failure += "no OK button; ";
      box.Close(0);
      return true;
    }
    box.GetPaintManager().UpdateLayout();
    RECT okRect = ok->GetPos();
    POINT okCentre{rc.left + okRect.left + okRect.Width() / 2, rc.top + okRect.top + okRect.Height() / 2};
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rc.left, rc.top, rc.Width(),
                                                 rc.Height());
    if (!shot) {
      failure += "no screenshot; ";
    } else {
      if (!SavePng(shot, ArtifactPath("ui_message_box_gtk.png"))) failure += "screenshot not saved; ";
      if (PixelOf(shot, 4, rc.Height() / 2) != 0xFFFFFF) failure += "no white page; ";
      guint32 button = PixelOf(shot, okRect.left + 6, okRect.top + okRect.Height() / 2);
      if (((button & 0xFF) < 0xC0) || ((button >> 16) > 0x80)) failure += "no blue OK button; ";
      g_object_unref(shot);
    }
    xinput::MoveTo(okCentre);
    xinput::Button(1, true);
    xinput::Button(1, false);
    clicked = true;
    return true;
  }), drop);
  // A box that never closes fails the test instead of hanging it.
  guint guard = g_timeout_add(10000, [](gpointer data) -> gboolean {
    static_cast<ZMessageBoxDlg*>(data)->Close(0);
    return G_SOURCE_REMOVE;
  }, &box);

  UINT result = box.ShowMessage(nullptr, "提示", "确定要删除这份作业吗？", 9);
  g_source_remove(guard);
  if (!clicked) g_source_remove(script);

  EXPECT_TRUE(clicked) << "the box never showed";
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(box.GetHWND(), nullptr);
  toolkit::SetWindowHostFactory(nullptr);
  Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
}

}  // namespace
