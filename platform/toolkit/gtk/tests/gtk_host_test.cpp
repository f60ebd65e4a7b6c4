// The GTK host with real windows on the X display the tests run with (Xvfb
// in CI). Input is synthesized in the X server through XTest, so it takes
// the whole way a user's would: X server, GDK, the host, host_input.h, the
// paint manager, the control. A screenshot of the dialog is kept under
// $BRELO_TEST_ARTIFACTS (default: the folder of this executable).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/gtk/window_picture.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"

namespace {

using toolkit::testing::TestWindow;
using xinput::PumpUntil;

// kAccent is the fill of the "ok" button. The screen checks compare it through Near, so only its
// RGB bytes count.
constexpr DWORD kAccent = 0xFF2F6FEB;
constexpr DWORD kPaper = 0xFFFFFFFF;
// The same height sets the caption rect and the title label. Pressing the title's centre therefore
// lands in the caption, which the drag test relies on.
constexpr int kCaptionHeight = 40;

// A control that records the events it gets, for the key and wheel tests.
class EventRecorder : public CControlUI {
 public:
  std::string GetClass() const override { return "EventRecorderUI"; }
  // The tab-stop flag marks the recorder as a control that can take focus. The key test focuses it
  // with a click before typing.
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }
  // Each event type of interest appends one entry, and the base DoEvent still runs afterwards.
  // Other events are passed on without a record.
  void DoEvent(TEventUI& event) override {
    switch (event.Type) {
      case UIEVENT_KEYDOWN: log.push_back("down:" + KeyName(event.chKey)); break;
      case UIEVENT_KEYUP: log.push_back("up:" + KeyName(event.chKey)); break;
      case UIEVENT_CHAR: {
        char utf8[8] = {};
        // chKey is taken as a Unicode code point. The zeroed 8-byte buffer leaves room for any
        // UTF-8 sequence plus its terminator, so "char:" is followed by the typed character.
        g_unichar_to_utf8(static_cast<gunichar>(event.chKey), utf8);
        log.push_back(std::string("char:") + utf8);
        break;
      }
      case UIEVENT_SCROLLWHEEL:
        // Only SB_LINEUP is logged as "up"; any other low word is logged as "down".
        log.push_back(LOWORD(event.wParam) == SB_LINEUP ? "wheel:up" : "wheel:down");
        break;
      case UIEVENT_MOUSELEAVE: log.push_back("leave"); break;
      case UIEVENT_BUTTONDOWN: log.push_back("press"); break;
      case UIEVENT_BUTTONUP: log.push_back("release"); break;
      case UIEVENT_DBLCLICK: log.push_back("double"); break;
      case UIEVENT_RBUTTONDOWN: log.push_back("right press"); break;
      case UIEVENT_CONTEXTMENU: log.push_back("context menu"); break;
      default: break;
    }
    CControlUI::DoEvent(event);
  }
  static std::string KeyName(UINT vk) {
    // Letters and digits are named by their virtual-key code, which is the uppercase ASCII
    // character. The a key is therefore logged "down:A" while its character is "char:a". Unlisted
    // keys appear as decimal numbers.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    switch (vk) {
      case VK_SHIFT: return "shift";
      case VK_BACK: return "back";
      case VK_RETURN: return "return";
      case VK_SPACE: return "space";
      default: return std::to_string(vk);
    }
  }
  std::vector<std::string> log;
};

