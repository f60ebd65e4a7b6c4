// Toolkit windows: modal loops opened from click handlers, the drag-area
// hit test of the program's dialogs, show states on the offscreen host and
// the UI-thread check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/host_input.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/text_util.h"
#include "platform/toolkit/thread_check.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Builds a vertical layout holding a 30-pixel-high button called name and a plain control that
// takes the rest of the height.
CControlUI* OneButton(const char* name) {
  auto* root = new CVerticalLayoutUI;
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedHeight(30);
  root->Add(button);
  root->Add(new CControlUI);
  return root;
}

// ---- modal loops ------------------------------------------------------------

// A dialog that closes itself with `result` when its "ok" is clicked and
// records what it saw of its owner meanwhile.
class ResultDialog : public TestWindow {
 public:
  // Close(result) is what makes ShowModal return result.
  explicit ResultDialog(UINT result) : TestWindow([](CPaintManagerUI&) { return OneButton("ok"); }, "ResultDialog") {
    onNotify = [this, result](TNotifyUI& msg) {
      if (msg.sType != "click") return;
      // Reads the owner's enabled state at the moment of the click, while the modal loop is still
      // running.
      ownerEnabledWhileOpen = CWindowWnd::FromHandle(GetOwner())->IsWindowEnabled();
      Close(result);
    };
  }
  void OnFinalMessage(HWND hwnd) override {
    TestWindow::OnFinalMessage(hwnd);
    finalMessageSeen = true;
  }
  bool ownerEnabledWhileOpen = true;
  bool finalMessageSeen = false;
};

// Flow: frame.ShowModal runs the outer loop, and the posted "open" click runs the handler inside
// it. The handler runs dialog.ShowModal as a nested loop, where the posted "ok" click closes the
// dialog with 7. After that returns, frame.Close(3) ends the outer loop.
TEST(ToolkitModalLoop, ADialogOpenedFromAClickInsideAnotherModalLoopReturnsItsResult) {
  TestWindow frame([](CPaintManagerUI&) { return OneButton("open"); }, "Frame");
  ASSERT_TRUE(frame.CreateSized(300, 200));
  WindowDriver frameDriver(frame);
  UINT dialogResult = 0;
  bool frameEnabledAfter = false;
  bool dialogGoneAfter = false;
  frame.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != "click" || msg.pSender->GetName() != "open") return;
    ResultDialog dialog(7);
    ASSERT_TRUE(dialog.CreateSized(120, 60, frame.GetHWND()));
    dialog.CenterWindow();
    RECT framePlace = frame.GetWindowRect();
    RECT dialogPlace = dialog.GetWindowRect();
    // Centred on its owner, the dialog has equal margins on opposite sides.
    EXPECT_EQ(dialogPlace.left - framePlace.left, framePlace.right - dialogPlace.right);
    EXPECT_EQ(dialogPlace.top - framePlace.top, framePlace.bottom - dialogPlace.bottom);
    WindowDriver dialogDriver(dialog);
    // PostClick queues the click instead of dispatching it, so it runs only once ShowModal starts
    // pumping.
    dialogDriver.PostClick("ok");  // happens inside the nested loop below
    dialogResult = dialog.ShowModal();
    EXPECT_FALSE(dialog.ownerEnabledWhileOpen);
    EXPECT_TRUE(dialog.finalMessageSeen);
    // After ShowModal returns, the dialog's HWND is cleared and the owner is enabled again.
    dialogGoneAfter = dialog.GetHWND() == nullptr;
    frameEnabledAfter = frame.IsWindowEnabled();
    frame.Close(3);
  };
  // The frame runs modally itself, as the program's main windows do.
  frameDriver.PostClick("open");
  // The 3 comes from frame.Close(3) in the handler, which runs only after the dialog's loop has
  // returned 7.
  EXPECT_EQ(frame.ShowModal(), 3u);
  EXPECT_EQ(dialogResult, 7u);
  EXPECT_TRUE(dialogGoneAfter);
  EXPECT_TRUE(frameEnabledAfter);
  EXPECT_FALSE(win::IsWindow(frame.GetHWND()));
}

