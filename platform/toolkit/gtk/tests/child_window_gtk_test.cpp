// WS_CHILD windows in the GTK host, on the X display the tests run with:
// a child is a widget inside its parent's native window that follows the
// parent's moves and hides, stacks among its siblings, takes clicks and
// keys of its own, moves to another parent and goes with its parent. Input
// goes through the X server (XTest). A screenshot of a parent with its
// children is kept under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

using toolkit::testing::TestWindow;
using xinput::PumpUntil;

// ShowsColour compares only the low 24 bits of these values with the screen, so the top byte of
// each constant never affects a check.
constexpr DWORD kPaper = 0xFFF3F4F6;
constexpr DWORD kBlue = 0xFF1D4ED8;
constexpr DWORD kRed = 0xFFDC2626;
constexpr DWORD kGreen = 0xFF16A34A;

// A window filled with one colour, holding an edit and a button whose
// names carry a prefix, so a click shows which window it reached.
class Panel : public TestWindow {
 public:
  // The builder lambda captures colour and prefix by value, so it keeps its own copies whenever
  // TestWindow calls it. Each control's name is the prefix plus "edit" or "button", which is how a
  // test tells which window a click or a key reached.
  Panel(DWORD colour, std::string prefix)
      : TestWindow(
            [colour, prefix](CPaintManagerUI& pm) {
              int font = pm.AddFont("微软雅黑", 14, false, false, false);
              auto* root = new CVerticalLayoutUI;
              root->SetBkColor(colour);
              root->SetInset({10, 10, 10, 10});
              root->SetChildPadding(8);
              auto* edit = new CEditUI;
              edit->SetName(prefix + "edit");
              edit->SetFont(font);
              edit->SetFixedHeight(30);
              edit->SetBkColor(0xFFFFFFFF);
              edit->SetBorderColor(0xFF6B7280);
              edit->SetBorderSize(1);
              edit->SetTextPadding({6, 0, 6, 0});
              root->Add(edit);
              auto* button = new CButtonUI;
              button->SetName(prefix + "button");
              // Only the exact prefix "child" gets the first label; every other prefix, including
              // "top", "other" and "grand", gets the second.
              button->SetText(prefix == "child" ? "批改" : "发布");
              button->SetFont(font);
              button->SetFixedHeight(30);
              button->SetFixedWidth(80);
              button->SetBkColor(0xFFFFFFFF);
              button->SetTextColor(0xFF111827);
              button->SetBorderRound({6, 6});
              root->Add(button);
              root->Add(new CControlUI);
              return root;
            },
            "GtkChildPanel") {}
  // The top level is created without WS_VISIBLE and stays hidden until ShowTop. A child carries
  // WS_VISIBLE, so the tests expect it to become viewable once its parent is shown.
  HWND MakeTopLevel(const RECT& rc) { return Create(nullptr, "parent", WS_POPUP, 0, rc); }
  HWND MakeChild(HWND parent, const RECT& rc) {
    return Create(parent, "child", WS_CHILD | WS_VISIBLE, WS_EX_TOOLWINDOW, rc);
  }
  // WM_PAINT is counted before the base class sees it, and bHandled is left for the base to set.
  // ShowTop waits for a count above zero, so a window that is mapped but never painted does not
  // pass.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
    if (uMsg == WM_PAINT) ++paints;
    return TestWindow::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  }
  // Host is null when the window's host is not a GtkWindowHost, and Widget is then null too. The
  // destruction test relies on Widget returning null after the parent has taken the child down.
  GtkWindowHost* Host() const { return dynamic_cast<GtkWindowHost*>(GetHost()); }
  GtkWidget* Widget() const { return Host() ? Host()->Widget() : nullptr; }
  std::string EditText(const std::string& name) {
    auto* edit = dynamic_cast<CEditUI*>(m_PaintManager.FindControl(name));
    return edit ? edit->GetText() : "<none>";
  }
  // The layout is updated first so GetPos reflects the current size. The control must exist,
  // because FindControl's result is used unchecked. For example, a control at {10, 48, 90, 78}
  // gives client point (50, 63) before ClientToScreen.
  POINT ScreenCenterOf(const std::string& name) {
    m_PaintManager.UpdateLayout();
    RECT rc = m_PaintManager.FindControl(name)->GetPos();
    POINT pt{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
    ClientToScreen(&pt);
    return pt;
  }
  int paints = 0;
};