// The dialog of these tests: a caption band with a Chinese title, a
// Chinese message, a recorder and a button "ok" that closes with 1.
CControlUI* BuildDialog(CPaintManagerUI& pm) {
  // The caption band is kCaptionHeight rows tall at the top of the client area, where the title
  // label sits.
  pm.SetCaptionRect({0, 0, 0, kCaptionHeight});
  int titleFont = pm.AddFont("微软雅黑", 15, true, false, false);
  int bodyFont = pm.AddFont("微软雅黑", 14, false, false, false);

  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(kPaper);
  // The one-pixel border is why the round-corner test accepts either paper or this colour at the
  // bottom edge.
  root->SetBorderColor(0xFFD0D5DD);
  root->SetBorderSize(1);

  auto* title = new CLabelUI;
  title->SetName("title");
  title->SetText("作业批改 · 提示");
  title->SetFont(titleFont);
  title->SetTextColor(0xFF1F2937);
  title->SetFixedHeight(kCaptionHeight);
  title->SetTextPadding({16, 0, 16, 0});
  title->SetBkColor(0xFFF3F4F6);
  root->Add(title);

  auto* message = new CLabelUI;
  message->SetName("message");
  message->SetText("全班 42 份作业已批改完成，是否现在发布成绩？");
  message->SetFont(bodyFont);
  message->SetTextColor(0xFF374151);
  message->SetTextPadding({16, 0, 16, 0});
  message->SetFixedHeight(52);
  root->Add(message);

  // A comment box and, under it, a strip that records what it gets.
  auto* fields = new CVerticalLayoutUI;
  fields->SetInset({16, 0, 16, 0});
  fields->SetChildPadding(8);
  auto* comment = new CEditUI;
  comment->SetName("comment");
  comment->SetFont(bodyFont);
  comment->SetPromptText("写一句评语（可选）");
  comment->SetFixedHeight(34);
  comment->SetTextPadding({10, 0, 10, 0});
  comment->SetBkColor(0xFFFFFFFF);
  comment->SetBorderColor(0xFFC5CBD3);
  comment->SetBorderSize(1);
  comment->SetBorderRound({8, 8});
  fields->Add(comment);
  auto* recorder = new EventRecorder;
  recorder->SetName("recorder");
  recorder->SetFixedHeight(28);
  recorder->SetBkColor(0xFFF3F4F6);
  recorder->SetBorderRound({8, 8});
  // The tooltip test reads back exactly this text from the host's tooltip window.
  recorder->SetToolTip("在这里输入评语");
  fields->Add(recorder);
  root->Add(fields);

  auto* buttons = new CHorizontalLayoutUI;
  buttons->SetFixedHeight(64);
  buttons->SetInset({0, 14, 16, 16});
  buttons->Add(new CControlUI);  // pushes the button to the right
  auto* ok = new CButtonUI;
  ok->SetName("ok");
  ok->SetText("发布");
  ok->SetFont(bodyFont);
  ok->SetFixedWidth(96);
  ok->SetBkColor(kAccent);
  ok->SetTextColor(0xFFFFFFFF);
  ok->SetBorderRound({8, 8});
  buttons->Add(ok);
  root->Add(buttons);
  return root;
}

// The dialog window, recording the size and move messages it gets.
class Dialog : public TestWindow {
 public:
  Dialog() : TestWindow(BuildDialog, "GtkHostDialog") {
    // A click notification from the control named "ok" closes the dialog with 1, which ShowModal
    // returns.
    onNotify = [this](TNotifyUI& msg) {
      if (msg.sType == "click" && msg.pSender && msg.pSender->GetName() == "ok") Close(1);
    };
  }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
    // WM_SIZE records its wParam kind (maximised, restored and so on), and WM_MOVE records the
    // signed client position, so the drag and show-state tests can check the last of each.
    if (uMsg == WM_SIZE) sizes.push_back(wParam);
    if (uMsg == WM_MOVE) moves.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (uMsg == WM_PAINT) ++paints;
    return TestWindow::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  }
  GtkWindowHost* Host() const { return dynamic_cast<GtkWindowHost*>(GetHost()); }
  CControlUI* Find(const char* name) { return m_PaintManager.FindControl(name); }
  // static_cast holds because BuildDialog always creates "recorder" as an EventRecorder.
  EventRecorder* Recorder() { return static_cast<EventRecorder*>(Find("recorder")); }
  // Screen centre of a control.
  POINT ScreenCenterOf(const char* name) {
    m_PaintManager.UpdateLayout();
    RECT rc = Find(name)->GetPos();
    POINT pt{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
    ClientToScreen(&pt);
    return pt;
  }
  int Clicks() const {
    int n = 0;
    // Counts only "click:ok" notifications; clicks on other controls are not counted.
    for (const std::string& note : notifications) n += note == "click:ok";
    return n;
  }

  std::vector<WPARAM> sizes;
  std::vector<POINT> moves;
  int paints = 0;
};

class GtkHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
  }
  void TearDown() override { toolkit::SetWindowHostFactory(nullptr); }


  void Show(Dialog& dialog) {
    dialog.ShowWindow(true, true);
    // A wait that fails here only ends this helper. The cases wrap the call in
    // ASSERT_NO_FATAL_FAILURE so they stop too.
    ASSERT_TRUE(PumpUntil([&] { return dialog.paints > 0 && Viewable(dialog); })) << "the window never showed";
    xinput::Settle();
  }
  // Passes null to xinput::Viewable when the host is not a GtkWindowHost.
  static bool Viewable(Dialog& dialog) { return xinput::Viewable(dialog.Host() ? dialog.Host()->Widget() : nullptr); }
  // Where the X server has the window (root coordinates).
  static RECT NativeRect(Dialog& dialog) {
    // This is the X server's view of the top-level GdkWindow, independent of the rect the toolkit
    // keeps. The tests compare the two.
    return xinput::WindowRect(gtk_widget_get_window(dialog.Host()->Widget()));
  }
  static RECT ScreenRect() {
    SIZE size = xinput::ScreenSize();
    return {0, 0, size.cx, size.cy};
  }

  // ---- input through the X server ----
  static void MoveTo(POINT screen) { xinput::MoveTo(screen); }
  static void Button(unsigned button, bool down) { xinput::Button(button, down); }
  static void Click(POINT screen) { xinput::Click(screen); }
  static void Key(guint keyval, bool down) { xinput::Key(keyval, down); }
  static void Tap(guint keyval) {
    Key(keyval, true);
    Key(keyval, false);
  }

  static guint32 ScreenPixel(GdkPixbuf* shot, int x, int y) { return xinput::PixelOf(shot, x, y); }
  static GdkPixbuf* Screenshot(const RECT& rc) { return xinput::Screenshot(rc); }
  static std::string ArtifactPath(const std::string& name) { return toolkit::testing::ArtifactPath(name); }
  static bool SavePng(GdkPixbuf* shot, const std::string& path) { return xinput::SavePng(shot, path); }
};

