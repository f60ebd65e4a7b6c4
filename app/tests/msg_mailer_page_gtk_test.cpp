// The site-message page's delete question in the GTK host on the test
// display (Xvfb in CI), opened over the page with the demo teacher's
// messages from the stand-in service the way a row's delete button opens it
// (centred, with its picture shadow), photographed and answered with a
// click on 确定 through the X server. The picture is kept as
// frame_mailer_delete_gtk.png under $BRELO_TEST_ARTIFACTS; a few pixels say
// that it shows the question and its two buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/msg_mailer_page.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/window_host.h"
#include "platform/win/window.h"
#include "ui/net_img_down_load_center.h"
#include "ui/net_img_ui.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "userdata/tests/signed_in_user_support.h"

namespace {

using toolkit::testing::TestWindow;

bool Bluish(unsigned rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x80; }

constexpr unsigned kGround = 0xFAFBFE;

// Pixels of a rectangle that are not the dialog's ground: drawn glyphs.
int MarksIn(GdkPixbuf* shot, RECT rc) {
  int marks = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) marks += uitest::PixelAt(shot, x, y) != kGround;
  return marks;
}

POINT ScreenCentre(CWindowWnd& window, CControlUI* control) {
  RECT rc = window.GetWindowRect();
  RECT pos = control->GetPos();
  return {rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2};
}

class MailerDeleteOnScreen : public userdata_test::SignedInTest {
 protected:
  void SetUp() override {
    userdata_test::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    ZNetImgUI::SetCacheFolder(testenv::MakeTempDir("img"));
  }
  void TearDown() override {
    ZNetImgDownLoadCenter::Get().Term();
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }
};

TEST_F(MailerDeleteOnScreen, TheQuestionShowsOverThePageAndItsOkRemovesTheRow) {
  MsgMailerPage* page = nullptr;
  TestWindow window([&](CPaintManagerUI&) { return page = new MsgMailerPage; }, "MailerGtkFrame");
  ASSERT_NE(window.CreateSized(949, 700), nullptr);
  window.CenterWindow();
  page->SetVisible(true);
  page->ShowPages(2);
  window.ShowWindow(true, false);
  ASSERT_TRUE(xinput::PumpUntil([&] { return xinput::Viewable(window); }, 10000)) << "the page never showed";
  window.GetPaintManager().UpdateLayout();
  auto* list = page->GetMessageList();
  ASSERT_EQ(list->GetCount(), 10);
  CControlUI* firstRow = list->GetItemAt(0);
  CControlUI* secondRow = list->GetItemAt(1);
  auto* header = dynamic_cast<CContainerUI*>(static_cast<CContainerUI*>(firstRow)->GetItemAt(0));
  ASSERT_NE(header, nullptr);
  CControlUI* button = window.GetPaintManager().FindSubControlByName(header, MsgMailerPage::kDeleteButtonName);
  ASSERT_NE(button, nullptr);

  // The script runs from the main loop while the question's loop runs.
  std::string failure;
  bool answered = false;
  int ticks = 0;
  guint script = xinput::RunEvery(40, [&] {
    auto* question =
        dynamic_cast<DeleteMsgPopWnd*>(CWindowWnd::FromHandle(win::FindWindow(DeleteMsgPopWnd::kClassName, nullptr)));
    if (++ticks > 500) {  // 20 s: end the loop rather than hang the test
      failure += "the question was never answered; ";
      if (question) question->Close(0);
      return true;
    }
    if (!question || !xinput::Viewable(*question) || answered) return false;
    CPaintManagerUI& manager = question->GetPaintManager();
    manager.UpdateLayout();
    failure += uitest::SnapshotShownWindow(*question, "frame_mailer_delete_gtk", [&](GdkPixbuf* shot) {
      std::string wrong;
      const SIZE size{gdk_pixbuf_get_width(shot), gdk_pixbuf_get_height(shot)};
      if (size.cx != DeleteMsgPopWnd::kWidth || size.cy != DeleteMsgPopWnd::kHeight) wrong += "not 290 x 195; ";
      if (uitest::PixelAt(shot, 8, 100) != kGround) wrong += "no light ground; ";
      if (xinput::InkIn(shot, {40, 40, 250, 105}) < 60) wrong += "no question text; ";
      RECT ok = manager.FindControl(DeleteMsgPopWnd::kOkName)->GetPos();
      if (!Bluish(uitest::PixelAt(shot, ok.left + 6, ok.top + ok.Height() / 2))) wrong += "no blue 确定; ";
      if (xinput::InkIn(shot, manager.FindControl(DeleteMsgPopWnd::kCancelName)->GetPos()) < 30) wrong += "no 取消; ";
      if (MarksIn(shot, manager.FindControl("btnClose")->GetPos()) < 10) wrong += "no close button; ";
      return wrong;
    });
    xinput::Click(ScreenCentre(*question, manager.FindControl(DeleteMsgPopWnd::kOkName)));
    answered = true;
    return false;  // until the question has gone
  });
  page->ConfirmDelete(button);
  if (ticks <= 500) g_source_remove(script);
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(answered);
  ASSERT_EQ(list->GetCount(), 9);
  EXPECT_EQ(list->GetItemAt(0), secondRow);
  window.Close(0);
  xinput::Settle();
}

}  // namespace
