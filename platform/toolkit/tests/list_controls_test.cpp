// List-like controls on the offscreen host, worked as a user works them:
// list selection by click, keys and code with the notifications it sends,
// header columns that rows follow, a long list keeping its selection in
// view, the combo's drop-down window, progress geometry, tree expansion,
// animation frames on a manual clock, the browser slot, and golden
// pictures of a list and a combo.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/animation.h"
#include "platform/toolkit/combo.h"
#include "platform/toolkit/list.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/tree_view.h"
#include "platform/toolkit/ui.h"
#include "platform/toolkit/web_browser.h"
#include "platform/win/message.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::GoldenOptions;
using toolkit::testing::MatchesGolden;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Sets the name and hands back the same pointer, so a control can be made, named and added in one
// expression. The driver later finds controls by these names, as in Click("row2"). Ownership does
// not change here.
template <typename T>
T* Named(T* control, const std::string& name) {
  control->SetName(name);
  return control;
}

// The rows of an open drop-down are not in its window's name table.
POINT Center(CControlUI* control) {
  // Takes the midpoint of the control's current position, with integer division rounding down: a
  // rect from 10 to 61 gives 35. The position is only meaningful after a render has laid the
  // control out. Rows in a drop-down have to be hit this way, by point.
  const RECT& rc = control->GetPos();
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A height of 0 leaves the fixed height unset, so the row keeps whatever height the list gives it
// by default.
CListLabelElementUI* Row(const std::string& name, const std::string& text, int height = 0) {
  auto* row = Named(new CListLabelElementUI, name);
  row->SetText(text);
  if (height) row->SetFixedHeight(height);
  return row;
}

// A record of one selection notification.
struct Selection {
  // Name of the control that sent the notification, taken from msg.pSender.
  std::string sender;
  // The newly selected index, from wParam; -1 when the selection was cleared.
  int now;
  // The index selected before the change, from lParam; -1 when nothing was selected.
  int old;
  // The defaulted equality lets EXPECT_EQ compare whole vectors of records field by field.
  bool operator==(const Selection&) const = default;
};

// gtest calls this to print a record when an expectation fails, for example "list(5 <- 2)" for a
// move from row 2 to row 5.
void PrintTo(const Selection& s, std::ostream* os) { *os << s.sender << "(" << s.now << " <- " << s.old << ")"; }

// A window whose tree a test builds, with the "itemselect" notifications
// kept apart.
class ListWindow : public ::testing::Test {
 protected:
  // The handler is installed before CreateSized, so "itemselect" notifications sent while the
  // window is built are recorded too. The first Render lays the tree out, so GetPos values are
  // valid as soon as Open returns.
  void Open(std::function<CControlUI*(CPaintManagerUI&)> build, int width = 300, int height = 240) {
    window = std::make_unique<TestWindow>(std::move(build));
    window->onNotify = [this](TNotifyUI& msg) {
      // Only "itemselect" is kept here. Every notification still reaches window->notifications,
      // which Count reads.
      if (msg.sType == UI_NOTIFY_ITEMSELECT)
        selections.push_back({msg.pSender->GetName(), static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)});
    };
    ASSERT_TRUE(window->CreateSized(width, height));
    driver = std::make_unique<WindowDriver>(*window);
    driver->Render();
  }
  // Counts exact matches of an entry in the window's notification log. The tests look for entries
  // such as "itemclick:row2", written as type and sender name.
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(window->notifications.begin(), window->notifications.end(), entry));
  }

  // Owns the tree built by Open. It must outlive the driver, which works on it.
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  // One record per "itemselect", in the order sent.
  std::vector<Selection> selections;
};

// ---- list selection ---------------------------------------------------------

class ToolkitListSelection : public ListWindow {
 protected:
  // The header is hidden so the rows start at the top of the list. Six rows of 30 pixels each fit
  // in the 240-pixel window without scrolling.
  void SetUp() override {
    Open([this](CPaintManagerUI&) {
      list = Named(new CListUI, "list");
      list->GetHeader()->SetVisible(false);
      // The rows are named row0 to row5, so a row's name matches its index until rows are removed
      // or moved.
      for (int i = 0; i < 6; ++i) list->Add(Row("row" + std::to_string(i), "第" + std::to_string(i) + "行", 30));
      list->GetItemAt(3)->SetEnabled(false);  // skipped by keys, refused by code
      return list;
    });
  }
  CListUI* list = nullptr;
};

// Checks three things: a row click sends "itemclick" from the row, the list then sends
// "itemselect" from itself, and the second is sent only when the index changes.
TEST_F(ToolkitListSelection, AClickSendsItemClickThenItemSelectOnlyOnAChange) {
  ASSERT_TRUE(driver->Click("row2"));
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(selections, (std::vector<Selection>{{"list", 2, -1}}));
  // Makes sure at least two entries exist before they are searched for and put in order.
  ASSERT_GE(window->notifications.size(), 2u);
  // The row tells of the click before the list tells of the selection.
  auto click = std::find(window->notifications.begin(), window->notifications.end(), "itemclick:row2");
  auto select = std::find(window->notifications.begin(), window->notifications.end(), "itemselect:list");
  // Both entries must be found for this ordering to mean anything; an entry that is not found
  // leaves its iterator at end().
  EXPECT_LT(click, select);

  // Clicking the same row again adds a click, but the selection count stays at 1.
  ASSERT_TRUE(driver->Click("row2"));  // the same row again: clicked, not selected anew
  EXPECT_EQ(Count("itemclick:row2"), 2);
  EXPECT_EQ(Count("itemselect:list"), 1);

  ASSERT_TRUE(driver->Click("row5"));
  // Old index 2 and new index 5 are both reported, and only row5 is drawn as selected.
  EXPECT_EQ(selections.back(), (Selection{"list", 5, 2}));
  auto* row2 = driver->Find<CListLabelElementUI>("row2");
  auto* row5 = driver->Find<CListLabelElementUI>("row5");
  EXPECT_FALSE(row2->IsSelected());
  EXPECT_TRUE(row5->IsSelected());

  // Click still returns true for the disabled row, but the selection stays at 5 and the row sends
  // no "itemclick".
  ASSERT_TRUE(driver->Click("row3"));  // disabled: nothing happens
  EXPECT_EQ(list->GetCurSel(), 5);
  EXPECT_EQ(Count("itemclick:row3"), 0);
}