// Compares the blue, green and red bytes one by one and ignores alpha. For example, 0x3070E0
// against kAccent 0x2F6FEB differs by 1, 1 and 11, which is within 24.
bool Near(guint32 rgb, DWORD argb, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((argb >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// ---- the dialog --------------------------------------------------------------

TEST_F(GtkHostTest, AClickOnTheButtonOfAModalDialogClosesItWithOne) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NE(dialog.Host(), nullptr) << "the window did not get the GTK host";
  dialog.CenterWindow();
  // The rect is taken before ShowModal, so the width check tests the size that creation and
  // centring set.
  RECT placed = dialog.GetWindowRect();

  // Once the dialog is on the screen: check it, keep a picture, click "发布".
  bool clicked = false;
  std::string failure;
  // The callback keeps returning false until the dialog is viewable and painted. It then checks
  // the placement and the paint, saves the picture, and clicks "ok". After a click the source is
  // not removed by hand, so returning true is what ends it.
  guint script = xinput::RunEvery(20, [&] {
    if (!Viewable(dialog) || dialog.paints == 0) return false;
    xinput::Settle();
    RECT native = NativeRect(dialog);
    if (!(native == dialog.GetWindowRect())) failure += "the window is not where the toolkit thinks; ";
    GdkPixbuf* shot = Screenshot(dialog.GetWindowRect());
    if (!shot) {
      failure += "no screenshot; ";
    } else {
      if (!SavePng(shot, ArtifactPath("toolkit_gtk_host_dialog.png"))) failure += "screenshot not saved; ";
      RECT rc = dialog.GetWindowRect();
      POINT ok = dialog.ScreenCenterOf("ok");
      // Samples 40 pixels left of the button's centre, still inside the 96-wide button, in
      // screenshot coordinates relative to the window's left and top.
      if (!Near(ScreenPixel(shot, ok.x - rc.left - 40, ok.y - rc.top), kAccent)) failure += "no button painted; ";
      if (!Near(ScreenPixel(shot, 8, kCaptionHeight + 8), kPaper)) failure += "no background painted; ";
      g_object_unref(shot);
    }
    Click(dialog.ScreenCenterOf("ok"));
    clicked = true;
    return true;
  });
  // The guard closes the dialog if the script never clicks, so ShowModal cannot block the run. It
  // is removed as soon as ShowModal returns.
  guint guard = xinput::CloseAfter(dialog, 10000);

  UINT result = dialog.ShowModal();
  g_source_remove(guard);
  if (!clicked) g_source_remove(script);

  EXPECT_TRUE(clicked) << "the dialog never showed";
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(dialog.Clicks(), 1);
  EXPECT_EQ(placed.Width(), 420);
  EXPECT_EQ(dialog.GetHWND(), nullptr) << "closing destroys the window";
  EXPECT_EQ(dialog.Host()->Widget(), nullptr) << "and takes it off the screen";
}

// At GDK scale 2 the window has twice the pixels (the X server's) for the
// same logical size, paints them all, and clicks land on logical points.
//
// GTK takes the scale once a process, as it opens the display, and keeps
// it: the case needs a GTK of its own and must leave none at scale 2 to a
// later case. Run among others, it runs alone in a process of its own (as
// ctest runs every case), and that process's verdict is its own.
class GtkHostAtScaleTwoTest : public GtkHostTest {
 protected:
  void SetUp() override {
    // When a display is already open, or more than one case is selected, the case cannot set the
    // scale for this process. RanApart then reruns it alone. Otherwise GDK_SCALE must be set
    // before GtkHostTest::SetUp opens the display.
    apart_ = gdk_display_get_default() != nullptr || ::testing::UnitTest::GetInstance()->test_to_run_count() > 1;
    if (apart_) return;
    setenv("GDK_SCALE", "2", 1);
    GtkHostTest::SetUp();
  }

  // True when the case ran in a process of its own, whose failures are
  // this case's.
  bool RanApart() {
    // Starts this executable again with a filter naming only this case. That process sees one case
    // and no open display, so it takes the scale-2 path itself. Its exit code and the "1 test"
    // passed line become this case's verdict.
    if (!apart_) return false;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    testenv::PeerProcess alone(
        {"/proc/self/exe", std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name()});
    const int code = alone.Wait();
    const std::string output = alone.Output();
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return true;
  }

 private:
  bool apart_ = false;
};

TEST_F(GtkHostAtScaleTwoTest, TheWindowIsPaintedInDevicePixelsAndClicksLandOnLogicalPoints) {
  if (RanApart()) return;
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  dialog.SetWindowPos(nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  EXPECT_EQ(dialog.Host()->GetDeviceScale(), 2.0);
  // The toolkit keeps logical pixels while X holds device pixels: {100, 80, 520, 340} doubled is
  // {200, 160, 1040, 680}, and the 420-wide window gives an 840-wide shot.
  EXPECT_EQ(dialog.GetWindowRect(), (RECT{100, 80, 520, 340}));
  EXPECT_EQ(NativeRect(dialog), (RECT{200, 160, 1040, 680}));

  GdkPixbuf* shot = Screenshot(dialog.GetWindowRect());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(shot), 840);
  EXPECT_TRUE(SavePng(shot, ArtifactPath("toolkit_gtk_host_dialog@2x.png")));
  POINT ok = dialog.ScreenCenterOf("ok");
  // The logical offset inside the window is doubled to index the device-pixel screenshot: 40 left
  // of the button centre, and (8, 48) below the caption.
  EXPECT_TRUE(Near(ScreenPixel(shot, 2 * (ok.x - 100 - 40), 2 * (ok.y - 80)), kAccent));
  EXPECT_TRUE(Near(ScreenPixel(shot, 2 * 8, 2 * (kCaptionHeight + 8)), kPaper));
  g_object_unref(shot);

  Click({2 * ok.x, 2 * ok.y});  // the X server counts device pixels
  xinput::Settle();
  EXPECT_EQ(dialog.Clicks(), 1);
}

// ---- keys, text, wheel, leave --------------------------------------------------

TEST_F(GtkHostTest, KeysAndTypedTextReachTheFocusedControlInWindowsOrder) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  dialog.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  EventRecorder* recorder = dialog.Recorder();
  Click(dialog.ScreenCenterOf("recorder"));  // focus
  xinput::Settle();
  // The click's own press and release are cleared so only the typed keys are compared.
  recorder->log.clear();

  Tap(GDK_KEY_a);
  Tap(GDK_KEY_b);
  Key(GDK_KEY_Shift_L, true);
  Tap(GDK_KEY_c);
  Key(GDK_KEY_Shift_L, false);
  Tap(GDK_KEY_space);
  Tap(GDK_KEY_BackSpace);
  Tap(GDK_KEY_Return);
  xinput::Settle();
  // A letter is its key, its character, its release; keys that are no text
  // (Shift, Backspace, Return) come without a character.
  std::vector<std::string> expected = {"down:A", "char:a", "up:A", "down:B", "char:b", "up:B",
                                       "down:shift", "down:C", "char:C", "up:C", "up:shift",
                                       "down:space", "char: ", "up:space", "down:back", "up:back",
                                       "down:return", "up:return"};
  EXPECT_EQ(recorder->log, expected);

  // What an input method commits (Chinese typed with pinyin) arrives as
  // characters.
  recorder->log.clear();
  // Emitting "commit" on the host's input method, without any key press, yields one char entry per
  // character of the committed UTF-8 string.
  g_signal_emit_by_name(dialog.Host()->InputMethod(), "commit", "评语很好");
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"char:评", "char:语", "char:很", "char:好"}));
}