// GTK's and GLib's complaints while a test runs: a child widget handled
// wrongly shows up here before it shows on the screen.
class GtkComplaints {
 public:
  // One handler is installed for each of the three domains, for criticals and warnings only. Its
  // id is stored with the domain so the destructor can remove exactly these handlers, and each
  // message lands in seen through Count.
  GtkComplaints() {
    for (const char* domain : {"Gtk", "Gdk", "GLib-GObject"})
      ids_.emplace_back(domain, g_log_set_handler(domain,
                                                  static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                                                  Count, this));
  }
  // The handlers carry this as their user data, so they must be removed before the object goes
  // away.
  ~GtkComplaints() {
    for (auto& [domain, id] : ids_) g_log_remove_handler(domain, id);
  }
  std::vector<std::string> seen;

 private:
  static void Count(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<GtkComplaints*>(self)->seen.push_back(std::string(domain) + ": " + message);
  }
  // The domain pointers are string literals from the constructor's list, so they stay valid for
  // g_log_remove_handler.
  std::vector<std::pair<const char*, guint>> ids_;
};

class GtkChildWindowTest : public ::testing::Test {
 protected:
  // OpenTestDisplay is expected to return an empty string; any other text becomes the failure
  // message and stops the case.
  void SetUp() override { ASSERT_EQ(xinput::OpenTestDisplay(), ""); }
  // The host factory is reset so the next case starts without the GTK host. Any GTK or GLib
  // warning or critical logged during the case then fails it, even when every other check passed.
  void TearDown() override {
    toolkit::SetWindowHostFactory(nullptr);
    EXPECT_EQ(complaints_.seen, std::vector<std::string>{});
  }

  // Waits for both at least one paint and the widget being viewable on X, then settles so later
  // screen reads see the finished frame.
  static void ShowTop(Panel& top) {
    top.ShowWindow(true, true);
    ASSERT_TRUE(PumpUntil([&] { return top.paints > 0 && xinput::Viewable(top.Widget()); })) << "never shown";
    xinput::Settle();
  }
  // Where GDK has a widget's own window, in root coordinates.
  static RECT GdkRect(GtkWidget* widget) {
    // This reads the widget's own GdkWindow: its origin in root coordinates plus that window's
    // width and height.
    GdkWindow* window = gtk_widget_get_window(widget);
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    return {x, y, x + gdk_window_get_width(window), y + gdk_window_get_height(window)};
  }
  // The colour the screen shows at a root point, as 0xRRGGBB.
  static guint32 ScreenColour(POINT pt) {
    // A 1x1 screenshot at the point. When none can be taken the result is 0xFFFFFFFF, whose low 24
    // bits compare as white.
    GdkPixbuf* shot = xinput::Screenshot({pt.x, pt.y, pt.x + 1, pt.y + 1});
    if (!shot) return 0xFFFFFFFF;
    guint32 rgb = xinput::PixelOf(shot, 0, 0);
    g_object_unref(shot);
    return rgb;
  }
  // Polls the pixel until its RGB matches, with a limit of 3000 passed to PumpUntil, so a repaint
  // that arrives late still passes.
  static bool ShowsColour(POINT pt, DWORD argb) {
    return PumpUntil([&] { return (ScreenColour(pt) & 0xFFFFFF) == (argb & 0xFFFFFF); }, 3000);
  }

  GtkComplaints complaints_;
};