// The click on row1 produces the first record, {1, -1}. The keys then move on from there.
TEST_F(ToolkitListSelection, KeysMoveOverTheSelectableRows) {
  ASSERT_TRUE(driver->Click("row1"));
  struct Step {
    UINT key;
    int expected;
  };
  // Walk-through: Down goes 1 to 2, then jumps over disabled row 3 to 4. Up goes back to 2. End
  // goes to 5, and Down at the last row stays at 5. Home goes to 0, and Up at the first row stays
  // at 0.
  const Step steps[] = {
      {VK_DOWN, 2}, {VK_DOWN, 4},  // row 3 is disabled
      {VK_UP, 2},   {VK_END, 5},  {VK_DOWN, 5},  // nothing below the last row
      {VK_HOME, 0}, {VK_UP, 0},
  };
  for (const Step& step : steps) {
    // Each key goes to the focused control, which follows the selection from row to row.
    driver->Key(step.key);
    EXPECT_EQ(list->GetCurSel(), step.expected) << "key " << step.key;
  }
  // One notification per real change: 1, 2, 4, 2, 5, 0.
  EXPECT_EQ(selections, (std::vector<Selection>{{"list", 1, -1},
                                                {"list", 2, 1},
                                                {"list", 4, 2},
                                                {"list", 2, 4},
                                                {"list", 5, 2},
                                                {"list", 0, 5}}));
  // The focus follows the selection, so keys keep working on the list.
  EXPECT_EQ(window->GetPaintManager().GetFocus(), list->GetItemAt(0));
}

// The selection is driven purely from code, and the test checks that SelectItem sends the same
// notifications as a click would.
TEST_F(ToolkitListSelection, CodeSelectsWithTheSameNotifications) {
  struct Case {
    int index;
    bool accepted;
    int curSel;
    size_t notifications;
  };
  // Each case gives the index, SelectItem's return value, the index afterwards, and the running
  // total of notifications. A refused index (disabled row 3, out-of-range 6) returns false and
  // leaves the selection alone. Clearing with -1 is accepted but reports only once.
  const Case cases[] = {
      {4, true, 4, 1},   // a change
      {4, true, 4, 1},   // unchanged: nothing sent
      {3, false, 4, 1},  // disabled
      {6, false, 4, 1},  // out of range
      {-1, true, -1, 2}, // cleared
      {-1, true, -1, 2}, // still cleared
      {0, true, 0, 3},
  };
  // The cases run in order on the same list, so each case starts from the state the previous one
  // left.
  for (const Case& c : cases) {
    EXPECT_EQ(list->SelectItem(c.index), c.accepted) << c.index;
    EXPECT_EQ(list->GetCurSel(), c.curSel) << c.index;
    EXPECT_EQ(selections.size(), c.notifications) << c.index;
  }
  // The second record is the clearing: new index -1, old index 4.
  EXPECT_EQ(selections[1], (Selection{"list", -1, 4}));

  // Removing rows keeps the selection on its row, silently.
  list->RemoveAt(0);
  // The removed row 0 was the selected one, so no selection is left, and no notification is sent
  // for it.
  EXPECT_EQ(list->GetCurSel(), -1);
  list->SelectItem(4);  // "row5" now
  // The rows are now row1 to row5, with row5 selected at index 4. Taking out row2 at index 1 moves
  // row5 to index 3, and the selection follows it there.
  list->RemoveAt(1);
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(list->GetItemAt(3)->GetName(), "row5");
  // The row's own index is renumbered along with the list's selection.
  EXPECT_EQ(static_cast<IListItemUI*>(list->GetItemAt(3)->GetInterface("ListItem"))->GetIndex(), 3);
  // Moving rows keeps the selection on its row too.
  ASSERT_TRUE(list->SetItemIndex(list->GetItemAt(3), 0));
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(list->GetItemAt(0)->GetName(), "row5");
  // Moving row3 in front of row1 leaves row5 at index 0, so the selection does not change.
  ASSERT_TRUE(list->SetItemIndex(list->GetItemAt(2), 1));
  EXPECT_EQ(list->GetCurSel(), 0);
  // A selected row taken out leaves unselected.
  CControlUI* taken = list->GetItemAt(0);
  // With the second argument true, the removed row is handed back to the test, which deletes it
  // below. It is left unselected, and the list has no selection.
  ASSERT_TRUE(list->RemoveAt(0, true));
  EXPECT_FALSE(static_cast<CListLabelElementUI*>(taken)->IsSelected());
  EXPECT_EQ(list->GetCurSel(), -1);
  delete taken;
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetCurSel(), -1);
  // Only the SelectItem(4) above added a record. Removing, moving and RemoveAll all change the
  // selection without notifying.
  EXPECT_EQ(selections.size(), 4u);
}

TEST_F(ToolkitListSelection, RowsPaintTheColourOfTheirState) {
  list->SetItemBkColor(0xFFFAFAFA);
  list->SetHotItemBkColor(0xFFE5E5E5);
  list->SetSelectedItemBkColor(0xFFE8F7E5);
  list->SetDisabledItemBkColor(0xFFCCCCCC);
  list->SelectItem(2);
  // Samples the pixel 2 pixels inside the row's top-left corner, away from the row's edges.
  auto colourOf = [&](int row) {
    const RECT& rc = list->GetItemAt(row)->GetPos();
    return driver->PixelAt({rc.left + 2, rc.top + 2});
  };
  // Reads the hot bit straight from the row's button state rather than from paint.
  auto hot = [&](int row) {
    return (static_cast<CListLabelElementUI*>(list->GetItemAt(row))->GetButtonState() & UISTATE_HOT) != 0;
  };
  // Hovering row1 paints it in the hot colour. Row 0 keeps the item colour, row 2 the selected
  // colour, and row 3 the disabled colour.
  driver->MoveTo(driver->CenterOf("row1"));
  EXPECT_TRUE(hot(1));
  EXPECT_EQ(colourOf(0), 0xFFFAFAFAu);
  EXPECT_EQ(colourOf(1), 0xFFE5E5E5u);
  EXPECT_EQ(colourOf(2), 0xFFE8F7E5u);
  EXPECT_EQ(colourOf(3), 0xFFCCCCCCu);
  // Moving onto row2 clears row1's hot state. Row2 becomes hot but is still painted in the
  // selected colour.
  driver->MoveTo(driver->CenterOf("row2"));  // selected wins over hot
  EXPECT_FALSE(hot(1));
  EXPECT_TRUE(hot(2));
  EXPECT_EQ(colourOf(1), 0xFFFAFAFAu);
  EXPECT_EQ(colourOf(2), 0xFFE8F7E5u);
  driver->Leave();
  EXPECT_FALSE(hot(2));

  // Alternate rows: the item background on even rows only.
  list->SetAlternateBk(true);
  // Rows 4 and 5 are sampled because neither is hot, selected or disabled. Shifting right by 24
  // leaves only the alpha byte, and 0 means nothing was painted there.
  EXPECT_EQ(colourOf(4), 0xFFFAFAFAu);
  EXPECT_EQ(colourOf(5) >> 24, 0u);  // nothing painted on odd rows
}

