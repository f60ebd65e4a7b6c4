// The popup menu on the offscreen host. Popup runs a modal loop, so each
// test posts its user actions to the thread first; they run inside the
// menu's loop, and Popup returns once the menu has closed. The result
// window is a plain message window that records what it receives.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/menu.h"

namespace {

using toolkit::testing::GoldenOptions;
using toolkit::testing::MatchesGolden;
using toolkit::testing::WindowDriver;

// The fake screen for these tests: 1280 x 800, which the placement cases are computed against;
// TearDown restores 1920 x 1040.
constexpr RECT kWorkArea{0, 0, 1280, 800};
// Colours are ARGB with full alpha, the form the pixel checks compare against.
constexpr DWORD kTextColor = 0xff333333;
constexpr DWORD kHighlightColor = 0xff19b200;
constexpr DWORD kHoverColor = 0xffe5e5e5;

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  // Tells whether the choice was posted during Popup's loop or only after the window had gone.
  bool menuOpen;  // the menu's window still existed when it arrived
};

class PopupMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenHost::SetScreen(kWorkArea, 1.0);
    // The resource path is a fresh temporary folder, so no skin pictures are found unless a test
    // writes them there.
    CPaintManagerUI::SetResourcePath(testenv::MakeTempDir("skin"));
    resultWindow = win::CreateMessageWindow({"MenuResultWindow", "", nullptr, 0, 0},
                                            [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                              // Only menu choices are recorded; every other
                                              // message to this window is answered with 0.
                                              if (msg == WM_MENU_ITEM_CHOSEN)
                                                received.push_back({msg, wParam, lParam, MenuOpen()});
                                              return 0;
                                            });
    ASSERT_NE(resultWindow, nullptr);
  }
  // The screen is restored here so the 1280 x 800 screen does not reach other tests.
  void TearDown() override {
    win::DestroyWindow(resultWindow);
    OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
  }

  // Both checks are needed: the handle may still be set after the window is destroyed.
  bool MenuOpen() const { return menu.GetHWND() && win::IsWindow(menu.GetHWND()); }

  // The sort menu of the checking pages: width 120, id 6, two rows.
  void FillSortMenu() {
    // Two rows of 30; the trailing true on the second row gives its label the highlight colour, as
    // RowsAreBuiltAsDescribed checks.
    menu.SetWidth(120);
    menu.SetMenuId(6);
    menu.SetTextColor(kTextColor);
    menu.SetHighlightColor(kHighlightColor);
    menu.SetHoverColor(kHoverColor);
    menu.AddMenuItem("得分从高到低", "", 0, 30);
    menu.AddMenuItem("得分从低到高", "", 1, 30, 16, 16, true);
  }

  // Pops the menu up at (x, y) and runs `inside` in its modal loop. Should
  // the menu stay open after that, the test fails and the window goes.
  void PopupAndRun(int x, int y, bool clamp, const std::function<void(WindowDriver&)>& inside) {
    // Popup blocks until the menu closes, so the actions are posted first and run from inside its
    // loop. The nested task comes after whatever the actions posted; if the menu is still up then,
    // it records a failure and destroys the window so Popup returns instead of hanging the test.
    win::PostTask(resultWindow, [this, inside] {
      ASSERT_TRUE(MenuOpen()) << "the menu is not up inside Popup";
      WindowDriver driver(menu);
      inside(driver);
      win::PostTask(resultWindow, [this] {
        if (!MenuOpen()) return;
        ADD_FAILURE() << "the menu stayed open";
        win::DestroyWindow(menu.GetHWND());
      });
    });
    menu.Popup(resultWindow, x, y, clamp);
    // Delivers what the menu posted but was not yet handled, so `received` is complete when the
    // test checks it.
    win::PumpMessages();  // whatever the menu posted and was not yet delivered
  }

  HWND resultWindow = nullptr;
  ZMenuUI menu;
  std::vector<Received> received;
};

TEST_F(PopupMenu, ClickingARowPostsMenuAndRowIdOnceAndCloses) {
  FillSortMenu();
  PopupAndRun(100, 100, true, [&](WindowDriver& driver) {
    EXPECT_TRUE(driver.Click("得分从低到高"));
    // A second click before the close has been handled chooses nothing more.
    driver.Click("得分从高到低");
  });
  EXPECT_FALSE(MenuOpen());
  ASSERT_EQ(received.size(), 1u);
  // The message is checked as its raw number; wParam carries the menu id 6 and lParam the row id
  // 1.
  EXPECT_EQ(received[0].msg, 0xB08u);
  EXPECT_EQ(received[0].wParam, 6u);
  EXPECT_EQ(received[0].lParam, 1);
  EXPECT_TRUE(received[0].menuOpen) << "the choice arrives while the menu's loop still runs";
}