TEST_F(GtkChildWindowTest, AChildIsAWidgetInsideItsParentThatFollowsItsMovesAndHides) {
  Panel top(kPaper, "top");
  ASSERT_TRUE(top.MakeTopLevel({100, 80, 520, 400}));
  Panel red(kRed, "child");
  // Rects are in the parent's client coordinates. The green child is created later and overlaps
  // the red one, which the stacking check below relies on.
  ASSERT_TRUE(red.MakeChild(top, {150, 40, 400, 200}));
  Panel green(kGreen, "other");
  ASSERT_TRUE(green.MakeChild(top, {300, 150, 410, 310}));
  ASSERT_NE(red.Host(), nullptr) << "the child did not get the GTK host";
  ASSERT_TRUE(red.Host()->IsChild());
  // The child's widget is not a GtkWindow, yet both Toplevel and NativeWindowOf resolve to the
  // parent's GtkWindow.
  EXPECT_FALSE(GTK_IS_WINDOW(red.Widget())) << "a child is no window of the desktop";
  EXPECT_EQ(red.Host()->Toplevel(), GTK_WINDOW(top.Widget()));
  EXPECT_EQ(toolkit_gtk::NativeWindowOf(red), GTK_WINDOW(top.Widget()));
  ShowTop(top);
  ASSERT_TRUE(PumpUntil([&] { return xinput::Viewable(red.Widget()) && xinput::Viewable(green.Widget()); }));

  // topOrigin is the parent's screen position after act runs, and redInTop is the red child's rect
  // in the parent's coordinates at that point.
  struct Step {
    const char* what;
    std::function<void()> act;
    POINT topOrigin;
    RECT redInTop;
  };
  std::vector<Step> steps = {
      {"shown", [] {}, {100, 80}, {150, 40, 400, 200}},
      {"parent moved", [&] { top.SetWindowPos(nullptr, 300, 240, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {300, 240},
       {150, 40, 400, 200}},
      {"child moved and sized", [&] { red.MoveWindow(20, 30, 200, 150); }, {300, 240}, {20, 30, 220, 180}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // The expected root rect is the child rect shifted by the parent origin. After "parent moved",
    // {150, 40, 400, 200} moved by (300, 240) gives {450, 280, 700, 440}.
    RECT expected = OffsetRect(step.redInTop, step.topOrigin.x, step.topOrigin.y);
    EXPECT_TRUE(PumpUntil([&] { return GdkRect(red.Widget()) == expected; }))
        << "GDK has the child at " << GdkRect(red.Widget()).left << "," << GdkRect(red.Widget()).top;
    EXPECT_EQ(red.GetWindowRect(), expected);
    xinput::Settle();
    // Samples 3 pixels in from the child's bottom-left corner (red) and from the parent's top-left
    // corner (paper), which no child covers in any step.
    EXPECT_TRUE(ShowsColour({expected.left + 3, expected.bottom - 3}, kRed));
    EXPECT_TRUE(ShowsColour({step.topOrigin.x + 3, step.topOrigin.y + 3}, kPaper));
  }

  // The later child is above; raising the first puts it above.
  red.MoveWindow(20, 30, 300, 150);
  // Red now spans {20, 30, 320, 180} and green {300, 150, 410, 310} in the parent; (305, 155) lies
  // in both. With the parent at (300, 240) that is root (605, 395).
  POINT overlap{300 + 305, 240 + 155};
  EXPECT_TRUE(ShowsColour(overlap, kGreen));
  // SWP_NOMOVE and SWP_NOSIZE leave geometry alone, so only the stacking among siblings changes.
  red.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(ShowsColour(overlap, kRed)) << "the raised child is not above its sibling";

  GdkPixbuf* shot = xinput::Screenshot(top.GetWindowRect());
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(xinput::SavePng(shot, toolkit::testing::ArtifactPath("child_window_gtk.png")));
  g_object_unref(shot);

  // Hidden with its parent, shown again with it; hidden on its own.
  top.ShowWindow(false);
  // Hiding the parent makes the child unviewable and not visible to win::IsWindowVisible, though
  // the child's own show state was never touched.
  EXPECT_TRUE(PumpUntil([&] { return !xinput::Viewable(red.Widget()); }));
  EXPECT_FALSE(win::IsWindowVisible(red));
  top.ShowWindow(true, true);
  EXPECT_TRUE(PumpUntil([&] { return xinput::Viewable(red.Widget()); }));
  // Hiding only the child keeps the parent viewable. Root (400, 390) lies inside red's {320, 270,
  // 620, 420} and left of green's x range from 600, so paper must show there.
  red.ShowWindow(false);
  EXPECT_TRUE(PumpUntil([&] { return !xinput::Viewable(red.Widget()); }));
  EXPECT_TRUE(xinput::Viewable(top.Widget()));
  EXPECT_TRUE(ShowsColour({300 + 100, 240 + 150}, kPaper)) << "the hidden child still shows";
}

TEST_F(GtkChildWindowTest, AClickInAChildReachesItsControlAndGivesItTheKeys) {
  Panel top(kPaper, "top");
  ASSERT_TRUE(top.MakeTopLevel({120, 120, 520, 420}));
  Panel child(kBlue, "child");
  ASSERT_TRUE(child.MakeChild(top, {120, 100, 390, 290}));
  ShowTop(top);
  ASSERT_TRUE(PumpUntil([&] { return xinput::Viewable(child.Widget()); }));

  // The parent's edit is clicked first, so the child's button is reached while focus sits in
  // another window.
  xinput::Click(top.ScreenCenterOf("topedit"));
  xinput::Settle();
  xinput::Click(child.ScreenCenterOf("childbutton"));
  // Counts notifications equal to "click:" plus the name; each match adds a bool, so 1 or 0.
  auto clicks = [](const Panel& panel, const std::string& name) {
    int n = 0;
    for (const std::string& note : panel.notifications) n += note == "click:" + name;
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return clicks(child, "childbutton") > 0; }));
  // Exactly one click reached the child's button and none reached the parent's.
  EXPECT_EQ(clicks(child, "childbutton"), 1);
  EXPECT_EQ(clicks(top, "topbutton"), 0);

  // Keys go where the last click went: the child's edit, then the parent's.
  struct Typing {
    Panel* window;
    const char* edit;
    guint keyval;
  };
  // Each round clicks an edit, then presses and releases one key. The a, b, c order leaves the
  // child's edit with "ac" and the parent's with "b".
  for (Typing typing : {Typing{&child, "childedit", GDK_KEY_a}, Typing{&top, "topedit", GDK_KEY_b},
                        Typing{&child, "childedit", GDK_KEY_c}}) {
    SCOPED_TRACE(typing.edit);
    xinput::Click(typing.window->ScreenCenterOf(typing.edit));
    xinput::Settle();
    xinput::Key(typing.keyval, true);
    xinput::Key(typing.keyval, false);
    xinput::Settle();
  }
  EXPECT_TRUE(PumpUntil([&] { return child.EditText("childedit") == "ac"; })) << child.EditText("childedit");
  EXPECT_EQ(top.EditText("topedit"), "b");
  // The child panel's prefix is "child", so it holds no "otheredit".
  EXPECT_EQ(child.EditText("otheredit"), "<none>");
}

TEST_F(GtkChildWindowTest, AChildMovesToAnotherParentAndGoesWithItsParent) {
  Panel first(kPaper, "first");
  ASSERT_TRUE(first.MakeTopLevel({60, 60, 360, 300}));
  Panel second(kBlue, "second");
  ASSERT_TRUE(second.MakeTopLevel({500, 60, 800, 300}));
  // The child is held on the heap so it can be reset after the destruction of its new parent has
  // already taken its window.
  auto child = std::make_unique<Panel>(kRed, "child");
  ASSERT_TRUE(child->MakeChild(first, {20, 20, 200, 160}));
  Panel grandchild(kGreen, "grand");
  // The grandchild sits at (10, 100) inside the child, which sits at (20, 20) inside first at (60,
  // 60). Its corner is therefore root (90, 180), and the check samples 2 pixels inside it.
  ASSERT_TRUE(grandchild.MakeChild(*child, {10, 100, 90, 130}));
  ShowTop(first);
  ShowTop(second);
  ASSERT_TRUE(PumpUntil([&] { return xinput::Viewable(grandchild.Widget()); }));
  EXPECT_TRUE(ShowsColour({60 + 20 + 12, 60 + 20 + 102}, kGreen)) << "a grandchild shows inside its parent";

  // Reparenting moves the whole subtree: both the child and its grandchild now report second's
  // GtkWindow as their top level.
  ASSERT_TRUE(child->SetParent(second));
  EXPECT_EQ(child->Host()->Toplevel(), GTK_WINDOW(second.Widget()));
  EXPECT_EQ(grandchild.Host()->Toplevel(), GTK_WINDOW(second.Widget()));
  EXPECT_TRUE(PumpUntil([&] { return xinput::Viewable(child->Widget()); }));
  // The child keeps its (20, 20) offset, so it appears at root (520, 80); the check samples 5
  // pixels inside.
  EXPECT_TRUE(ShowsColour({500 + 25, 60 + 25}, kRed));
  // Root (210, 180) lies in the child's old area {80, 80, 260, 220} under first, so only paper may
  // show there now.
  EXPECT_TRUE(ShowsColour({60 + 150, 60 + 120}, kPaper)) << "the old parent still shows the child";

  // The parent takes its children along, leaving nothing on the screen.
  HWND childHwnd = child->GetHWND();
  // Destroying second invalidates the child's HWND and clears both the child's and the
  // grandchild's widgets, while the Panel objects themselves still exist.
  win::DestroyWindow(second);
  EXPECT_FALSE(win::IsWindow(childHwnd));
  EXPECT_EQ(child->Widget(), nullptr);
  EXPECT_EQ(grandchild.Widget(), nullptr);
  child.reset();
  xinput::Settle();
}

TEST_F(GtkChildWindowTest, ANativeWidgetOfAChildShowsInsideItAndOutlivesItIntact) {
  Panel top(kPaper, "top");
  ASSERT_TRUE(top.MakeTopLevel({200, 200, 600, 500}));
  auto child = std::make_unique<Panel>(kBlue, "child");
  ASSERT_TRUE(child->MakeChild(top, {100, 50, 380, 280}));
  ShowTop(top);

  // A widget painted green, as a web view would sit in a page window.
  GtkWidget* area = gtk_drawing_area_new();
  // The sunk reference belongs to the test. The later ref_count of 1 shows the host gave back
  // every reference it took.
  g_object_ref_sink(area);
  g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                     cairo_set_source_rgb(cr, 0x16 / 255.0, 0xA3 / 255.0, 0x4A / 255.0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  // The first add succeeds. A second add to another window is refused while the widget already
  // belongs to the child.
  ASSERT_TRUE(child->GetHost()->AddNativeChild(area));
  EXPECT_FALSE(top.GetHost()->AddNativeChild(area)) << "a widget belongs to one window";
  // The rect is in the child's coordinates. Root = 200 + 100 + 20 = 320 and 200 + 50 + 120 = 370,
  // with size 200x80, giving {320, 370, 520, 450}.
  child->GetHost()->PlaceNativeChild(area, {20, 120, 220, 200}, true);
  EXPECT_TRUE(PumpUntil([&] { return xinput::Viewable(area); }));
  EXPECT_TRUE(PumpUntil([&] { return GdkRect(area) == RECT{320, 370, 520, 450}; }))
      << GdkRect(area).left << "," << GdkRect(area).top << " " << GdkRect(area).Width() << "x" << GdkRect(area).Height();
  EXPECT_TRUE(ShowsColour({200 + 100 + 25, 200 + 50 + 125}, kGreen));

  // Moving the parent carries the child and its widget along.
  top.SetWindowPos(nullptr, 100, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // With the parent at (100, 150), the widget's corner follows to 100 + 100 + 20 = 220 and 150 +
  // 50 + 120 = 320.
  EXPECT_TRUE(PumpUntil([&] { return GdkRect(area).left == 100 + 100 + 20 && GdkRect(area).top == 150 + 50 + 120; }));
  EXPECT_TRUE(ShowsColour({100 + 100 + 25, 150 + 50 + 125}, kGreen));

  // The widget goes with the focus it may have had, unharmed.
  child.reset();
  // Destroying the child detaches the widget from it.
  EXPECT_EQ(gtk_widget_get_parent(area), nullptr);
  EXPECT_EQ(G_OBJECT(area)->ref_count, 1u);
  g_object_unref(area);
}

}  // namespace
