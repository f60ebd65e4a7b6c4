// The message box in the GTK host on the X display the tests run with
// (Xvfb in CI): it opens with Chinese text, a click synthesized in the X
// server on "确定" closes it, and it answers 1. A screenshot of the box is
// kept as ui_message_box_gtk.png under $BRELO_TEST_ARTIFACTS (default: the
// folder of this executable).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/window.h"
#include "testing/tree_paths.h"
#include "ui/message_box.h"

namespace {

using toolkit::testing::ArtifactPath;
using xinput::PixelOf;
using xinput::SavePng;
using xinput::Viewable;

TEST(MessageBoxOnScreen, AChineseMessageBoxOpensIsClickedAndAnswersOne) {
  ASSERT_EQ(xinput::OpenTestDisplay(), "");
  Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));

  ZMessageBoxDlg box;
  bool clicked = false;
  std::string failure;
  guint script = xinput::RunEvery(20, [&] {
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
    GdkPixbuf* shot = xinput::Screenshot(rc);
    if (!shot) {
      failure += "no screenshot; ";
    } else {
      if (!SavePng(shot, ArtifactPath("ui_message_box_gtk.png"))) failure += "screenshot not saved; ";
      if (PixelOf(shot, 4, rc.Height() / 2) != 0xFFFFFF) failure += "no white page; ";
      guint32 button = PixelOf(shot, okRect.left + 6, okRect.top + okRect.Height() / 2);
      if (((button & 0xFF) < 0xC0) || ((button >> 16) > 0x80)) failure += "no blue OK button; ";
      g_object_unref(shot);
    }
    xinput::Click(okCentre);
    clicked = true;
    return true;
  });
  guint guard = xinput::CloseAfter(box, 10000);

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