TEST_F(GtkHostTest, TextTypedOnTheKeyboardAndThroughTheInputMethodFillsAnEdit) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  auto* comment = static_cast<CEditUI*>(dialog.Find("comment"));
  Click(dialog.ScreenCenterOf("comment"));
  xinput::Settle();
  ASSERT_TRUE(comment->IsFocused());

  // The five taps type "good ", and the commit then appends the Chinese text after the space.
  for (guint key : {GDK_KEY_g, GDK_KEY_o, GDK_KEY_o, GDK_KEY_d, GDK_KEY_space}) Tap(key);
  xinput::Settle();
  g_signal_emit_by_name(dialog.Host()->InputMethod(), "commit", "很好");
  EXPECT_EQ(comment->GetText(), "good 很好");

  // Shortcuts with Ctrl held: select all, copy to the display's clipboard,
  // delete, paste back twice.
  Key(GDK_KEY_Control_L, true);
  // Ctrl+A selects all and Ctrl+C copies to the display's clipboard. The Backspace after Ctrl is
  // released deletes the whole selection.
  Tap(GDK_KEY_a);
  Tap(GDK_KEY_c);
  Key(GDK_KEY_Control_L, false);
  Tap(GDK_KEY_BackSpace);
  xinput::Settle();
  EXPECT_EQ(comment->GetText(), "");
  EXPECT_EQ(dialog.Host()->GetClipboardText(), "good 很好");
  Key(GDK_KEY_Control_L, true);
  // Each Ctrl+V inserts the clipboard text once at the caret, so two pastes give the text twice.
  Tap(GDK_KEY_v);
  Tap(GDK_KEY_v);
  Key(GDK_KEY_Control_L, false);
  xinput::Settle();
  EXPECT_EQ(comment->GetText(), "good 很好good 很好");
  EXPECT_EQ(dialog.Clicks(), 0) << "keys in the edit pressed no button";
}

TEST_F(GtkHostTest, TheWheelAndLeavingTheWindowReachTheControlUnderThePointer) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  MoveTo(dialog.ScreenCenterOf("recorder"));
  xinput::Settle();
  EventRecorder* recorder = dialog.Recorder();
  recorder->log.clear();
  // X reports the wheel as buttons 4 and 5. Each press and release pair is one notch, logged as
  // one wheel entry.
  Button(4, true);  // a notch away from the user
  Button(4, false);
  Button(5, true);
  Button(5, false);
  xinput::Settle();
  RECT rc = dialog.GetWindowRect();
  // Moving 50 pixels beyond the window's bottom-right corner takes the pointer out, and the
  // control under it gets "leave".
  MoveTo({rc.right + 50, rc.bottom + 50});
  xinput::Settle();
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"wheel:up", "wheel:down", "leave"}));
}

TEST_F(GtkHostTest, ClicksAndDoubleClicksArriveInWindowsOrder) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  POINT pt = dialog.ScreenCenterOf("recorder");
  MoveTo(pt);
  xinput::Settle();
  EventRecorder* recorder = dialog.Recorder();
  recorder->log.clear();
  Click(pt);
  Click(pt);
  // The second click becomes "double" with no "press" of its own. Button 3 then produces a right
  // press followed by a context-menu event.
  Click(pt);  // a third press starts a new count
  xinput::Settle();
  Button(3, true);
  Button(3, false);
  xinput::Settle();
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"press", "release", "double", "release", "press", "release",
                                                     "right press", "context menu"}));
}

TEST_F(GtkHostTest, Resting_OnAControlShowsItsToolTipAndLeavingHidesIt) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  POINT pt = dialog.ScreenCenterOf("recorder");
  MoveTo(pt);
  // The one-pixel move gives the host a motion inside the control after the pointer entered it.
  // The tip is then awaited with a limit of 3000 passed to PumpUntil.
  MoveTo({pt.x + 1, pt.y});
  auto tipShown = [&] {
    GtkWidget* tip = dialog.Host()->ToolTipWindow();
    return tip && gtk_widget_get_visible(tip);
  };
  ASSERT_TRUE(PumpUntil(tipShown, 3000)) << "no tooltip after resting on the control";
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(dialog.Host()->ToolTipWindow()));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "在这里输入评语");
  RECT rc = dialog.GetWindowRect();
  MoveTo({rc.right + 50, rc.bottom + 50});
  EXPECT_TRUE(PumpUntil([&] { return !tipShown(); }, 3000)) << "the tooltip stayed after the pointer left";
}

// ---- caption, show states, capture, enabling -------------------------------------

