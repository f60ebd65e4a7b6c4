// The comment window in the GTK host on the test display (Xvfb in CI), with
// the students' names and a comment in the box after a click into it, then
// with a preset chosen by a click: screenshots are kept as
// ui_comments_wnd_gtk.png and ui_comments_wnd_preset_gtk.png under
// $BRELO_TEST_ARTIFACTS, and a few pixels say the title band, the box's
// border, the blue OK button, the white cancel button and the chosen
// preset's ring are there.
#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/window_host.h"
#include "ui/comments_wnd.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"

namespace {

constexpr DWORD kPopupStyle = 0x96C80000;

bool Bluish(unsigned rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x80; }

TEST(CommentsWndOnScreen, TheWindowWithANameAndAComment) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  CommentsWnd wnd(1, {});
  wnd.m_sTargetName = "张小明、李华、王芳、赵磊、陈思雨、刘洋";
  wnd.m_vecDoWorkIds = {"d1", "d2", "d3", "d4", "d5", "d6"};
  ASSERT_NE(wnd.Create(nullptr, "", kPopupStyle & ~WS_VISIBLE, 0), nullptr);
  wnd.CenterWindow();

  std::string failure;
  bool done = false;
  guint script = xinput::RunEvery(20, [&] {
    if (!wnd.GetHWND() || !xinput::Viewable(wnd)) return false;
    xinput::Settle();
    CPaintManagerUI& manager = wnd.GetPaintManager();
    manager.UpdateLayout();
    auto* edit = dynamic_cast<CRichEditUI*>(manager.FindControl("ui_ctrl_richedit_commentswnd_content"));
    if (!edit) {
      failure += "no comment box; ";
      wnd.Close(0);
      return true;
    }
    RECT rc = wnd.GetWindowRect();
    RECT box = edit->GetPos();
    xinput::Click({rc.left + box.left + 40, rc.top + box.top + 40});
    xinput::Settle();
    if (!edit->IsFocused()) failure += "a click did not focus the box; ";
    // What the teacher would have typed through the input method.
    edit->SetText("朗读很流利，单词发音准确。注意第三段的语调和停顿，下次继续加油！");
    xinput::Settle();
    failure += uitest::SnapshotShownWindow(wnd, "ui_comments_wnd_gtk", [&](GdkPixbuf* shot) {
      std::string wrong;
      if (uitest::PixelAt(shot, 200, 8) != 0xF5F6F7) wrong += "no light title band; ";
      if (uitest::PixelAt(shot, 200, 60) != 0xFFFFFF) wrong += "no white page; ";
      if (uitest::PixelAt(shot, box.left + 200, box.top) != 0xDBDDDD) wrong += "no top border on the box; ";
      if (uitest::PixelAt(shot, box.right - 1, box.top + 40) != 0xDBDDDD) wrong += "no right border on the box; ";
      RECT ok = wnd.GetPaintManager().FindControl("ui_ctrl_btn_commentswnd_confirm")->GetPos();
      if (!Bluish(uitest::PixelAt(shot, ok.left + 6, ok.top + ok.Height() / 2))) wrong += "no blue OK button; ";
      RECT cancel = wnd.GetPaintManager().FindControl("ui_ctrl_btn_commentswnd_Cancel")->GetPos();
      if (uitest::PixelAt(shot, cancel.left + 6, cancel.top + cancel.Height() / 2) != 0xFFFFFF)
        wrong += "no white cancel button; ";
      return wrong;
    });
    // A preset chosen with the mouse: ringed, and its phrase in the box.
    CControlUI* preset = manager.FindControl("ui_ctrl_option_commentswnd_excellent");
    RECT option = preset->GetPos();
    xinput::Click({rc.left + option.left + 16, rc.top + option.top + 16});
    xinput::Settle();
    if (edit->GetText() != "做的不错！") failure += "the preset did not replace the text; ";
    failure += uitest::SnapshotShownWindow(wnd, "ui_comments_wnd_preset_gtk", [&](GdkPixbuf* shot) {
      // The ring of the chosen preset, just outside its disc.
      return Bluish(uitest::PixelAt(shot, option.left + 16, option.top + 1)) ? "" : "no ring on the chosen preset; ";
    });
    done = true;
    wnd.Close(2);
    return true;
  });
  guint guard = xinput::CloseAfter(wnd, 15000);
  UINT result = wnd.ShowModal();
  g_source_remove(guard);
  if (!done) g_source_remove(script);

  EXPECT_TRUE(done) << "the window never showed";
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
  toolkit::SetWindowHostFactory(nullptr);
  Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
}

}  // namespace