TEST(ToolkitListAttributes, ItemAttributesSetTheRowsLook) {
  struct Case {
    const char* name;
    const char* value;
    std::function<bool(const TListInfoUI&)> holds;
  };
  const Case cases[] = {
      {"itemfont", "3", [](const TListInfoUI& i) { return i.nFont == 3; }},
      {"itemfont", "x", [](const TListInfoUI& i) { return i.nFont == -1; }},  // malformed: ignored
      {"itemtextpadding", "5,0,6,0", [](const TListInfoUI& i) { return i.rcTextPadding == RECT{5, 0, 6, 0}; }},
      {"itemtextcolor", "#FF444444", [](const TListInfoUI& i) { return i.dwTextColor == 0xFF444444; }},
      {"itemselectedtextcolor", "0xff19b200",
       [](const TListInfoUI& i) { return i.dwSelectedTextColor == 0xFF19B200; }},
      {"itemselectedbkcolor", "#00000000", [](const TListInfoUI& i) { return i.dwSelectedBkColor == 0; }},
      {"itemhotbkcolor", "#FFE5E5E5", [](const TListInfoUI& i) { return i.dwHotBkColor == 0xFFE5E5E5; }},
      {"itemhotimage", "file='a.png' source='0,56,1,112'",
       [](const TListInfoUI& i) { return i.sHotImage == "file='a.png' source='0,56,1,112'"; }},
      {"itemendellipsis", "true",
       [](const TListInfoUI& i) { return i.uTextStyle == (DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS); }},
      {"itemalign", "center", [](const TListInfoUI& i) { return (i.uTextStyle & DT_CENTER) != 0; }},
      {"itemaltbk", "true", [](const TListInfoUI& i) { return i.bAlternateBk; }},
      {"itemlinecolor", "#FFDDDDDD", [](const TListInfoUI& i) { return i.dwLineColor == 0xFFDDDDDD; }},
  };
  // A fresh list and combo are made for each case, so earlier cases cannot leak into later ones.
  // The same attributes must work on both controls.
  for (const Case& c : cases) {
    CListUI list;
    CComboUI combo;
    list.SetAttribute(c.name, c.value);
    combo.SetAttribute(c.name, c.value);
    EXPECT_TRUE(c.holds(*list.GetListInfo())) << "list " << c.name << "=" << c.value;
    EXPECT_TRUE(c.holds(*combo.GetListInfo())) << "combo " << c.name << "=" << c.value;
  }
  CListUI list;
  // "hidden" turns the header off, and "vscrollbar" turns on scrolling for the list body.
  list.SetAttribute("header", "hidden");
  list.SetAttribute("vscrollbar", "true");
  EXPECT_FALSE(list.GetHeader()->IsVisible());
  EXPECT_TRUE(list.GetList()->IsVScrollEnabled());
  EXPECT_NE(list.GetVerticalScrollBar(), nullptr);
  CComboUI combo;
  // The dropbox value is single-quoted so it can hold double quotes inside. It is stored verbatim
  // for the drop-down to apply later.
  combo.ApplyAttributeList(R"(dropboxsize="165,300" dropbox='vscrollbar="true"' textpadding="5,0,15,0")");
  EXPECT_EQ(combo.GetDropBoxAttributeList(), R"(vscrollbar="true")");
  EXPECT_EQ(combo.GetDropBoxSize(), (SIZE{165, 300}));
  EXPECT_EQ(combo.GetTextPadding(), (RECT{5, 0, 15, 0}));
}

// ---- header columns ---------------------------------------------------------

TEST_F(ListWindow, RowsFollowTheHeaderColumns) {
  CListUI* list = nullptr;
  Open([&](CPaintManagerUI&) {
    list = Named(new CListUI, "list");
    // With a window 300 wide, columns of 80 and 120 sit at 0–80 and 80–200. The last column's
    // width of 0 lets it take the remaining 100 pixels, up to 300.
    const int widths[] = {80, 120, 0};
    for (int i = 0; i < 3; ++i) {
      auto* column = Named(new CListHeaderItemUI, "col" + std::to_string(i));
      column->SetText("列" + std::to_string(i));
      column->SetFixedWidth(widths[i]);
      list->GetHeader()->Add(column);
    }
    for (int r = 0; r < 3; ++r) {
      auto* row = new CListContainerElementUI;
      row->SetFixedHeight(28);
      // Cells are named "cell" plus row then column, so "cell21" is row 2, column 1.
      for (int c = 0; c < 3; ++c) row->Add(Named(new CLabelUI, "cell" + std::to_string(r) + std::to_string(c)));
      list->Add(row);
    }
    return list;
  });
  // Every cell in every row must share its column title's left and right edges.
  auto expectColumns = [&](const char* when) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        RECT header = driver->Find("col" + std::to_string(c))->GetPos();
        RECT cell = driver->Find("cell" + std::to_string(r) + std::to_string(c))->GetPos();
        EXPECT_EQ(cell.left, header.left) << when << " cell " << r << c;
        EXPECT_EQ(cell.right, header.right) << when << " cell " << r << c;
      }
  };
  expectColumns("at first");
  EXPECT_EQ(driver->Find("col1")->GetPos().Width(), 120);
  EXPECT_EQ(driver->Find("col2")->GetPos().right, 300);

  // Widening column 0 to 100 pushes column 1 to start at 100 in every row, once the next render
  // lays the rows out again.
  driver->Find("col0")->SetFixedWidth(100);
  driver->Render();
  EXPECT_EQ(driver->Find("cell21")->GetPos().left, 100);
  expectColumns("after a change");

  // Dragging the separator at the right edge of a title widens its column.
  RECT col1 = driver->Find("col1")->GetPos();
  // Grabs 2 pixels inside col1's right edge. Dragging 30 pixels right grows its width from 120 to
  // 150.
  POINT grip{col1.right - 2, (col1.top + col1.bottom) / 2};
  // Press, move and release go through the window as real messages, with the left button held
  // during the move.
  toolkit::SendButtonDown(driver->Hwnd(), grip, toolkit::MouseButton::Left, MK_LBUTTON);
  toolkit::SendMouseMove(driver->Hwnd(), {grip.x + 30, grip.y}, MK_LBUTTON);
  toolkit::SendButtonUp(driver->Hwnd(), {grip.x + 30, grip.y}, toolkit::MouseButton::Left, 0);
  driver->Render();
  EXPECT_EQ(driver->Find("col1")->GetPos().Width(), 150);
  expectColumns("after a drag");

  // A hidden header leaves the rows to their own layout.
  list->GetHeader()->SetVisible(false);
  driver->Render();
  // With no header, each row splits its 300 pixels evenly among its three cells, giving 100 each.
  for (int c = 0; c < 3; ++c) {
    RECT cell = driver->Find("cell1" + std::to_string(c))->GetPos();
    EXPECT_EQ(cell.left, c * 100);
    EXPECT_EQ(cell.Width(), 100);
  }
}