TEST(ToolkitModalLoop, ClosingTheOwnerEndsTheDialogsLoop) {
  TestWindow frame([](CPaintManagerUI&) { return OneButton("open"); }, "Frame");
  ASSERT_TRUE(frame.CreateSized(300, 200));
  WindowDriver frameDriver(frame);
  UINT dialogResult = 99;
  bool dialogFinal = false;
  frame.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != "click") return;
    ResultDialog dialog(7);
    ASSERT_TRUE(dialog.CreateSized(120, 60, frame.GetHWND()));
    // The frame's Close is queued before the dialog loop starts and runs inside it. Destroying the
    // owner takes the owned dialog with it, so ShowModal returns 0 instead of the button's 7.
    win::PostTask(frame.GetHWND(), [&] { frame.Close(5); });
    dialogResult = dialog.ShowModal();
    dialogFinal = dialog.finalMessageSeen;
  };
  // Click dispatches at once, so the handler and the nested loop both run within this call.
  frameDriver.Click("open");
  EXPECT_EQ(dialogResult, 0u);  // it went with its owner, not by Close
  EXPECT_TRUE(dialogFinal);
  EXPECT_FALSE(win::IsWindow(frame.GetHWND()));
}

TEST(ToolkitModalLoop, InputToTheOwnerIsBlockedWhileTheDialogRuns) {
  TestWindow frame([](CPaintManagerUI&) { return OneButton("open"); }, "Frame");
  ASSERT_TRUE(frame.CreateSized(300, 200));
  WindowDriver frameDriver(frame);
  frameDriver.Render();
  int clicks = 0;
  frame.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != "click") return;
    // Only the first click opens a dialog, so the second Click below just counts.
    if (++clicks > 1) return;
    ResultDialog dialog(1);
    ASSERT_TRUE(dialog.CreateSized(120, 60, frame.GetHWND()));
    WindowDriver dialogDriver(dialog);
    // The owner is disabled while the dialog runs, so this queued click is dropped instead of
    // bumping clicks.
    frameDriver.PostClick("open");  // must not reach the frame
    dialogDriver.PostClick("ok");
    EXPECT_EQ(dialog.ShowModal(), 1u);
  };
  frameDriver.Click("open");
  EXPECT_EQ(clicks, 1);
  frameDriver.Click("open");  // enabled again afterwards
  EXPECT_EQ(clicks, 2);
}

TEST(ToolkitModalLoop, EscapeClosesTheDialog) {
  ResultDialog dialog(2);
  ASSERT_TRUE(dialog.CreateSized(120, 60));
  WindowDriver driver(dialog);
  win::PostTask(dialog.GetHWND(), [&] { driver.Key(VK_ESCAPE); });
  // Escape ends the loop with IDOK, not the dialog's 2, which it uses only when its button is
  // clicked.
  EXPECT_EQ(dialog.ShowModal(), IDOK);
}

TEST(ToolkitModalLoop, AQuitEndsItAndStaysForTheOuterLoop) {
  ResultDialog dialog(2);
  ASSERT_TRUE(dialog.CreateSized(120, 60));
  win::PostTask(dialog.GetHWND(), [] { win::PostQuitMessage(9); });
  // A quit message ends the modal loop with 0 and leaves the window alive. Its code, 9, is still
  // delivered to the outer RunMessageLoop afterwards.
  EXPECT_EQ(dialog.ShowModal(), 0u);
  EXPECT_TRUE(win::IsWindow(dialog.GetHWND()));
  EXPECT_EQ(win::RunMessageLoop(), 9);
}