TEST_F(GtkHostTest, DraggingTheCaptionMovesTheWindowAndADoubleClickOnItMaximises) {
  // The drag moves the pointer by (40, 30) while the button is held, so the window goes from (200,
  // 150) to (240, 180) without clicking anything.
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  dialog.SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  ASSERT_EQ(NativeRect(dialog), (RECT{200, 150, 620, 410}));
  dialog.moves.clear();

  POINT caption = dialog.ScreenCenterOf("title");
  MoveTo(caption);
  Button(1, true);
  xinput::Settle();
  MoveTo({caption.x + 20, caption.y + 10});
  MoveTo({caption.x + 40, caption.y + 30});
  xinput::Settle();
  Button(1, false);
  xinput::Settle();
  EXPECT_EQ(dialog.GetWindowRect(), (RECT{240, 180, 660, 440}));
  EXPECT_EQ(NativeRect(dialog), (RECT{240, 180, 660, 440}));
  ASSERT_FALSE(dialog.moves.empty());
  EXPECT_EQ(dialog.moves.back(), (POINT{240, 180}));
  EXPECT_EQ(dialog.Clicks(), 0);

  // A double click on the caption maximises to the work area, another restores.
  dialog.sizes.clear();
  // The centre is taken again because the window has moved. After maximising, exactly one WM_SIZE
  // arrives, of kind SIZE_MAXIMIZED, and restoring returns to the rect from before.
  caption = dialog.ScreenCenterOf("title");
  Click(caption);
  Click(caption);
  xinput::Settle();
  RECT screen = ScreenRect();
  EXPECT_TRUE(win::IsZoomed(dialog.GetHWND()));
  EXPECT_EQ(dialog.GetWindowRect(), screen);  // no panels on a bare X server
  EXPECT_EQ(NativeRect(dialog), screen);
  EXPECT_EQ(dialog.sizes, (std::vector<WPARAM>{SIZE_MAXIMIZED}));
  caption = dialog.ScreenCenterOf("title");
  Click(caption);
  Click(caption);
  xinput::Settle();
  EXPECT_FALSE(win::IsZoomed(dialog.GetHWND()));
  EXPECT_EQ(NativeRect(dialog), (RECT{240, 180, 660, 440}));

  // Nothing is left grabbed: the button still clicks.
  Click(dialog.ScreenCenterOf("ok"));
  // If the caption drag or the double clicks had left a grab behind, this click would not reach
  // the button.
  xinput::Settle();
  EXPECT_EQ(dialog.Clicks(), 1);
}

TEST_F(GtkHostTest, TheBordersShowSizingCursorsAndDragTheWindowLargerWithinItsLimits) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  dialog.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CPaintManagerUI* pm = dialog.Find("title")->GetManager();
  // A 4-pixel sizing border on every side and a maximum of 460x600 set the limits that the drag
  // below runs into.
  pm->SetSizeBox({4, 4, 4, 4});
  pm->SetMaxInfo(460, 600);
  ASSERT_NO_FATAL_FAILURE(Show(dialog));

  struct Spot {
    POINT screen;
    const char* cursor;
  };
  // The window spans x 100–520 and y 100–360, so x = 519 is the right border and y = 359 the
  // bottom one. Each corner combines two borders, and the comment edit shows a text cursor.
  const Spot spots[] = {
      {{100 + 419, 100 + 130}, "ew-resize"},      {{100 + 210, 100 + 259}, "ns-resize"},
      {{100 + 419, 100 + 259}, "nwse-resize"},    {{100 + 1, 100 + 1}, "nwse-resize"},
      {{100 + 419, 100 + 1}, "nesw-resize"},      {dialog.ScreenCenterOf("comment"), "text"},
      {dialog.ScreenCenterOf("title"), "default"},
  };
  for (const Spot& spot : spots) {
    MoveTo(spot.screen);
    xinput::Settle();
    EXPECT_EQ(dialog.Host()->CursorName(), spot.cursor) << spot.screen.x << "," << spot.screen.y;
  }

  // The right border dragged 80 to the right: the width stops at its maximum.
  MoveTo({100 + 418, 100 + 130});
  Button(1, true);
  xinput::Settle();
  MoveTo({100 + 458, 100 + 130});
  MoveTo({100 + 498, 100 + 130});
  xinput::Settle();
  Button(1, false);
  xinput::Settle();
  EXPECT_EQ(dialog.GetWindowRect(), (RECT{100, 100, 560, 360}));
  EXPECT_EQ(NativeRect(dialog), (RECT{100, 100, 560, 360}));
  EXPECT_EQ(dialog.Clicks(), 0);
}