// ---- a long list ------------------------------------------------------------

TEST_F(ListWindow, TheSelectedRowOfAThousandStaysInView) {
  CListUI* list = nullptr;
  Open(
      [&](CPaintManagerUI&) {
        list = Named(new CListUI, "list");
        list->GetHeader()->SetVisible(false);
        // Turns scrolling on for the list so that 1000 rows of 20 pixels can be scrolled.
        list->EnableScrollBar(true, false);
        for (int i = 0; i < 1000; ++i) list->Add(Row("r" + std::to_string(i), std::to_string(i), 20));
        // Chosen before the window was laid out: it shows once it is.
        list->SelectItem(500);
        return list;
      },
      200, 200);
  // True only when the whole row lies inside the list body.
  auto inView = [&](int index) {
    RECT body = list->GetList()->GetPos();
    RECT row = list->GetItemAt(index)->GetPos();
    return row.top >= body.top && row.bottom <= body.bottom;
  };
  // 1000 rows at 20 pixels make 20000 pixels of content in a 200-pixel view, so the range is
  // 19800.
  EXPECT_EQ(list->GetScrollRange().cy, 1000 * 20 - 200);
  EXPECT_TRUE(inView(500));
  // Row 500 spans 10000 to 10100. Scrolling until its bottom meets the bottom of the view gives
  // 10100 - 200 = 9900.
  EXPECT_EQ(list->GetScrollPos().cy, 501 * 20 - 200);  // scrolled just far enough

  // The click gives the list the focus, so the keys that follow go to it.
  ASSERT_TRUE(driver->Click(driver->CenterOf("r500")));
  struct Step {
    UINT key;
    int expected;
    int scroll;
  };
  // Down from 0 to 1 leaves the scroll at 0, because row 1 is already in view. Up from 999 to 998
  // keeps 19800 for the same reason.
  const Step steps[] = {
      {VK_END, 999, 1000 * 20 - 200},
      {VK_HOME, 0, 0},
      {VK_DOWN, 1, 0},
      {VK_END, 999, 1000 * 20 - 200},
      {VK_UP, 998, 1000 * 20 - 200},
  };
  for (const Step& step : steps) {
    driver->Key(step.key);
    driver->Render();
    EXPECT_EQ(list->GetCurSel(), step.expected);
    EXPECT_TRUE(inView(step.expected)) << step.expected;
    EXPECT_EQ(list->GetScrollPos().cy, step.scroll) << step.expected;
  }
  // Code far from the view scrolls to the row, which lands at the top.
  list->SelectItem(10);
  driver->Render();
  EXPECT_TRUE(inView(10));
  // Row 10 lands at the top of the view: 10 × 20 = 200.
  EXPECT_EQ(list->GetScrollPos().cy, 10 * 20);
  // The wheel scrolls the body without moving the selection.
  driver->Wheel(driver->CenterOf("list"), -3);
  EXPECT_GT(list->GetScrollPos().cy, 200);
  EXPECT_EQ(list->GetCurSel(), 10);
}

// ---- combo ------------------------------------------------------------------

class ToolkitCombo : public ListWindow {
 protected:
  void SetUp() override {
    Open([this](CPaintManagerUI& manager) {
      // Fonts are registered on the window's manager before any control refers to them by index.
      for (int size : {10, 12, 13, 14}) manager.AddFont("微软雅黑", size, false, false, false);
      auto* root = new CVerticalLayoutUI;
      root->SetInset({10, 10, 10, 10});
      combo = Named(new CComboUI, "combo");
      combo->SetFixedHeight(28);
      combo->SetFixedWidth(150);
      combo->SetItemFont(3);
      // A drop width of 0 makes the drop-down as wide as the combo, 150, as the next test checks.
      // Its 120-pixel height is less than 8 rows × 25 = 200, so the open list has to scroll.
      combo->SetDropBoxSize({0, 120});
      for (int i = 0; i < 8; ++i) combo->Add(Row("item" + std::to_string(i), "班级" + std::to_string(i), 25));
      root->Add(combo);
      // A second control, used as the target for presses outside the combo.
      root->Add(Named(new CButtonUI, "elsewhere"));
      return root;
    });
  }
  // Null while the drop-down is closed.
  CComboWnd* Drop() const { return combo->GetDropWindow(); }
  CComboUI* combo = nullptr;
};

TEST_F(ToolkitCombo, OpensOnAClickAndChoosesByAClickInTheDropDown) {
  // The setup selection is cleared from the log, so only the choice made in the drop-down is
  // checked.
  combo->SelectItem(1);
  selections.clear();
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(Drop(), nullptr);
  EXPECT_EQ(Count("dropdown:combo"), 1);
  EXPECT_EQ(combo->GetCurSel(), 1);  // opening chooses nothing

  // Under the combo, as wide as it, as high as the limit allows.
  RECT drop = Drop()->GetWindowRect();
  RECT box = combo->GetPos();
  POINT corner{box.left, box.bottom};
  // The combo's bottom-left corner is moved to screen coordinates, the same space as the
  // drop-down's window rect.
  window->ClientToScreen(&corner);
  EXPECT_EQ(drop.left, corner.x);
  EXPECT_EQ(drop.top, corner.y);
  EXPECT_EQ(drop.Width(), 150);
  EXPECT_EQ(drop.Height(), 120);
  EXPECT_EQ(Drop()->GetOwner(), window->GetHWND());

  // Drives the drop-down's own window and paint manager. Rendering it lays out the rows, so Center
  // gives points in the drop-down's client space.
  WindowDriver popup(*Drop(), Drop()->GetPaintManager());
  popup.Render();
  ASSERT_TRUE(popup.Click(Center(combo->GetItemAt(3))));
  // Sent inside the click, to the combo's window, with new and old index.
  EXPECT_EQ(selections, (std::vector<Selection>{{"combo", 3, 1}}));
  EXPECT_EQ(combo->GetText(), "班级3");
  // Closing is finished by posted messages, which Pump processes.
  driver->Pump();
  EXPECT_EQ(Drop(), nullptr);  // a choice closes the list
  // The rows are the combo's again.
  EXPECT_EQ(combo->GetItemAt(3)->GetManager(), &window->GetPaintManager());
  EXPECT_EQ(combo->GetItemAt(3)->GetParent(), combo);

  // Choosing the selected row again closes without a notification.
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(Drop(), nullptr);
  WindowDriver again(*Drop(), Drop()->GetPaintManager());
  again.Render();
  ASSERT_TRUE(again.Click(Center(combo->GetItemAt(3))));
  driver->Pump();
  EXPECT_EQ(Drop(), nullptr);
  // Choosing row 3 again adds no record, even though the drop-down was opened a second time.
  EXPECT_EQ(selections.size(), 1u);
  EXPECT_EQ(Count("dropdown:combo"), 2);
}