TEST(ToolkitWindowLifetime, AnObjectGoingAwayTakesItsOpenWindowAlong) {
  HWND hwnd = nullptr;
  {
    TestWindow window([](CPaintManagerUI&) { return OneButton("ok"); });
    hwnd = window.CreateSized(100, 50);
    ASSERT_TRUE(win::IsWindow(hwnd));
    // A pending control timer is set so the later pump would catch one that fires after the object
    // is gone.
    window.GetPaintManager().SetTimer(window.GetPaintManager().FindControl("ok"), 1, 10);
  }
  EXPECT_FALSE(win::IsWindow(hwnd));
  // Destroying the object also drops the handle-to-object mapping.
  EXPECT_EQ(CWindowWnd::FromHandle(hwnd), nullptr);
  EXPECT_TRUE(win::PumpMessages());  // nothing left behind fires
}

// Deletes itself in OnFinalMessage, as the program's frame and its
// self-owned dialogs do.
class SelfDeletingWindow : public TestWindow {
 public:
  // deleted_ refers to the caller's flag and is set by the destructor. Because OnFinalMessage
  // deletes the object, it must be created with new.
  explicit SelfDeletingWindow(bool& deleted)
      : TestWindow([](CPaintManagerUI&) { return OneButton("ok"); }), deleted_(deleted) {}
  ~SelfDeletingWindow() override { deleted_ = true; }
  void OnFinalMessage(HWND hwnd) override {
    TestWindow::OnFinalMessage(hwnd);
    delete this;
  }

 private:
  bool& deleted_;
};

// The button events are sent, not posted, so the click handler runs inside SendButtonUp. Inside
// the handler, the nested pump processes WM_CLOSE and destroys the HWND. The object must still be
// usable there and be deleted only once the handler has returned.
TEST(ToolkitWindowLifetime, AWindowDestroyedInALoopInsideItsOwnHandlerGoesOnceTheHandlerHasReturned) {
  bool deleted = false;
  auto* window = new SelfDeletingWindow(deleted);
  const HWND hwnd = window->CreateSized(100, 50);
  ASSERT_TRUE(hwnd);
  bool usableAfterTheLoop = false;
  window->onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != "click") return;
    // As the program's exit arriving while a click's toast runs its loop.
    win::PostMessage(hwnd, WM_CLOSE, 0, 0);
    win::PumpMessagesUntil([&] { return !win::IsWindow(hwnd); }, 5000);
    usableAfterTheLoop = !deleted && window->GetPaintManager().FindControl("ok") != nullptr;
  };
  const POINT at = WindowDriver(*window).CenterOf("ok");
  toolkit::SendButtonDown(hwnd, at, toolkit::MouseButton::Left, MK_LBUTTON);
  toolkit::SendButtonUp(hwnd, at, toolkit::MouseButton::Left, 0);
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_TRUE(usableAfterTheLoop) << "the window was deleted under its own handler";
  EXPECT_TRUE(deleted) << "the window was kept after its handler returned";
}

TEST(ToolkitWindowLifetime, ARefusedCreationLeavesNothing) {
  class Refusing : public TestWindow {
   public:
    using TestWindow::TestWindow;
    // Returning -1 from OnCreate makes window creation fail.
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&) override { return -1; }
  };
  Refusing window(nullptr, "Refusing");
  // A refused creation leaves no HWND, no host, and no window of the class behind.
  EXPECT_EQ(window.CreateSized(100, 50), nullptr);
  EXPECT_EQ(window.GetHWND(), nullptr);
  EXPECT_EQ(window.GetHost(), nullptr);
  EXPECT_EQ(win::FindWindow("Refusing", nullptr), nullptr);
}

// ---- the drag area ----------------------------------------------------------