TEST_F(PopupMenu, EveryOtherWayOfClosingPostsNothing) {
  struct Case {
    const char* what;
    std::function<void(WindowDriver&)> act;
  };
  const Case cases[] = {
      {"left press above and left of the menu", [](WindowDriver& d) { EXPECT_TRUE(d.Click(POINT{-20, -20})); }},
      {"left press right of the menu", [](WindowDriver& d) { EXPECT_TRUE(d.Click(POINT{400, 10})); }},
      {"left press below the menu", [](WindowDriver& d) { EXPECT_TRUE(d.Click(POINT{10, 200})); }},
      {"right press outside the menu", [](WindowDriver& d) { d.RightClick(POINT{-5, 30}); }},
      {"another application becomes active",
       [](WindowDriver& d) { win::SendMessage(d.Hwnd(), WM_ACTIVATEAPP, 0, 0); }},
      {"the menu loses the focus", [](WindowDriver& d) { win::SendMessage(d.Hwnd(), WM_KILLFOCUS, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    received.clear();
    // A fresh menu per case with id 5 and two rows; the tasks capture it and the case by
    // reference, which holds because both run before Popup returns in this iteration.
    ZMenuUI other;
    other.SetWidth(120);
    other.SetMenuId(5);
    other.AddMenuItem("提交时间由近到远", "", 0);
    other.AddMenuItem("提交时间由远到近", "", 1);
    win::PostTask(resultWindow, [&] {
      ASSERT_TRUE(other.GetHWND());
      WindowDriver driver(other);
      c.act(driver);
      win::PostTask(resultWindow, [&] {
        if (!other.GetHWND() || !win::IsWindow(other.GetHWND())) return;
        ADD_FAILURE() << "the menu stayed open";
        win::DestroyWindow(other.GetHWND());
      });
    });
    other.Popup(resultWindow, 300, 300, true);
    win::PumpMessages();
    EXPECT_TRUE(received.empty());
    // After closing, the handle is either cleared or names a window that no longer exists.
    EXPECT_TRUE(other.GetHWND() == nullptr || !win::IsWindow(other.GetHWND()));
  }
}

TEST_F(PopupMenu, PressesInsideTheMenuButOffTheRowsKeepItOpen) {
  FillSortMenu();
  PopupAndRun(100, 100, true, [&](WindowDriver& driver) {
    // (60, 0) is on the 1-pixel border, inside the window but on no row.
    EXPECT_TRUE(driver.Click(POINT{60, 0}));  // the border
    driver.RightClick(POINT{60, 15});
    // wParam 1 means this application is activating; the other test's wParam 0 closes the menu.
    win::SendMessage(driver.Hwnd(), WM_ACTIVATEAPP, 1, 0);  // this application becomes active
    driver.Pump();
    EXPECT_TRUE(MenuOpen());
    EXPECT_TRUE(driver.Host().HasCapture()) << "a press inside hands the capture back to the menu";
    EXPECT_TRUE(received.empty());
    // Ends the loop with a real choice, which the checks below find as row 0.
    driver.Click("得分从高到低");
  });
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].lParam, 0);
}

TEST_F(PopupMenu, RowsAreBuiltAsDescribed) {
  FillSortMenu();
  menu.AddMenuItem("一个很长很长很长很长很长很长的菜单项", "", 7, 40);
  // 30 + 30 + 40 = 100 before the window exists; once built a 1-pixel border top and bottom makes
  // 102.
  EXPECT_EQ(menu.GetHeight(), 100);  // rows only until the tree is built
  PopupAndRun(100, 100, true, [&](WindowDriver& driver) {
    driver.Render();
    EXPECT_EQ(menu.GetHeight(), 102);  // plus the border
    EXPECT_EQ(menu.GetWindowRect().Height(), 102);
    EXPECT_EQ(menu.GetWindowRect().Width(), 120);

    auto* first = driver.Find<ZMenuItem>("得分从高到低_ZMenuItem");
    auto* second = driver.Find<ZMenuItem>("得分从低到高_ZMenuItem");
    auto* third = driver.Find<ZMenuItem>("一个很长很长很长很长很长很长的菜单项_ZMenuItem");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->GetTag(), 0u);
    EXPECT_EQ(third->GetTag(), 7u);
    // Rows stack from y 1 inside the border and run from x 1 to 119 of the 120 width: 1–31, 31–61,
    // then 61–101 for the 40-high row.
    EXPECT_EQ(first->GetPos(), (RECT{1, 1, 119, 31}));
    EXPECT_EQ(second->GetPos(), (RECT{1, 31, 119, 61}));
    EXPECT_EQ(third->GetPos(), (RECT{1, 61, 119, 101}));

    // Icon column 16 wide after an inset of 10, a gap of 10, then the label.
    EXPECT_EQ(first->GetIcon()->GetPos(), (RECT{11, 8, 27, 24}));
    EXPECT_EQ(first->GetLabel()->GetPos(), (RECT{37, 1, 109, 31}));
    EXPECT_EQ(first->GetLabel()->GetTextStyle(), 0x8024u);
    EXPECT_EQ(first->GetLabel()->GetTextColor(), kTextColor);
    EXPECT_EQ(second->GetLabel()->GetTextColor(), kHighlightColor);
    // The option takes presses over the whole row.
    COptionUI* option = second->GetOption();
    EXPECT_EQ(option->GetPos(), second->GetPos());
    EXPECT_EQ(option->GetName(), "得分从低到高");
    EXPECT_EQ(option->GetTag(), 1u);
    EXPECT_EQ(option->GetToolTip(), "得分从低到高");
    // Hit testing at the row centre lands on the option, not the label or icon, because the option
    // covers the whole row.
    EXPECT_EQ(driver.Manager().FindControl(driver.CenterOf("得分从低到高_ZMenuItem")), option);

    // No drag area: the top band is the menu's client area.
    EXPECT_EQ(toolkit::HitTest(driver.Hwnd(), {60, 5}), HTCLIENT);
    EXPECT_TRUE(driver.Host().IsTopMost());
    EXPECT_TRUE(menu.GetWindowExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(menu.GetWindowExStyle() & WS_EX_APPWINDOW);
    EXPECT_TRUE(driver.Host().HasCapture()) << "presses outside the menu must reach it";

    // The long text is cut with an ellipsis and shown whole as tooltip.
    SIZE whole = CRenderEngine::GetTextSize(&driver.Manager(), third->GetLabel()->GetText(), -1, DT_SINGLELINE);
    EXPECT_GT(whole.cx, third->GetLabel()->GetPos().Width());
    driver.Hover("一个很长很长很长很长很长很长的菜单项");
    EXPECT_EQ(driver.Host().ToolTip(), "一个很长很长很长很长很长很长的菜单项");
    // A press outside closes the menu without a choice, ending the loop.
    driver.Click(POINT{-1, -1});
  });
}

TEST_F(PopupMenu, HoveringARowColoursItAndLeavingClearsIt) {
  FillSortMenu();
  PopupAndRun(100, 100, true, [&](WindowDriver& driver) {
    auto* first = driver.Find<ZMenuItem>("得分从高到低_ZMenuItem");
    auto* second = driver.Find<ZMenuItem>("得分从低到高_ZMenuItem");
    ASSERT_TRUE(first && second);
    POINT firstCentre = driver.CenterOf("得分从高到低_ZMenuItem");
    POINT secondCentre = driver.CenterOf("得分从低到高_ZMenuItem");
    EXPECT_EQ(first->GetBkColor(), 0u);
    // x 115 lies in the row but right of the label (which ends at 109), so only the row background
    // shows there: white before any hover.
    EXPECT_EQ(driver.PixelAt({115, firstCentre.y}), 0xFFFFFFFFu);

    // Capture is dropped first so the next step can show that entering a row takes it back.
    driver.Host().SetCapture(false);  // as after a press on the border
    driver.MoveTo(firstCentre);
    EXPECT_EQ(first->GetBkColor(), kHoverColor);
    EXPECT_EQ(driver.PixelAt({115, firstCentre.y}), kHoverColor);
    EXPECT_TRUE(driver.Host().HasCapture()) << "entering a row takes the capture back";

    driver.MoveTo(secondCentre);
    EXPECT_EQ(first->GetBkColor(), 0u);
    EXPECT_EQ(second->GetBkColor(), kHoverColor);
    EXPECT_EQ(driver.PixelAt({115, firstCentre.y}), 0xFFFFFFFFu);
    EXPECT_EQ(driver.PixelAt({115, secondCentre.y}), kHoverColor);

    driver.Leave();
    EXPECT_EQ(second->GetBkColor(), 0u);
    driver.Click(POINT{-1, -1});
  });
  // Hovering alone posts no choice, and the final outside press closes without one.
  EXPECT_TRUE(received.empty());
}

// With the clamp the menu is kept inside the work area, e.g. 1230 + 120 overruns 1280, so x
// becomes 1280 - 120 = 1160, and y 780 becomes 800 - 62 = 738. Without the clamp, 300 gives 300 -
// 62 = 238.
TEST_F(PopupMenu, PlacementTable) {
  struct Case {
    const char* what;
    POINT at;
    SIZE size;
    bool clamp;
    POINT expected;
  };
  const Case cases[] = {
      {"inside the screen stays", {100, 100}, {120, 62}, true, {100, 100}},
      {"50 from the right edge is pulled in", {1230, 100}, {120, 62}, true, {1160, 100}},
      {"below the bottom is pulled up", {100, 780}, {120, 62}, true, {100, 738}},
      {"bottom-right corner", {1279, 799}, {120, 62}, true, {1160, 738}},
      {"a negative x is pulled in from the left", {-30, 100}, {120, 62}, true, {0, 100}},
      {"a negative y is pulled in from the top", {100, -10}, {120, 62}, true, {100, 0}},
      {"exactly touching the edge stays", {1160, 738}, {120, 62}, true, {1160, 738}},
      {"without the clamp it opens above the point", {100, 300}, {120, 62}, false, {100, 238}},
      {"without the clamp a point as high as the menu keeps it", {100, 62}, {120, 62}, false, {100, 62}},
      {"without the clamp it may leave the screen", {1230, 20}, {120, 62}, false, {1230, -42}},
  };
  for (const Case& c : cases) {
    // PlaceMenu is static and needs no window, so the table is checked without popping anything
    // up.
    POINT pos = ZMenuUI::PlaceMenu(c.at, c.size, kWorkArea, c.clamp);
    EXPECT_EQ(pos.x, c.expected.x) << c.what;
    EXPECT_EQ(pos.y, c.expected.y) << c.what;
  }
}

TEST_F(PopupMenu, PopupPlacesTheWindow) {
  FillSortMenu();
  PopupAndRun(1230, 300, true, [&](WindowDriver& driver) {
    // Clamped x 1160 to 1280, and height 62 from two 30-pixel rows plus the border.
    EXPECT_EQ(menu.GetWindowRect(), (RECT{1160, 300, 1280, 362}));
    driver.Click(POINT{-1, -1});
  });
  ZMenuUI above;
  above.SetWidth(100);
  above.AddMenuItem("a", "", 0);
  above.AddMenuItem("b", "", 1);
  win::PostTask(resultWindow, [&] {
    // Unclamped at (40, 300), width 100 and height 62: the menu opens above the point, from y 238
    // to 300.
    EXPECT_EQ(above.GetWindowRect(), (RECT{40, 238, 140, 300}));
    WindowDriver(above).Click(POINT{-1, -1});
  });
  above.Popup(resultWindow, 40, 300, false);
}

TEST_F(PopupMenu, AMenuPopsUpOnceAndAnUnshownMenuFreesItsRows) {
  FillSortMenu();
  PopupAndRun(100, 100, true, [&](WindowDriver& driver) { driver.Click("得分从高到低"); });
  ASSERT_EQ(received.size(), 1u);
  // A second Popup shows nothing and returns at once (no modal loop runs).
  menu.Popup(resultWindow, 100, 100, true);
  EXPECT_FALSE(MenuOpen());

  // Destroyed without ever popping up: its rows go with it (the sanitizer
  // build sees a leak otherwise).
  ZMenuUI unshown;
  unshown.AddMenuItem("x", "", 0);
  // 30 is the row height AddMenuItem gives when none is passed, and it is counted before any
  // window exists.
  EXPECT_EQ(unshown.GetHeight(), 30);
}

TEST_F(PopupMenu, LooksLikeTheGoldenPicture) {
  // A 16 x 16 icon in the accent colour.
  std::string icon = CPaintManagerUI::GetResourcePath() + "menu_icon.png";
  // Draws a filled circle of radius 6 centred in a 16 x 16 surface and saves it as a PNG in the
  // temporary skin folder, so the menu can load it from that full path.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0x2F / 255.0, 0x7C / 255.0, 0xF6 / 255.0);
  cairo_arc(cr, 8, 8, 6, 0, 2 * 3.14159265358979);
  cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, icon.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);

  menu.SetWidth(160);
  menu.SetMenuId(0);
  menu.SetTextColor(kTextColor);
  menu.SetHighlightColor(kHighlightColor);
  menu.SetHoverColor(kHoverColor);
  menu.AddMenuItem("常见问题", icon, 2);
  menu.AddMenuItem("我的教育顾问", icon, 3);
  menu.AddMenuItem("提交时间由近到远", "", 4, 30, 16, 16, true);
  menu.AddMenuItem("一个放不下的非常长的菜单项文字", "", 5);
  PopupAndRun(200, 200, true, [&](WindowDriver& driver) {
    // The second row is hovered so the golden picture includes the hover colour.
    driver.MoveTo(driver.CenterOf("我的教育顾问_ZMenuItem"));
    EXPECT_TRUE(
        MatchesGolden(driver.Render(), testenv::SourcePath(UI_GOLDEN_DIR "/popup_menu.png"), GoldenOptions{16, 40}));
    driver.Click(POINT{-1, -1});
  });
}

}  // namespace