TEST_F(ToolkitCombo, APressOutsideClosesWithoutChoosing) {
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(Drop(), nullptr);
  // The press outside closes the list and still reaches the button under it.
  ASSERT_TRUE(driver->Click("elsewhere"));
  EXPECT_EQ(Drop(), nullptr);
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(Count("click:elsewhere"), 1);  // the press went on to what it hit

  // A press on the combo while it is open only closes it.
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(Drop(), nullptr);
  // This press only closes the list. The count of two "dropdown" entries shows it was not opened
  // again.
  ASSERT_TRUE(driver->Click("combo"));
  driver->Pump();
  EXPECT_EQ(Drop(), nullptr);
  EXPECT_EQ(Count("dropdown:combo"), 2);
  EXPECT_TRUE(selections.empty());
}

TEST_F(ToolkitCombo, CodeAndKeysChangeTheSelectionWithNotifications) {
  EXPECT_TRUE(combo->SelectItem(2));
  EXPECT_TRUE(combo->SelectItem(2));  // unchanged
  // Index 8 is past the last of the 8 items, so it is refused.
  EXPECT_FALSE(combo->SelectItem(8));
  EXPECT_EQ(selections, (std::vector<Selection>{{"combo", 2, -1}}));
  EXPECT_EQ(combo->GetText(), "班级2");

  combo->SetFocus();
  // Starting from 2: Down to 3, Down to 4, Up to 3. That adds three records, four in all, the last
  // being {3, 4}.
  driver->Key(VK_DOWN);
  driver->Key(VK_DOWN);
  driver->Key(VK_UP);
  EXPECT_EQ(combo->GetCurSel(), 3);
  EXPECT_EQ(Drop(), nullptr);  // keys choose without opening
  EXPECT_EQ(selections.size(), 4u);
  EXPECT_EQ(selections.back(), (Selection{"combo", 3, 4}));

  // Keys in the open list choose too, keeping the choice in view.
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(Drop(), nullptr);
  WindowDriver popup(*Drop(), Drop()->GetPaintManager());
  popup.Render();
  // Four Downs from 3 reach 7. Row 7 ends at 200 pixels inside the 120-pixel drop-down, so the
  // layout has to scroll for it to be visible.
  for (int i = 0; i < 4; ++i) popup.Key(VK_DOWN);
  popup.Render();
  EXPECT_EQ(combo->GetCurSel(), 7);
  CVerticalLayoutUI* layout = Drop()->GetLayout();
  EXPECT_LE(combo->GetItemAt(7)->GetPos().bottom, layout->GetPos().bottom);
  EXPECT_GT(layout->GetScrollPos().cy, 0);
  // Return closes the list and keeps the row that keys chose.
  popup.Key(VK_RETURN);
  driver->Pump();
  EXPECT_EQ(Drop(), nullptr);
  EXPECT_EQ(combo->GetCurSel(), 7);

  // Emptying clears the selection silently.
  size_t before = selections.size();
  combo->RemoveAll();
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetText(), "");
  EXPECT_EQ(selections.size(), before);
}

TEST_F(ToolkitCombo, AHandlerMayRefillTheComboThatIsNotifying) {
  // As a page refills a combo from its own "itemselect".
  window->onNotify = [this](TNotifyUI& msg) {
    if (msg.sType != UI_NOTIFY_ITEMSELECT) return;
    selections.push_back({msg.pSender->GetName(), static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)});
    // The refill happens only while the original 8 items are there. When the handler's own
    // SelectItem(0) notifies again, the count is 3, so the handler records it and stops.
    if (combo->GetCount() != 8) return;
    combo->RemoveAll();
    for (int i = 0; i < 3; ++i) combo->Add(Row("new" + std::to_string(i), "新" + std::to_string(i), 25));
    // The old index is -1 here because RemoveAll cleared the selection without notifying.
    combo->SelectItem(0);
  };
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(Drop(), nullptr);
  // The handle is kept because Drop() is already null by the time the window's destruction is
  // checked.
  HWND drop = Drop()->GetHWND();
  WindowDriver popup(*Drop(), Drop()->GetPaintManager());
  popup.Render();
  ASSERT_TRUE(popup.Click(Center(combo->GetItemAt(2))));
  // Drop() is null as soon as the click returns, before any messages are pumped.
  EXPECT_EQ(Drop(), nullptr);  // the rows changed: the list let go at once
  driver->Pump();
  EXPECT_FALSE(win::IsWindow(drop));
  EXPECT_EQ(selections, (std::vector<Selection>{{"combo", 2, -1}, {"combo", 0, -1}}));
  EXPECT_EQ(combo->GetText(), "新0");
  // The new rows belong to the main window's manager, not the drop-down's.
  EXPECT_EQ(combo->GetItemAt(0)->GetManager(), &window->GetPaintManager());
  // It opens again with the new rows.
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(Drop(), nullptr);
  EXPECT_EQ(Drop()->GetLayout()->GetCount(), 3);
}

TEST_F(ToolkitCombo, ClosingTheWindowTakesTheOpenListAlong) {
  ASSERT_TRUE(driver->Click("combo"));
  HWND drop = Drop()->GetHWND();
  ASSERT_TRUE(win::IsWindow(drop));
  // Destroying the owner window is enough: after pumping, the drop-down window is gone too.
  win::DestroyWindow(window->GetHWND());
  driver->Pump();
  EXPECT_FALSE(win::IsWindow(drop));
}