// The program's dialog rule: size-box borders unless maximised; a drag area
// made of the band caption.left..caption.right (full height) and the band
// caption.top..caption.bottom (full width); in it, every control but the
// ones that take presses drags the window.
class DialogLikeWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;

  // The point arrives in screen coordinates and is checked in client coordinates. Sizing borders
  // win first; SizingBorderAt answers HTCLIENT where none applies. A band with both edges 0 is
  // empty. For example, caption {0,0,0,55} gives no x band and makes rows 0..54 the y band. Class
  // names are compared without regard to case. Controls in the list answer HTCLIENT so presses
  // reach them, and any other control, including a layout, drags the window.
  LRESULT OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) override {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(&pt);
    if (LRESULT border = SizingBorderAt(pt); border != HTCLIENT) return border;
    RECT client = GetClientRect();
    RECT caption = m_PaintManager.GetCaptionRect();
    bool inDragArea = (pt.x >= client.left + caption.left && pt.x < client.left + caption.right) ||
                      (pt.y >= client.top + caption.top && pt.y < client.top + caption.bottom);
    if (!inDragArea) return HTCLIENT;
    static const char* const kTakesPresses[] = {"ButtonUI", "OptionUI", "TextUI",    "EditUI",
                                                "ComboUI",  "ComboBoxUI", "RichEditUI"};
    CControlUI* control = m_PaintManager.FindControl(pt);
    // A point with no control under it stays client even inside the band.
    if (!control) return HTCLIENT;
    for (const char* cls : kTakesPresses)
      if (toolkit::EqualsNoCase(control->GetClass(), cls)) return HTCLIENT;
    return HTCAPTION;
  }
};

class ToolkitDragArea : public ::testing::Test {
 protected:
  void SetUp() override {
    // Title-row controls sit at x 0..99 (label), 100..129 (button), 130..159 (option), 160..189
    // (text) and 190..219 (layout). The root and row are mouse-disabled, and past x 220 the table
    // expects no control at all.
    window = std::make_unique<DialogLikeWindow>([](CPaintManagerUI& manager) {
      manager.SetCaptionRect({0, 0, 0, 55});
      auto* root = new CVerticalLayoutUI;
      root->SetMouseEnabled(false);
      auto* titleRow = new CHorizontalLayoutUI;
      titleRow->SetFixedHeight(55);
      titleRow->SetMouseEnabled(false);
      auto add = [&](CControlUI* control, const char* name, int width) {
        control->SetName(name);
        control->SetFixedWidth(width);
        control->SetFixedHeight(55);
        titleRow->Add(control);
      };
      add(new CLabelUI, "title", 100);
      add(new CButtonUI, "btnClose", 30);
      add(new COptionUI, "option", 30);
      add(new CTextUI, "link", 30);
      add(new CHorizontalLayoutUI, "box", 30);
      root->Add(titleRow);
      auto* body = new CLabelUI;
      body->SetName("body");
      body->SetFixedHeight(145);
      root->Add(body);
      return root;
    });
    ASSERT_TRUE(window->Create(nullptr, "dialog", WS_POPUP, 0, 100, 50, 300, 200));
    driver = std::make_unique<WindowDriver>(*window);
  }
  LRESULT HitAt(POINT pt) { return toolkit::HitTest(window->GetHWND(), pt); }

  std::unique_ptr<DialogLikeWindow> window;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(ToolkitDragArea, LabelsDragButtonsAndTheirKinDoNot) {
  struct Case {
    const char* what;
    POINT pt;
    LRESULT expected;
  } cases[] = {
      {"a label in the band", {50, 20}, HTCAPTION},
      {"a button in the band", {115, 20}, HTCLIENT},
      {"an option in the band", {145, 20}, HTCLIENT},
      {"a text in the band", {175, 20}, HTCLIENT},
      {"a layout in the band", {205, 20}, HTCAPTION},
      {"no control under the point", {260, 20}, HTCLIENT},
      {"the last row of the band", {50, 54}, HTCAPTION},
      {"a label below the band", {50, 55}, HTCLIENT},
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.pt), c.expected) << c.what;
  // A press on the caption moves the window; the label never sees it.
  EXPECT_FALSE(driver->Click({50, 20}));
  EXPECT_TRUE(driver->Click({115, 20}));
  EXPECT_EQ(std::count(window->notifications.begin(), window->notifications.end(), "click:btnClose"), 1);
}