TEST_F(GtkHostTest, AnOwnedWindowStaysAboveItsOwnerAndTheDesktopsCloseClosesIt) {
  Dialog owner;
  ASSERT_TRUE(owner.CreateSized(600, 400));
  ASSERT_NO_FATAL_FAILURE(Show(owner));
  Dialog owned;
  ASSERT_TRUE(owned.CreateSized(420, 260, owner.GetHWND()));
  ASSERT_NO_FATAL_FAILURE(Show(owned));
  // Creating with an owner makes the owned window transient for the owner's GtkWindow.
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(owned.Host()->Widget())), GTK_WINDOW(owner.Host()->Widget()));

  // What a window manager does on Alt+F4 or the task bar's close.
  gtk_window_close(GTK_WINDOW(owned.Host()->Widget()));
  // A close request from outside the toolkit destroys the owned window and takes its widget off
  // the screen, while the owner stays alive.
  EXPECT_TRUE(PumpUntil([&] { return owned.GetHWND() == nullptr; })) << "the window did not close";
  EXPECT_EQ(owned.Host()->Widget(), nullptr) << "a destroyed window leaves the screen";
  EXPECT_NE(owner.GetHWND(), nullptr);
}

TEST_F(GtkHostTest, ShowStatesMinimiseMaximiseRestoreAndHideTheRealWindow) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(400, 200));
  dialog.SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  HWND hwnd = dialog.GetHWND();
  RECT normal{50, 60, 450, 260};
  RECT screen = ScreenRect();
  struct Step {
    int command;
    bool viewable;
    RECT native;
    WPARAM sizeKind;
  };
  // Each step gives the show command, whether X then has the window viewable, where X has it, and
  // the kind of the last WM_SIZE. A minimised window is not viewable, yet it keeps its normal
  // rect.
  const Step steps[] = {
      {SW_SHOWMAXIMIZED, true, screen, SIZE_MAXIMIZED},
      {SW_RESTORE, true, normal, SIZE_RESTORED},
      {SW_MINIMIZE, false, normal, SIZE_MINIMIZED},
      {SW_RESTORE, true, normal, SIZE_RESTORED},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "SW_ " << step.command);
    dialog.sizes.clear();
    win::ShowWindow(hwnd, step.command);
    xinput::Settle();
    EXPECT_EQ(Viewable(dialog), step.viewable);
    EXPECT_EQ(NativeRect(dialog), step.native);
    ASSERT_FALSE(dialog.sizes.empty());
    EXPECT_EQ(dialog.sizes.back(), step.sizeKind);
  }
  dialog.ShowWindow(false);
  xinput::Settle();
  EXPECT_FALSE(Viewable(dialog));
  dialog.ShowWindow(true);
  xinput::Settle();
  EXPECT_TRUE(Viewable(dialog));
}

TEST_F(GtkHostTest, AHeldButtonCapturesThePointerUntilItIsReleased) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  MoveTo(dialog.ScreenCenterOf("ok"));
  Button(1, true);
  xinput::Settle();
  // A press captures the pointer in the host and also grabs the pointer device in GDK. A release
  // outside the button ends both and produces no click.
  EXPECT_TRUE(dialog.Host()->HasCapture());
  EXPECT_TRUE(gdk_display_device_is_grabbed(display, pointer));
  // Released outside the button: no click, and the grab ends.
  RECT rc = dialog.GetWindowRect();
  MoveTo({rc.right + 30, rc.bottom + 30});
  Button(1, false);
  xinput::Settle();
  EXPECT_FALSE(dialog.Host()->HasCapture());
  EXPECT_FALSE(gdk_display_device_is_grabbed(display, pointer));
  EXPECT_EQ(dialog.Clicks(), 0);
}

TEST_F(GtkHostTest, ADisabledWindowDropsInputAndTakesItAgainWhenEnabled) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  // While disabled, the clicks on the button and the recorder and the typed key all leave no
  // trace. After enabling, a single click counts once.
  dialog.EnableWindow(false);
  Click(dialog.ScreenCenterOf("ok"));
  Click(dialog.ScreenCenterOf("recorder"));
  Tap(GDK_KEY_x);
  xinput::Settle();
  EXPECT_EQ(dialog.Clicks(), 0);
  EXPECT_TRUE(dialog.Recorder()->log.empty());
  dialog.EnableWindow(true);
  Click(dialog.ScreenCenterOf("ok"));
  xinput::Settle();
  EXPECT_EQ(dialog.Clicks(), 1);
}

// ---- the picture of a window ----------------------------------------------------