TEST_F(ToolkitCombo, ADestroyedComboTakesItsOpenListAlong) {
  ASSERT_TRUE(driver->Click("combo"));
  HWND drop = Drop()->GetHWND();
  ASSERT_TRUE(win::IsWindow(drop));
  // Removing the combo from its container while its list is open also destroys that list's window.
  static_cast<CContainerUI*>(combo->GetParent())->Remove(combo);
  driver->Pump();  // the delayed clean-up deletes the combo
  EXPECT_FALSE(win::IsWindow(drop));
  ASSERT_TRUE(driver->Click("elsewhere"));  // the window goes on working
  EXPECT_EQ(Count("click:elsewhere"), 1);
}

// ---- progress ---------------------------------------------------------------

TEST(ToolkitProgress, TheBarFillsByValueWithinTheRange) {
  struct Case {
    // Each case gives the direction, the range, the value set, the expected filled rect, and the
    // value expected to be stored.
    bool horizontal;
    int min, max, value;
    RECT fore;
    int stored;
  };
  // The control sits at (10, 20) - (210, 40).
  const Case cases[] = {
      {true, 0, 100, 0, {10, 20, 10, 40}, 0},
      {true, 0, 100, 50, {10, 20, 110, 40}, 50},
      {true, 0, 100, 150, {10, 20, 210, 40}, 100},  // clamped
      {true, 0, 100, -5, {10, 20, 10, 40}, 0},
      {true, 50, 150, 100, {10, 20, 110, 40}, 100},
      {true, 0, 10000, 3333, {10, 20, 76, 40}, 3333},
      {false, 0, 100, 25, {10, 35, 210, 40}, 25},  // from the bottom up
      {false, 0, 100, 100, {10, 20, 210, 40}, 100},
  };
  // A fresh control per case. The range is set before the value, and the position is set after it.
  for (const Case& c : cases) {
    CProgressUI progress;
    progress.SetHorizontal(c.horizontal);
    progress.SetMaxValue(c.max);
    progress.SetMinValue(c.min);
    progress.SetValue(c.value);
    progress.SetPos({10, 20, 210, 40});
    // Stored values are clamped to the range: 150 becomes 100, and -5 becomes 0.
    EXPECT_EQ(progress.GetValue(), c.stored) << c.value;
    // The bar is 200 wide and 20 high. Value 50 of 0–100 fills 100 pixels, giving right = 110.
    // Value 3333 of 10000 fills 66.66 pixels, truncated to 66, giving right = 76. Vertical 25
    // fills 5 of the 20 pixels from the bottom, giving top = 35. Value 100 in the range 50–150 is
    // halfway, again 110.
    EXPECT_EQ(progress.GetForeRect(), c.fore) << c.value << (c.horizontal ? " horizontal" : " vertical");
  }
}