TEST_F(ToolkitDragArea, ALeftBandAndTheSizeBoxGiveTheirAnswers) {
  // Caption {0,0,20,0} makes columns 0..19 a full-height band and leaves no top band.
  window->GetPaintManager().SetCaptionRect({0, 0, 20, 0});
  EXPECT_EQ(HitAt({10, 150}), HTCAPTION);  // the body label, in the left band
  EXPECT_EQ(HitAt({50, 20}), HTCLIENT);  // the top band is gone
  // A 4-pixel size box on each side of the 300 by 200 client gives the corner and edge answers
  // below.
  window->GetPaintManager().SetSizeBox({4, 4, 4, 4});
  struct Case {
    POINT pt;
    LRESULT expected;
  } cases[] = {{{1, 1}, HTTOPLEFT},       {{150, 2}, HTTOP},     {{298, 3}, HTTOPRIGHT},
               {{2, 100}, HTLEFT},        {{297, 100}, HTRIGHT}, {{2, 198}, HTBOTTOMLEFT},
               {{150, 196}, HTBOTTOM},    {{299, 199}, HTBOTTOMRIGHT}};
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.pt), c.expected) << c.pt.x << "," << c.pt.y;
  window->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  // When maximised, SizingBorderAt answers HTCLIENT, so (1,1) falls through to the left band.
  EXPECT_EQ(HitAt({1, 1}), HTCAPTION);  // no sizing borders when maximised; the band remains
}

TEST_F(ToolkitDragArea, DoubleClickOnTheCaptionMaximisesAndRestores) {
  RECT normal = window->GetWindowRect();
  // A double click on the caption maximises the window to the host's work area, and a second
  // restores the rectangle it had before.
  EXPECT_FALSE(driver->DoubleClick({50, 20}));
  EXPECT_TRUE(win::IsZoomed(window->GetHWND()));
  EXPECT_EQ(window->GetWindowRect(), driver->Host().GetWorkArea());
  driver->Render();
  EXPECT_EQ(driver->Find("body")->GetPos().right, driver->Host().GetWorkArea().Width());  // laid out anew
  driver->DoubleClick({50, 20});
  EXPECT_FALSE(win::IsZoomed(window->GetHWND()));
  EXPECT_EQ(window->GetWindowRect(), normal);
}

// ---- show states --------------------------------------------------------------

class SizeRecorder : public TestWindow {
 public:
  using TestWindow::TestWindow;
  LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
    // Records wParam, the WM_SIZE kind, together with the client width and height from lParam's
    // low and high words.
    sizes.push_back({static_cast<int>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                     HIWORD(static_cast<std::uintptr_t>(lParam))});
    return TestWindow::OnSize(uMsg, wParam, lParam, bHandled);
  }
  std::vector<std::vector<int>> sizes;
};

TEST(ToolkitShowState, SystemCommandsMoveTheWindowThroughItsStates) {
  SizeRecorder window([](CPaintManagerUI& manager) {
    manager.SetRoundCorner(6, 6);
    return new CVerticalLayoutUI;
  });
  ASSERT_TRUE(window.CreateSized(200, 100));
  WindowDriver driver(window);
  window.ShowWindow();
  EXPECT_TRUE(win::IsWindowVisible(window.GetHWND()));
  RECT work = driver.Host().GetWorkArea();
  window.sizes.clear();
  window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  window.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  window.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  window.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  // Trace: maximise gives SIZE_MAXIMIZED (2) at work-area size, and minimise gives SIZE_MINIMIZED
  // (1) at 0 by 0. The first restore returns to the maximised state, and the second returns to
  // SIZE_RESTORED (0) at 200 by 100.
  EXPECT_EQ(window.sizes, (std::vector<std::vector<int>>{{2, work.Width(), work.Height()},
                                                         {1, 0, 0},
                                                         {2, work.Width(), work.Height()},
                                                         {0, 200, 100}}));
  // The round corner set on the manager is passed on to the host.
  EXPECT_EQ(driver.Host().RoundCorner(), (SIZE{6, 6}));
  window.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(win::IsWindow(window.GetHWND()));
}