TEST_F(GtkHostTest, APictureOfTheWindowIsWhatTheScreenShowsAndNothingIsWrittenWhenItCannotBe) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  dialog.SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const std::string folder = testenv::MakeTempDir("picture");
  const std::string path = folder + "/dialog.png";
  std::string why;

  // Not on the screen yet: no file, and a reason.
  EXPECT_FALSE(toolkit_gtk::SaveWindowPicture(dialog.GetHWND(), path, why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(testenv::FolderEntries(folder).empty());

  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  why.clear();
  ASSERT_TRUE(toolkit_gtk::SaveWindowPicture(dialog.GetHWND(), path, why)) << why;
  // After a successful save, dialog.png must be the only entry, so no partial file is left behind.
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"dialog.png"}) << "a part file was left";
  GdkPixbuf* saved = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  GdkPixbuf* screen = Screenshot(dialog.GetWindowRect());
  ASSERT_NE(saved, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(saved), 420);
  EXPECT_EQ(gdk_pixbuf_get_height(saved), 260);
  POINT ok = dialog.ScreenCenterOf("ok");
  RECT rc = dialog.GetWindowRect();
  // The saved picture must equal the screen pixel for pixel at three points: the body, the button,
  // and the bottom-right corner.
  for (POINT at : {POINT{8, kCaptionHeight + 8}, POINT{ok.x - rc.left - 40, ok.y - rc.top}, POINT{419, 259}})
    EXPECT_EQ(ScreenPixel(saved, at.x, at.y), ScreenPixel(screen, at.x, at.y)) << at.x << "," << at.y;
  EXPECT_TRUE(Near(ScreenPixel(saved, ok.x - rc.left - 40, ok.y - rc.top), kAccent));
  g_object_unref(saved);
  g_object_unref(screen);

  // A folder that is not there: refused, and no part file anywhere.
  why.clear();
  // A missing folder makes the save fail with a reason containing "cannot write", and the existing
  // folder is left unchanged.
  EXPECT_FALSE(toolkit_gtk::SaveWindowPicture(dialog.GetHWND(), folder + "/missing/dialog.png", why));
  EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"dialog.png"});
}

// ---- shape, limits, clipboard --------------------------------------------------------

TEST_F(GtkHostTest, RoundCornersCutTheWindowOutline) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  dialog.SetWindowPos(nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  // The corner checks read what lies behind the window, which only holds on a screen without
  // compositing.
  ASSERT_FALSE(toolkit_gtk::IsScreenComposited()) << "the outline is checked on an opaque screen";
  CPaintManagerUI* pm = dialog.Find("title")->GetManager();
  pm->SetRoundCorner(24, 24);
  xinput::Settle();
  GdkPixbuf* shot = Screenshot(dialog.GetWindowRect());
  ASSERT_NE(shot, nullptr);
  // Corners show what is behind the window; just inside them is the window.
  EXPECT_FALSE(Near(ScreenPixel(shot, 0, 0), 0xFFF3F4F6, 2));
  // The corner pixels must differ from the window's colours even within a tolerance of 2. Points
  // 12 pixels in from each corner must show the window.
  EXPECT_FALSE(Near(ScreenPixel(shot, 419, 259), kPaper, 2));
  EXPECT_TRUE(Near(ScreenPixel(shot, 12, 12), 0xFFF3F4F6));
  EXPECT_TRUE(Near(ScreenPixel(shot, 419 - 12, 259 - 12), kPaper));
  // The bottom edge at the middle may show either the root's paper or its 1-pixel border colour.
  EXPECT_TRUE(Near(ScreenPixel(shot, 210, 259), kPaper) || Near(ScreenPixel(shot, 210, 259), 0xFFD0D5DD));
  g_object_unref(shot);
}

TEST_F(GtkHostTest, TheMinimumSizeOfTheWindowLimitsItsSize) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(420, 260));
  ASSERT_NO_FATAL_FAILURE(Show(dialog));
  dialog.Find("title")->GetManager()->SetMinInfo(300, 200);
  // A client size below the minimum of 300x200 is clamped to it, on X as well. A larger size is
  // then accepted.
  dialog.ResizeClient(100, 100);
  xinput::Settle();
  RECT rc = dialog.GetWindowRect();
  EXPECT_EQ(rc.Width(), 300);
  EXPECT_EQ(rc.Height(), 200);
  EXPECT_EQ(NativeRect(dialog), rc);
  dialog.ResizeClient(500, 260);
  xinput::Settle();
  EXPECT_EQ(NativeRect(dialog).Width(), 500);
  EXPECT_EQ(dialog.GetWindowRect().Height(), 260);
}

TEST_F(GtkHostTest, ClipboardTextRoundTripsThroughTheDisplay) {
  Dialog dialog;
  ASSERT_TRUE(dialog.CreateSized(200, 100));
  dialog.Host()->SetClipboardText("评语：书写工整 ✓");
  EXPECT_EQ(dialog.Host()->GetClipboardText(), "评语：书写工整 ✓");
  // Setting an empty string makes the clipboard read back as empty.
  dialog.Host()->SetClipboardText("");
  EXPECT_EQ(dialog.Host()->GetClipboardText(), "");
}

}  // namespace