TEST_F(ListWindow, TheProgressForeImagePaintsTheFilledPart) {
  CPaintManagerUI::SetResourcePath(testenv::MakeTempDir("skin"));
  // The cache is emptied so that fore.png is read from this test's new directory.
  toolkit::ImageCache::Get().Clear();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(surface);
  // Writes a 4×4 solid image to disk under the name the bar refers to.
  cairo_set_source_rgb(cr, 0x19 / 255.0, 0xB2 / 255.0, 0.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, (CPaintManagerUI::GetResourcePath() + "fore.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  CProgressUI* progress = nullptr;
  Open(
      [&](CPaintManagerUI&) {
        auto* root = new CContainerUI;
        root->SetBkColor(0xFFFFFFFF);
        progress = Named(new CProgressUI, "bar");
        progress->SetForeImage("fore.png");
        progress->SetValue(40);
        root->Add(progress);
        return root;
      },
      100, 10);
  // The alpha byte is masked off, and only the colour is compared. x = 20 lies inside the filled
  // part; x = 60 shows the white background.
  EXPECT_EQ(driver->PixelAt({20, 5}) & 0xFFFFFF, 0x19B200u);
  EXPECT_EQ(driver->PixelAt({60, 5}), 0xFFFFFFFFu);
  progress->SetValue(100);
  // At 100 the fill reaches the right edge, so x = 95 is painted too.
  EXPECT_EQ(driver->PixelAt({95, 5}) & 0xFFFFFF, 0x19B200u);
}

// ---- tree -------------------------------------------------------------------

TEST_F(ListWindow, TreeNodesExpandAndCollapseTheirSubtrees) {
  CTreeViewUI* tree = nullptr;
  std::map<std::string, CTreeNodeUI*> nodes;
  Open([&](CPaintManagerUI&) {
    tree = Named(new CTreeViewUI, "tree");
    tree->GetHeader()->SetVisible(false);
    // Records each node by name and attaches it to its parent when one is given. Top nodes are
    // added to the tree separately.
    auto node = [&](const std::string& name, CTreeNodeUI* parent) {
      auto* n = Named(new CTreeNodeUI, name);
      n->SetItemText(name);
      n->SetFixedHeight(30);
      nodes[name] = n;
      if (parent) parent->AddChildNode(n);
      return n;
    };
    // Built before it joins the tree, as pages fill a catalogue.
    CTreeNodeUI* a = node("A", nullptr);
    node("A1", a);
    CTreeNodeUI* a2 = node("A2", a);
    tree->Add(a);
    // A2a is added after A has joined the tree, yet it still appears right after A2 in the order
    // below.
    node("A2a", a2);  // added after its parent joined
    tree->Add(node("B", nullptr));
    return tree;
  });
  std::vector<std::string> order;
  // The tree's items are every node in a flat list, in depth-first order.
  for (int i = 0; i < tree->GetCount(); ++i) order.push_back(tree->GetItemAt(i)->GetName());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "A2", "A2a", "B"}));
  EXPECT_FALSE(tree->Add(nodes["A1"]));  // a child joins through its parent
  EXPECT_EQ(nodes["A2a"]->GetTreeLevel(), 2);
  EXPECT_EQ(nodes["A2"]->GetParentNode(), nodes["A"]);
  EXPECT_EQ(nodes["A"]->GetCountChild(), 2);

  // Each level is indented; a leaf's label lines up with its siblings'.
  int labelA = nodes["A"]->GetItemButton()->GetPos().left;
  EXPECT_EQ(nodes["A1"]->GetItemButton()->GetPos().left, labelA + CTreeNodeUI::kIndentPerLevel);
  EXPECT_EQ(nodes["A2"]->GetItemButton()->GetPos().left, labelA + CTreeNodeUI::kIndentPerLevel);
  EXPECT_EQ(nodes["A2a"]->GetItemButton()->GetPos().left, labelA + 2 * CTreeNodeUI::kIndentPerLevel);
  EXPECT_TRUE(nodes["A"]->GetFolderButton()->IsVisible());
  EXPECT_FALSE(nodes["B"]->GetFolderButton()->IsVisible());
  // Four 30-pixel rows (A, A1, A2, A2a) sit above B, so B's top is 120.
  EXPECT_EQ(nodes["B"]->GetPos().top, 4 * 30);

  // Collapsing A by its folder button hides its subtree; B moves up.
  RECT folder = nodes["A"]->GetFolderButton()->GetPos();
  // Clicks the centre of A's folder button, not its label.
  ASSERT_TRUE(driver->Click(POINT{(folder.left + folder.right) / 2, (folder.top + folder.bottom) / 2}));
  driver->Render();
  EXPECT_FALSE(nodes["A"]->IsExpanded());
  for (const char* hidden : {"A1", "A2", "A2a"}) EXPECT_FALSE(nodes[hidden]->IsVisible()) << hidden;
  EXPECT_EQ(nodes["B"]->GetPos().top, 30);

  // Collapsing A2 and expanding A again keeps A2's subtree closed.
  nodes["A2"]->Expand(false);
  tree->SetItemExpand(true, nodes["A"]);
  driver->Render();
  EXPECT_TRUE(nodes["A1"]->IsVisible());
  EXPECT_TRUE(nodes["A2"]->IsVisible());
  EXPECT_FALSE(nodes["A2a"]->IsVisible());
  EXPECT_EQ(nodes["B"]->GetPos().top, 3 * 30);

  // A click on a node sends "itemclick" from it and selects it.
  ASSERT_TRUE(driver->Click("A1"));
  EXPECT_EQ(Count("itemclick:A1"), 1);
  // A1 is at index 1 in the flat list of visible nodes.
  EXPECT_EQ(tree->GetCurSel(), 1);
  EXPECT_EQ(selections, (std::vector<Selection>{{"tree", 1, -1}}));

  // Removing a node takes its subtree along; a node kept keeps its
  // children and brings them back when it is added again.
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < tree->GetCount(); ++i) out.push_back(tree->GetItemAt(i)->GetName());
    return out;
  };
  // Removing A2 takes A2a with it and detaches A2 from A. With true, the nodes are kept so they
  // can be added back.
  ASSERT_TRUE(tree->Remove(nodes["A2"], true));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "A1", "B"}));
  EXPECT_EQ(nodes["A"]->GetCountChild(), 1);
  EXPECT_EQ(nodes["A2"]->GetParentNode(), nullptr);
  // Added again at the top level, A2 goes to the end with its child, and its level becomes 0.
  ASSERT_TRUE(tree->Add(nodes["A2"]));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "A1", "B", "A2", "A2a"}));
  EXPECT_EQ(nodes["A2"]->GetTreeLevel(), 0);
  // Without the second argument, A and A1 leave the tree.
  ASSERT_TRUE(tree->Remove(nodes["A"]));
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A2", "A2a"}));
  tree->RemoveAll();
  EXPECT_EQ(tree->GetCount(), 0);
  driver->Pump();  // the removed rows are deleted once, each by itself

  // A subtree that never joins a tree is deleted by its top node.
  auto* loose = new CTreeNodeUI;
  // Each node is constructed with its parent, so this builds a chain three nodes deep under loose.
  // The deepest node sits at level 2.
  new CTreeNodeUI(new CTreeNodeUI(loose));
  EXPECT_EQ(loose->GetLastDescendant()->GetTreeLevel(), 2);
  delete loose;
}

// ---- animation --------------------------------------------------------------

