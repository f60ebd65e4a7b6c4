// GTK's message dialog on the X display the tests run with (Xvfb in CI):
// shown modal to a toolkit window in the GTK host while the test's thread
// waits in the box's nested loop, with the buttons of its set, answered by
// a key or a click through XTest. A screenshot of the Retry/Cancel box is
// kept under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/file_dialog.h"
#include "platform/desktop/message_box.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"

namespace {

using namespace desktop;

// The owner's content is a single layout with an opaque white background, so the window has
// something to paint while the box sits over it.
CControlUI* BuildOwner(CPaintManagerUI&) {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);
  return root;
}

// Returns an empty string when the box has no widget for that response or the widget is not a
// button, which is how the tests check that the other set's buttons are absent.
std::string ButtonLabel(GtkWidget* box, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
  return button && GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : "";
}

class MessageBoxGtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OpenTestDisplay returns its error text, so an empty string means the display is open.
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    // Lets the message box code find the GTK window behind an owner's HWND, so the box can be made
    // transient for that window.
    SetDialogOwnerLookup(toolkit_gtk::NativeWindowOf);
    ASSERT_TRUE(owner_.CreateSized(300, 200));
    owner_.ShowWindow(true, true);
    // Settle gives the owner time to be mapped before the check below asks for its native window.
    xinput::Settle();
    ASSERT_NE(toolkit_gtk::NativeWindowOf(owner_.GetHWND()), nullptr) << "the owner did not get the GTK host";
  }
  void TearDown() override {
    if (owner_.GetHWND()) owner_.Close(0);
    // Both lookups are reset so that nothing this fixture installed reaches a later test in the
    // same process.
    SetDialogOwnerLookup(nullptr);
    toolkit::SetWindowHostFactory(nullptr);
  }

  // Shows the box; once it is on the screen and painted, act(box) runs
  // (once). A box that never shows ends the wait by WM_QUIT.
  int ShowAndAct(const MessageBoxRequest& request, const std::function<void(GtkWidget*)>& act) {
    // acted is set only after act has run; draws counts the box's draw signals, so act waits until
    // the box has been painted at least once.
    bool acted = false;
    int draws = 0;
    GtkWidget* hooked = nullptr;
    // Polled every 50 ms from inside the box's nested loop. The first sight of a box hooks its
    // draw signal and queues a redraw, and act runs on a later tick once a draw has been counted;
    // returning true at that point ends the polling.
    guint script = xinput::RunEvery(50, [&] {
      GtkWidget* box = xinput::ShownMessageBox();
      if (!box) return false;
      if (box != hooked) {
        hooked = box;
        g_signal_connect_after(box, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) -> gboolean {
          ++*static_cast<int*>(count);
          return FALSE;
        }), &draws);
        gtk_widget_queue_draw(box);
        return false;
      }
      if (draws == 0) return false;
      xinput::Sync();
      act(box);
      acted = true;
      return true;
    });
    bool gaveUp = false;
    // After 20 s without an answer, the guard flags gaveUp and posts a quit, which ends the box's
    // nested loop so the test fails instead of hanging.
    guint guard = g_timeout_add(20000, [](gpointer flag) -> gboolean {
      *static_cast<bool*>(flag) = true;
      win::PostQuitMessage(0);
      return G_SOURCE_REMOVE;
    }, &gaveUp);
    // Blocks in the box's nested loop until the box is answered or a quit arrives.
    int answer = ShowStandardMessageBox(request);
    if (!gaveUp) g_source_remove(guard);
    // When act ran, the script had already returned true and ended itself; otherwise it is still
    // registered and is removed here.
    if (!acted) g_source_remove(script);
    // A quit that ended the box stays pending (see the last test), so if it were not taken here it
    // would end the next loop this process runs.
    if (gaveUp) win::RunMessageLoop();  // takes the pending quit
    EXPECT_TRUE(acted) << "the box never showed";
    return answer;
  }

  // Every box in these tests is owned by the fixture's window and has the same title and text,
  // which the first test compares literally.
  MessageBoxRequest Request(UINT type) {
    MessageBoxRequest request;
    request.owner = owner_.GetHWND();
    request.type = type;
    request.title = "贝乐英语";
    request.text = "请先关闭正在运行的程序，然后点击重试。";
    return request;
  }

  toolkit::testing::TestWindow owner_{BuildOwner, "MessageBoxOwner"};
};

// A key press that lands on the owner (a loaded machine may not have moved
// the focus yet) is repeated while this box stays, and never reaches the
// box of a later case.
void PressWhileShown(GtkWidget* box, guint key) {
  // A press is a key down followed by a key up.
  auto press = [key] {
    xinput::Key(key, true);
    xinput::Key(key, false);
  };
  press();
  // A weak reference, shared by every copy of the timer's lambda, lets the check see that the box
  // was destroyed instead of holding a dangling pointer.
  auto target = std::make_shared<GWeakRef>();
  g_weak_ref_init(target.get(), box);
  // The box is checked once a second. When it is gone or no longer viewable, the reference is
  // cleared and the timer ends by returning true; otherwise the key is sent again.
  xinput::RunEvery(1000, [press, target] {
    auto* still = static_cast<GtkWidget*>(g_weak_ref_get(target.get()));
    bool shown = still && xinput::Viewable(still);
    // g_weak_ref_get returns a strong reference, which is dropped here once viewability is known.
    if (still) g_object_unref(still);
    if (!shown) {
      g_weak_ref_clear(target.get());
      return true;
    }
    press();
    return false;
  });
}