TEST(ToolkitShowState, TheStandardTitleButtonsWork) {
  TestWindow window([](CPaintManagerUI&) {
    auto* root = new CHorizontalLayoutUI;
    for (const char* name : {"minbtn", "maxbtn", "restorebtn", "closebtn"}) {
      auto* button = new CButtonUI;
      button->SetName(name);
      button->SetFixedWidth(30);
      root->Add(button);
    }
    return root;
  });
  ASSERT_TRUE(window.CreateSized(200, 30));
  WindowDriver driver(window);
  // restorebtn starts hidden so the swap on maximise is visible: maxbtn hides and restorebtn
  // shows. No onNotify is set, so these buttons act by their names alone.
  driver.Find("restorebtn")->SetVisible(false);
  driver.Click("maxbtn");
  EXPECT_TRUE(win::IsZoomed(window.GetHWND()));
  EXPECT_FALSE(driver.Find("maxbtn")->IsVisible());
  EXPECT_TRUE(driver.Find("restorebtn")->IsVisible());
  driver.Click("restorebtn");
  EXPECT_FALSE(win::IsZoomed(window.GetHWND()));
  driver.Click("minbtn");
  EXPECT_TRUE(win::IsIconic(window.GetHWND()));
  // The window is shown again after minimising so that the close button can be clicked.
  window.ShowWindow();
  driver.Click("closebtn");
  // The close takes effect only once queued messages are pumped.
  driver.Pump();
  EXPECT_FALSE(win::IsWindow(window.GetHWND()));
}

TEST(ToolkitPaths, InstanceAndResourcePaths) {
  // The instance path is the executable's directory with a trailing slash.
  EXPECT_EQ(CPaintManagerUI::GetInstancePath(), testenv::ExecutableDir() + "/");
  CPaintManagerUI::SetResourcePath("/opt/brelo\\skin\\Images1");
  // Backslashes become forward slashes, and a trailing slash is added.
  EXPECT_EQ(CPaintManagerUI::GetResourcePath(), "/opt/brelo/skin/Images1/");
  CPaintManagerUI manager;
  // The path is set through a static call, so a manager made afterwards resolves relative names
  // against it with the same slash conversion. Absolute paths come back unchanged.
  EXPECT_EQ(manager.ResolveImagePath("Login\\btn_min.png"), "/opt/brelo/skin/Images1/Login/btn_min.png");
  EXPECT_EQ(manager.ResolveImagePath("/abs/x.png"), "/abs/x.png");
}

// ---- the UI thread ------------------------------------------------------------

TEST(ToolkitUiThread, ManagersBelongToTheThreadThatBoundThem) {
  // A manager reports the creating thread as its UI thread and any other thread as not.
  TestWindow window([](CPaintManagerUI&) { return OneButton("ok"); });
  ASSERT_TRUE(window.CreateSized(100, 50));
  CPaintManagerUI& manager = window.GetPaintManager();
  EXPECT_TRUE(toolkit::IsUiThread(&manager));
  bool fromWorker = true;
  std::thread([&] { fromWorker = toolkit::IsUiThread(&manager); }).join();
  EXPECT_FALSE(fromWorker);
#ifndef NDEBUG
  // In debug builds, touching a control off the UI thread aborts with this message. The threadsafe
  // style re-runs the test binary for the death check, since the abort happens on a second thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([&] { manager.FindControl("ok")->Invalidate(); }).join(), "off the UI thread");
#endif
}

}  // namespace
