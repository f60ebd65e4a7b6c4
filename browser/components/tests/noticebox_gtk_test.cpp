// The notice box in the GTK host on the X display the tests run with (Xvfb
// in CI): a prompt over a page window opens from noticebox.zip, a click
// synthesized in the X server on "确定" closes it, and it answers 1 with the
// field's text. A screenshot of the box is kept as
// notice_box_prompt_gtk.png under $BRELO_TEST_ARTIFACTS (default: the
// folder of this executable).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "browser/components/noticebox/notice_box.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/layouts.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "shell/zip_resource_source.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::ArtifactPath;
using toolkit::testing::TestWindow;
using xinput::PixelOf;
using xinput::Viewable;

POINT CentreOnScreen(CNoticeBoxUI& box, const char* name, std::string& failure) {
  CControlUI* control = box.GetPaintManager().FindControl(name);
  if (!control) {
    failure += std::string("no ") + name + "; ";
    return {};
  }
  RECT window = box.GetWindowRect();
  RECT rc = control->GetPos();
  return {window.left + rc.left + rc.Width() / 2, window.top + rc.top + rc.Height() / 2};
}

TEST(NoticeBoxOnScreen, APromptOverAPageOpensIsClickedAndAnswersItsText) {
  ASSERT_EQ(xinput::OpenTestDisplay(), "");
  ZipResourceSource::Install();
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR "/skin/"));

  TestWindow page(
      [](CPaintManagerUI&) {
        auto* root = new CVerticalLayoutUI;
        root->SetBkColor(0xFFE8EEF7);
        return root;
      },
      "Page");
  ASSERT_TRUE(page.CreateSized(640, 420));
  page.ShowWindow(true, true);

  CNoticeBoxUI box("张老师");
  bool clicked = false;
  std::string failure;
  guint script = xinput::RunEvery(20, [&] {
    if (!box.GetHWND() || !Viewable(box)) return false;
    xinput::Settle();
    box.GetPaintManager().UpdateLayout();
    RECT rc = box.GetWindowRect();
    POINT ok = CentreOnScreen(box, "Btn_First", failure);
    GdkPixbuf* shot = xinput::Screenshot(rc);
    if (!shot) {
      failure += "no screenshot; ";
    } else {
      if (!xinput::SavePng(shot, ArtifactPath("notice_box_prompt_gtk.png"))) failure += "screenshot not saved; ";
      if (PixelOf(shot, rc.Width() / 2, 110) != 0xFFFFFF) failure += "no white body; ";
      guint32 button = PixelOf(shot, ok.x - rc.left - 30, ok.y - rc.top);
      if ((button & 0xFF) < 0xC0 || (button >> 16) > 0x80) failure += "no blue 确定 button; ";
      if (xinput::InkIn(shot, {16, 8, 250, 28}) == 0) failure += "no caption text; ";
      g_object_unref(shot);
    }
    xinput::Click(ok);
    clicked = true;
    return true;
  });
  guint guard = xinput::CloseAfter(box, 10000);

  std::string typed;
  UINT result = CNoticeBoxUI::ShowNoticeBox(typed, page.GetHWND(), box, "请输入学生的姓名",
                                            "https://homework.example", noticebox::kModePrompt);
  g_source_remove(guard);
  if (!clicked) g_source_remove(script);

  EXPECT_TRUE(clicked) << "the box never showed";
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(typed, "张老师");
  EXPECT_EQ(box.GetHWND(), nullptr);
  page.Close(0);
  toolkit::SetWindowHostFactory(nullptr);
}

}  // namespace
