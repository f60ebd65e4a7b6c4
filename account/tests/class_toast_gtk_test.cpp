// The class windows' toast in the GTK host on the test display (Xvfb in
// CI): its white text on the dark picture, kept as class_toast_gtk.png under
// $BRELO_TEST_ARTIFACTS, and closed by its own timer with 1.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "account/message_wnd.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "ui/tests/gtk_snapshot.h"

namespace {

bool Dark(unsigned rgb) { return (rgb >> 16) < 0x50 && ((rgb >> 8) & 0xFF) < 0x50 && (rgb & 0xFF) < 0x58; }
bool White(unsigned rgb) { return (rgb >> 16) > 0xE0 && ((rgb >> 8) & 0xFF) > 0xE0 && (rgb & 0xFF) > 0xE0; }

TEST(ClassToastOnScreen, ShowsWhiteTextOnItsDarkPictureAndClosesItself) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  CMessageWnd toast;
  std::string failure;
  bool shot = false;
  guint script = xinput::RunEvery(20, [&] {
    if (!toast.GetHWND() || !xinput::Viewable(toast)) return false;
    failure += uitest::SnapshotShownWindow(toast, "class_toast_gtk", [](GdkPixbuf* picture) {
      std::string bad;
      if (gdk_pixbuf_get_width(picture) != 220 || gdk_pixbuf_get_height(picture) != 40) bad += "not 220 x 40; ";
      if (!Dark(uitest::PixelAt(picture, 8, 20))) bad += "no dark picture; ";
      int white = 0;
      for (int y = 10; y < 30; ++y)
        for (int x = 60; x < 160; ++x) white += White(uitest::PixelAt(picture, x, y)) ? 1 : 0;
      if (white < 20) bad += "no white text in the middle; ";
      return bad;
    });
    shot = true;
    return true;
  });
  guint guard = xinput::CloseAfter(toast, 20000);
  // Long enough for the display to settle before the picture is taken.
  const UINT result = toast.ShowMessage(nullptr, "您没有班级", 3000);
  g_source_remove(guard);
  if (!shot) g_source_remove(script);

  EXPECT_TRUE(shot) << "the toast never showed";
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1u) << "closed by its timer, not by the guard";
}

}  // namespace