TEST_F(ListWindow, AnimationFramesAdvanceOnTheWindowsTimer) {
  // Time moves only when Advance is called, so the frame changes can be checked at exact
  // milliseconds.
  ScopedManualClock clock;
  CPaintManagerUI::SetResourcePath(testenv::MakeTempDir("skin"));
  toolkit::ImageCache::Get().Clear();
  // Four 10 x 10 frames side by side: red, green, blue, black.
  const DWORD colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 10);
  cairo_t* cr = cairo_create(surface);
  // Each 10-pixel frame is filled with the red, green and blue channels of one entry in colors.
  for (int i = 0; i < 4; ++i) {
    cairo_set_source_rgb(cr, ((colors[i] >> 16) & 0xFF) / 255.0, ((colors[i] >> 8) & 0xFF) / 255.0,
                         (colors[i] & 0xFF) / 255.0);
    cairo_rectangle(cr, i * 10, 0, 10, 10);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, (CPaintManagerUI::GetResourcePath() + "spin.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);

  CAnimationUI* anim = nullptr;
  Open(
      [&](CPaintManagerUI&) {
        auto* root = new CContainerUI;
        anim = Named(new CAnimationUI, "mumani");
        anim->ApplyAttributeList(R"(animimage="spin.png" framecount="4" elapse="100")");
        root->Add(anim);
        return root;
      },
      48, 48);
  // Before StartAnim, frame 0 shows at the centre of the 48×48 window.
  EXPECT_EQ(driver->PixelAt({24, 24}), colors[0]);
  anim->StartAnim();
  // With an elapse of 100, 99 milliseconds are not enough for a frame change; one more millisecond
  // is.
  clock.Advance(99);
  EXPECT_EQ(anim->GetCurrentFrame(), 0);
  clock.Advance(1);
  EXPECT_EQ(anim->GetCurrentFrame(), 1);
  EXPECT_EQ(driver->PixelAt({24, 24}), colors[1]);
  // Two more steps of 100 reach frame 3. The next step wraps to 0, because framecount is 4.
  clock.Advance(100);
  clock.Advance(100);
  EXPECT_EQ(anim->GetCurrentFrame(), 3);
  EXPECT_EQ(driver->PixelAt({24, 24}), colors[3]);
  clock.Advance(100);
  EXPECT_EQ(anim->GetCurrentFrame(), 0);  // round again
  anim->StopAnim();
  // After StopAnim, a full second passes without the frame changing.
  clock.Advance(1000);
  EXPECT_EQ(anim->GetCurrentFrame(), 0);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(Count("timer:mumani"), 0);  // its ticks are its own business
}

// ---- browser slot -----------------------------------------------------------

TEST(ToolkitWebBrowser, TheSlotRemembersTheAddressAndHandsItToItsEngine) {
  // A fake engine that writes each call it receives into the log as a short string.
  struct Engine : IWebBrowserEngine {
    std::vector<std::string>* log;
    explicit Engine(std::vector<std::string>* l) : log(l) {}
    void Navigate(const std::string& url) override { log->push_back("go " + url); }
    void Place(const RECT& rc, bool visible) override {
      log->push_back("at " + std::to_string(rc.left) + "," + std::to_string(rc.top) + (visible ? "" : " hidden"));
    }
  };
  struct Handler : CWebBrowserEventHandler {
    // Allows a navigation only when the address starts with "file:". rfind at position 0 is a
    // prefix test.
    bool BeforeNavigate2(const std::string& url) override { return url.rfind("file:", 0) == 0; }
    long GetHostInfo(DOCHOSTUIINFO* info) override {
      info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
      return 0;
    }
  };
  std::vector<std::string> log;
  Handler handler;
  CWebBrowserUI browser;
  browser.ApplyAttributeList(R"(homepage="about:blank" autonavi="true")");
  // Init with autonavi turns the homepage into the current address.
  browser.Init();
  EXPECT_EQ(browser.GetCurrentUrl(), "about:blank");
  browser.SetWebBrowserEventHandler(&handler);
  // The handler refuses this address, so the current address stays the homepage.
  browser.Navigate2("http://refused.example/");
  EXPECT_EQ(browser.GetCurrentUrl(), "about:blank");
  browser.SetPos({5, 6, 100, 100});
  // The engine is attached after the position and homepage were set. The log shows it being placed
  // at 5,6 first and then sent to the homepage.
  browser.SetEngine(new Engine(&log));
  browser.Navigate2("file:///answer_CardC.html");
  browser.SetVisible(false);
  EXPECT_EQ(log, (std::vector<std::string>{"at 5,6", "go about:blank", "go file:///answer_CardC.html",
                                           "at 5,6 hidden"}));
  DOCHOSTUIINFO info;
  EXPECT_EQ(browser.GetWebBrowserEventHandler()->GetHostInfo(&info), 0);
  EXPECT_EQ(info.dwFlags, DOCHOSTUIFLAG_NO3DBORDER);
}

// ---- golden pictures --------------------------------------------------------

TEST_F(ListWindow, GoldenListWithHeaderAndCombo) {
  CPaintManagerUI::SetResourcePath(testenv::MakeTempDir("skin"));
  toolkit::ImageCache::Get().Clear();
  // The combo's box: a rounded frame with a chevron kept in the right corner.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 28);
  cairo_t* cr = cairo_create(surface);
  CRenderEngine::AddRoundRectPath(cr, 0.5, 0.5, 39, 27, 8, 8);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0xC9 / 255.0, 0xC9 / 255.0, 0xC9 / 255.0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 24, 11.5);
  cairo_line_to(cr, 28, 15.5);
  cairo_line_to(cr, 32, 11.5);
  cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, (CPaintManagerUI::GetResourcePath() + "combo.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  CComboUI* combo = nullptr;
  Open(
      [&](CPaintManagerUI& manager) {
        for (int size : {10, 12, 13, 14}) manager.AddFont("微软雅黑", size, false, false, false);
        auto* root = new CVerticalLayoutUI;
        root->ApplyAttributeList(R"(bkcolor="#FFFFFFFF" inset="10,10,10,10" childpadding="10")");
        combo = Named(new CComboUI, "combo");
        combo->ApplyAttributeList(
            R"(width="160" height="28" normalimage="file='combo.png' corner='6,6,20,6'" )"
            R"(textpadding="6,0,6,0" itemfont="2" itemselectedtextcolor="#FF333333" )"
            R"(itemselectedbkcolor="#FFE8F7E5" itemhotbkcolor="#FFE5E5E5" dropboxsize="0,100")");
        // Empty names are enough, because these rows are never looked up by name.
        for (const char* text : {"三年级一班", "三年级二班", "四年级一班"}) combo->Add(Row("", text, 25));
        root->Add(combo);
        auto* list = Named(new CListUI, "list");
        list->ApplyAttributeList(
            R"(bordercolor="#FFD5D5D5" bordersize="1" itemfont="2" itemtextcolor="#FF444444" )"
            R"(itemselectedtextcolor="#FF19B200" itemselectedbkcolor="#FFE8F7E5" itemlinecolor="#FFEEEEEE")");
        list->GetHeader()->SetBkColor(0xFFF6F6F6);
        const char* titles[] = {"学生", "得分", "状态"};
        // As in the header test, the width of 0 lets the last column take what is left.
        const int widths[] = {90, 60, 0};
        for (int i = 0; i < 3; ++i) {
          auto* title = new CListHeaderItemUI;
          title->SetText(titles[i]);
          title->SetFont(1);
          title->SetFixedWidth(widths[i]);
          title->SetTextColor(0xFF666666);
          list->GetHeader()->Add(title);
        }
        list->GetHeader()->SetFixedHeight(28);
        const char* rows[][3] = {{"李明", "95", "已批改"}, {"王芳", "88", "已批改"}, {"张伟", "--", "未提交"}};
        for (auto& cells : rows) {
          auto* row = new CListContainerElementUI;
          row->SetFixedHeight(30);
          for (const char* text : cells) {
            auto* cell = new CLabelUI;
            cell->SetText(text);
            cell->SetFont(2);
            cell->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            cell->SetTextColor(0xFF444444);
            row->Add(cell);
          }
          list->Add(row);
        }
        // Chosen while the tree is being built, before the window is laid out.
        list->SelectItem(1);
        root->Add(list);
        return root;
      },
      260, 180);
  // Selected after Open, so the combo's text shows the second class in the picture.
  combo->SelectItem(1);
  EXPECT_TRUE(MatchesGolden(driver->Render(), testenv::SourcePath(TOOLKIT_GOLDEN_DIR) + "/list_and_combo.png",
                            GoldenOptions{24, 40}));
  // Opens the drop-down and renders its own window for the second picture, with rows hot or
  // selected in the colours given above.
  ASSERT_TRUE(driver->Click("combo"));
  ASSERT_NE(combo->GetDropWindow(), nullptr);
  WindowDriver popup(*combo->GetDropWindow(), combo->GetDropWindow()->GetPaintManager());
  EXPECT_TRUE(MatchesGolden(popup.Render(), testenv::SourcePath(TOOLKIT_GOLDEN_DIR) + "/combo_drop_down.png",
                            GoldenOptions{24, 30}));
}

}  // namespace