TEST_F(MessageBoxGtkTest, TheRetryCancelBoxIsModalToItsOwnerAndReturnAnswersRetry) {
  // Each failed check appends its reason, so one expectation after the box closes reports all of
  // them.
  std::string failure;
  int answer = ShowAndAct(Request(desktop::MB_RETRYCANCEL), [&](GtkWidget* box) {
    if (gtk_window_get_transient_for(GTK_WINDOW(box)) != toolkit_gtk::NativeWindowOf(owner_.GetHWND()))
      failure += "not modal to the owner; ";
    if (!gtk_window_get_modal(GTK_WINDOW(box))) failure += "not modal; ";
    if (std::string(gtk_window_get_title(GTK_WINDOW(box))) != "贝乐英语") failure += "title; ";
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    if (!text || std::string(text) != "请先关闭正在运行的程序，然后点击重试。") failure += "text; ";
    g_free(text);
    if (ButtonLabel(box, desktop::IDRETRY) != "重试" || ButtonLabel(box, desktop::IDCANCEL) != "取消") failure += "buttons; ";
    if (ButtonLabel(box, desktop::IDYES) != "" || ButtonLabel(box, desktop::IDNO) != "") failure += "buttons of the other set; ";
    // The screenshot covers the rectangle of the box's own window and is saved as an artifact.
    GdkPixbuf* shot = xinput::Screenshot(xinput::WindowRect(gtk_widget_get_window(box)));
    if (!shot) {
      failure += "no screenshot; ";
    } else {
      if (!xinput::SavePng(shot, toolkit::testing::ArtifactPath("desktop_message_box_retry.png")))
        failure += "screenshot not saved; ";
      g_object_unref(shot);
    }
    // Return activates the box's default button; the expected answer below is Retry.
    PressWhileShown(box, GDK_KEY_Return);
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(answer, desktop::IDRETRY);
  EXPECT_EQ(xinput::ShownMessageBox(), nullptr) << "the box is gone";
}

TEST_F(MessageBoxGtkTest, EachButtonGivesItsAnswerAndEscapeTheRefusal) {
  // click names the response whose button is clicked, and answer is what the box must return.
  struct Case {
    const char* name;
    UINT type;
    int click;  // 0: Escape
    int answer;
  } cases[] = {
      {"是", desktop::MB_YESNO, desktop::IDYES, desktop::IDYES},
      {"否", desktop::MB_YESNO, desktop::IDNO, desktop::IDNO},
      {"取消", desktop::MB_RETRYCANCEL, desktop::IDCANCEL, desktop::IDCANCEL},
      {"Escape on Yes/No", desktop::MB_YESNO, 0, desktop::IDNO},
      {"Escape on Retry/Cancel", desktop::MB_RETRYCANCEL, 0, desktop::IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string labels;
    int answer = ShowAndAct(Request(c.type), [&](GtkWidget* box) {
      labels = c.type == desktop::MB_YESNO ? ButtonLabel(box, desktop::IDYES) + ButtonLabel(box, desktop::IDNO)
                                  : ButtonLabel(box, desktop::IDRETRY) + ButtonLabel(box, desktop::IDCANCEL);
      // A click goes to the centre of that response's button. Escape must give the set's refusal:
      // No for Yes/No, Cancel for Retry/Cancel.
      if (c.click) {
        xinput::Click(xinput::DialogButtonCentre(box, c.click));
      } else {
        PressWhileShown(box, GDK_KEY_Escape);
      }
    });
    EXPECT_EQ(labels, c.type == desktop::MB_YESNO ? "是否" : "重试取消");
    EXPECT_EQ(answer, c.answer);
    // Waits for the box to go away, so that the next case's ShownMessageBox cannot find this one.
    EXPECT_TRUE(xinput::PumpUntil([] { return xinput::ShownMessageBox() == nullptr; })) << "the box is gone";
  }
}

TEST_F(MessageBoxGtkTest, AQuitWhileTheBoxIsOpenRefusesAndStaysForTheOuterLoops) {
  // The quit posted while the box is open ends its nested loop with the Yes/No refusal, No.
  int answer = ShowAndAct(Request(desktop::MB_YESNO), [](GtkWidget*) { win::PostQuitMessage(5); });
  EXPECT_EQ(answer, desktop::IDNO);
  EXPECT_EQ(xinput::ShownMessageBox(), nullptr) << "the box is gone";
  // PumpMessages returns false because the quit with code 5 is still queued; RunMessageLoop then
  // takes it and returns that code.
  EXPECT_FALSE(win::PumpMessages()) << "the quit is still pending";
  EXPECT_EQ(win::RunMessageLoop(), 5);
}

}  // namespace
