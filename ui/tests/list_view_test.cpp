// The sectioned list: which rows its body creates for a scroll position
// (asked of a data source that counts), the scroll range, the demo data
// source, building and reloading, and in offscreen windows the presses,
// keys, wheel and colours, including an owner that reloads the list from
// inside the notification of the very cell that was pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_list_view.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

using RowId = std::pair<int, int>;  // section, row (-1: the section header)

// Counts the cells alive, to see when dropped ones are really deleted.
class CountedListCell : public ZListCell {
 public:
  // The static count lets a test compare the number of live cells before and after the deferred
  // deletions.
  CountedListCell() { ++alive; }
  ~CountedListCell() override { --alive; }
  bool Activate() override {
    // Counts activations per cell, then keeps the base behaviour.
    ++activations;
    return ZListCell::Activate();
  }
  static int alive;
  int activations = 0;
};
int CountedListCell::alive = 0;

// A list answering from a table of sections, without a list header unless
// asked, recording which cells it was asked for.
class CountingList : public ZListView {
 public:
  struct Section {
    // A header height that is counted in the scroll range even when hasHeader is false and no
    // header view exists.
    int headerHeight = 30;
    bool hasHeader = false;
    std::vector<int> rows;
  };

  int NumberOfSections() override { return static_cast<int>(sections.size()); }
  int HeightForSectionHeader(int s) override { return sections[s].headerHeight; }
  ZListCell* ViewForSectionHeader(int s) override {
    headersAsked.push_back(s);
    // Every section's header is requested and recorded, but only those with hasHeader get a view.
    return sections[s].hasHeader ? new CountedListCell : nullptr;
  }
  int NumberOfRowsInSection(int s) override { return static_cast<int>(sections[s].rows.size()); }
  int HeightForRow(int s, int r) override { return sections[s].rows[r]; }
  ZListCell* CellForRow(int s, int r) override {
    asked.emplace_back(s, r);
    auto* cell = new CountedListCell;
    // Only the pair markedSection and markedRow is built selected; -1 means none.
    cell->SetSelected(s == markedSection && r == markedRow);
    return cell;
  }
  int HeightForListHeader() override { return 30; }
  // With withHeader set, the base class's demo header is used.
  CControlUI* ViewForListHeader() override { return withHeader ? ZListView::ViewForListHeader() : nullptr; }

  std::vector<Section> sections;
  bool withHeader = false;
  int markedSection = -1;
  int markedRow = -1;
  std::vector<RowId> asked;
  std::vector<int> headersAsked;
};

std::vector<int> Rows(int count, int height) { return std::vector<int>(count, height); }

// Lists the section and row (-1 for a header) of each body child in order; it expects every child
// to be a cell.
std::vector<RowId> Shown(ZListBody& body) {
  std::vector<RowId> shown;
  for (int i = 0; i < body.GetCount(); ++i) {
    auto* cell = dynamic_cast<ZListCell*>(body.GetItemAt(i));
    shown.emplace_back(cell->GetSection(), cell->GetRow());
  }
  return shown;
}

// ---- the body alone --------------------------------------------------------------

// Ten rows of 30 under a section header of height 30 without a view: 330
// pixels of content; the view 100 high.
class ListAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    // Content is 30 + 10 x 30 = 330 in a 100-high view, so the scroll range is 230.
    list.sections = {{30, false, Rows(10, 30)}};
    list.BuildLayout();
    list.SetPos({0, 0, 200, 100});
    body = list.GetBody();
    ASSERT_NE(body, nullptr);
  }

  CountingList list;
  ZListBody* body = nullptr;
};

struct BandCase {
  const char* what;
  int scroll;
  int first;  // first and last row created
  int last;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.what; }

class ListBands : public ListAlone, public ::testing::WithParamInterface<BandCase> {};

TEST_P(ListBands, OnlyRowsMeetingTheViewportAreAskedForAndShown) {
  const BandCase& c = GetParam();
  // The list of requests is cleared after scrolling so that only the reload's requests are
  // compared.
  body->SetScrollPos({0, c.scroll});
  list.asked.clear();
  body->ReloadData();
  std::vector<RowId> expected;
  for (int r = c.first; r <= c.last; ++r) expected.emplace_back(0, r);
  EXPECT_EQ(list.asked, expected);
  EXPECT_EQ(Shown(*body), expected);
  const RECT content = body->GetContentRect();
  for (int i = 0; i < body->GetCount(); ++i) {
    RECT rc = body->GetItemAt(i)->GetPos();
    int row = c.first + i;
    // Rows are laid out from the top of the content rectangle at 30 per row, moved up by the
    // scroll position.
    EXPECT_EQ(rc, (RECT{content.left, 30 * row - c.scroll, content.right, 30 * row + 30 - c.scroll})) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListBands,
    ::testing::Values(BandCase{"at the top", 0, 0, 3},
                      BandCase{"row 0 ends at the scroll position", 30, 1, 4},
                      BandCase{"row 1 overlaps the top by one pixel", 59, 1, 5},
                      BandCase{"row 4 starts at the bottom edge", 20, 0, 3},
                      BandCase{"row 4 overlaps the bottom by one pixel", 21, 0, 4},
                      BandCase{"at the end of the range", 230, 7, 9}));

TEST_F(ListAlone, TheSectionHeaderHeightCountsThoughNoHeaderShows) {
  EXPECT_TRUE(body->GetVerticalScrollBar()->IsVisible());
  // The 30 pixels of the viewless section header are counted in the range.
  EXPECT_EQ(body->GetScrollRange().cy, 330 - 100);
  EXPECT_EQ(body->GetItemAt(0)->GetPos().top, 0) << "row 0 at the top: the null header takes no space";
}

TEST_F(ListAlone, TheSamePositionDoesNotRebuildADifferentOneDoes) {
  body->SetScrollPos({0, 40});
  CControlUI* first = body->GetItemAt(0);
  list.asked.clear();
  body->SetScrollPos({0, 40});
  // Setting the position it already has asks for no rows and keeps the same cell object.
  EXPECT_TRUE(list.asked.empty());
  EXPECT_EQ(body->GetItemAt(0), first);
  body->SetScrollPos({0, 41});
  EXPECT_FALSE(list.asked.empty());
  EXPECT_EQ(body->GetScrollPos().cy, 41);
}

TEST_F(ListAlone, LinesAreFiftySixPixels) {
  // One line is 56 pixels.
  body->LineDown();
  EXPECT_EQ(body->GetScrollPos().cy, 56);
  body->LineDown();
  EXPECT_EQ(body->GetScrollPos().cy, 112);
  body->LineUp();
  EXPECT_EQ(body->GetScrollPos().cy, 56);
  body->SetScrollPos({0, 220});
  body->LineDown();
  // 220 + 56 would pass the range of 230.
  EXPECT_EQ(body->GetScrollPos().cy, 230) << "clamped to the range";
}

TEST_F(ListAlone, SectionHeadersAreShownOnlyInTheViewportButAlwaysAskedFor) {
  // Headers of 20, 25 and 30 plus nine rows of 30 give 75 + 270 = 345, so the range is 245.
  list.sections = {{20, true, Rows(3, 30)}, {25, true, Rows(3, 30)}, {30, true, Rows(3, 30)}};
  list.headersAsked.clear();
  list.ReloadData();
  // Section 0: header [0,20) rows [20,110); section 1 header at 110: below.
  EXPECT_EQ(Shown(*body), (std::vector<RowId>{{0, -1}, {0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(list.headersAsked, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(body->GetItemAt(0)->GetPos().Height(), 20);
  EXPECT_EQ(body->GetItemAt(1)->GetPos().top, 20);
  EXPECT_EQ(body->GetScrollRange().cy, 75 + 270 - 100);

  // The band [100, 200) meets row 2 of section 0 [80, 110), section 1's header [110, 135) and its
  // rows [135, 225); section 2's header at 225 lies below.
  body->SetScrollPos({0, 100});  // section 1's header [110,135) and its rows
  EXPECT_EQ(Shown(*body), (std::vector<RowId>{{0, 2}, {1, -1}, {1, 0}, {1, 1}, {1, 2}}));
  // Section 1's header is at 110 - 100 = 10 in the body, 25 high.
  EXPECT_EQ(body->GetItemAt(1)->GetPos(), (RECT{0, 10, body->GetContentRect().right, 35}));
}

TEST(ListScrollRange, ContentAsHighAsTheViewHasNoBarOnePixelMoreHasRangeOne) {
  struct Case {
    std::vector<int> rows;
    bool bar;
    int range;
  };
  // 30 of section header plus the rows, in a body 100 high.
  const Case cases[] = {{{30, 40}, false, 0}, {{30, 41}, true, 1}, {{}, false, 0}, {{200}, true, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size());
    CountingList list;
    // Starts with 30 + 400 of content (range 330) so that 150 is a valid position before the
    // reload shrinks the range.
    list.sections = {{30, false, {200, 200}}};
    list.BuildLayout();
    list.SetPos({0, 0, 200, 100});
    ZListBody* body = list.GetBody();
    body->SetScrollPos({0, 150});
    ASSERT_EQ(body->GetScrollPos().cy, 150);
    list.sections[0].rows = c.rows;
    list.ReloadData();
    EXPECT_EQ(body->GetVerticalScrollBar()->IsVisible(), c.bar);
    EXPECT_EQ(body->GetScrollRange().cy, c.range);
    // At 150 every new range here is below the position, so the position is clamped down to it.
    EXPECT_EQ(body->GetScrollPos().cy, c.range) << "the position follows the shrinking range";
    if (!c.bar) {
      EXPECT_EQ(body->GetContentRect().right, 200) << "no bar takes no width";
    }
  }
}

TEST(ListDataSource, HostileAnswersNeitherCrashNorOverflow) {
  CountingList list;
  // A negative header height, a negative row, and two rows at INT_MAX whose sum would overflow an
  // int.
  list.sections = {{-40, true, {-30, 30, 0x7fffffff, 0x7fffffff}}, {30, false, {}}};
  list.BuildLayout();
  list.SetPos({0, 0, 200, 100});
  ZListBody* body = list.GetBody();
  EXPECT_GT(body->GetScrollRange().cy, 0);
  // A negative height counts as 0: the header band [0,0) shows nothing, the
  // row of -30 is a band of 0 at the top, then 30, then the huge ones.
  EXPECT_EQ(Shown(*body), (std::vector<RowId>{{0, 1}, {0, 2}}));
  // The largest int is clamped to the range rather than wrapping.
  body->SetScrollPos({0, 0x7fffffff});
  EXPECT_EQ(body->GetScrollPos().cy, body->GetScrollRange().cy);
}

// ---- building ------------------------------------------------------------------

TEST(ListBuild, TheDemoListShowsItsHeaderAndTenRows) {
  ZListView* list = nullptr;
  TestWindow window([&](CPaintManagerUI& pm) {
    // The demo list fills the window, 30 of header over a 170-high body.
    pm.SetDefaultFont("微软雅黑", 12, false, false, false);
    list = new ZListView;
    list->BuildLayout();
    return list;
  });
  ASSERT_TRUE(window.CreateSized(300, 200));
  WindowDriver driver(window);
  driver.Render();
  EXPECT_EQ(list->GetClass(), "ZListView");
  EXPECT_EQ(list->GetInterface("ZListView"), list);

  CControlUI* header = driver.Find(list->HeaderName());
  ASSERT_NE(header, nullptr);
  // The header name embeds the list's address, so two lists in one tree get different names.
  EXPECT_EQ(list->HeaderName(), "ZListView_Header@" + std::to_string(reinterpret_cast<long>(list)));
  EXPECT_EQ(header->GetPos(), (RECT{0, 0, 300, 30}));
  EXPECT_EQ(header->GetBkColor(), 0xff555555u);
  auto* body = driver.Find<ZListBody>(list->BodyName());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body, list->GetBody());
  EXPECT_EQ(body->GetClass(), "ZListBody");
  EXPECT_EQ(body->GetPos(), (RECT{0, 30, 300, 200}));

  // 30 (the section header that shows nothing) + 10 x 30 in 170.
  EXPECT_EQ(body->GetScrollRange().cy, 330 - 170);
  CScrollBarUI* bar = body->GetVerticalScrollBar();
  EXPECT_EQ(bar->GetFixedWidth(), 15);
  // A 15-pixel bar on the right leaves cells 285 wide.
  EXPECT_EQ(bar->GetPos(), (RECT{285, 30, 300, 200}));
  // Row 5 [150, 180) still meets [0, 170); row 6 does not.
  ASSERT_EQ(body->GetCount(), 6);  // rows 0..5 meet [0, 170)
  for (int r = 0; r < body->GetCount(); ++r) {
    auto* cell = dynamic_cast<ZListCell*>(body->GetItemAt(r));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetRow(), r);
    EXPECT_EQ(cell->GetPos(), (RECT{0, 30 + 30 * r, 285, 60 + 30 * r}));
    auto* label = window.GetPaintManager().FindSubControlByClass(cell, "LabelUI");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "Cell" + std::to_string(r));
  }
  auto* first = dynamic_cast<CContainerUI*>(body->GetItemAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetItemAt(0)->GetBkColor(), 0xff889988u) << "the cell's one child, the coloured box";
  // (5, 45) is inside row 0, at window y 30..60.
  EXPECT_EQ(driver.PixelAt({5, 45}), 0xff889988u);
}

TEST(ListBuild, BuildingTwiceMakesOneTreeAndReloadingBeforeBuildsNothing) {
  CountingList list;
  list.sections = {{30, false, Rows(5, 30)}};
  // Reloading before BuildLayout has no body to fill, so no rows are requested.
  list.ReloadData();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(list.asked.empty());
  EXPECT_EQ(list.GetBody(), nullptr);
  list.SkinScrollBar();  // no body: nothing to skin

  list.withHeader = true;
  list.BuildLayout();
  // The second build adds nothing: the list still has one child.
  list.BuildLayout();
  EXPECT_TRUE(list.IsBuilt());
  ASSERT_EQ(list.GetCount(), 1);
  auto* layout = dynamic_cast<CVerticalLayoutUI*>(list.GetItemAt(0));
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->GetCount(), 2);
  EXPECT_EQ(layout->GetItemAt(0), list.GetHeaderContainer());
  EXPECT_EQ(layout->GetItemAt(1), list.GetBody());
  EXPECT_EQ(list.GetHeaderContainer()->GetFixedHeight(), 30);
  EXPECT_TRUE(list.GetBody()->IsVScrollEnabled());
  EXPECT_FALSE(list.GetBody()->IsHScrollEnabled());
  EXPECT_EQ(list.GetBody()->GetDataSource(), static_cast<ZListViewDataSource*>(&list));
}

TEST(ListBuild, WithoutAListHeaderTheHeaderContainerIsHidden) {
  CountingList list;
  list.sections = {{30, false, Rows(5, 30)}};
  list.BuildLayout();
  EXPECT_FALSE(list.GetHeaderContainer()->IsVisible());
  EXPECT_EQ(list.GetHeaderContainer()->GetCount(), 0);
  list.SetPos({0, 0, 200, 300});
  // With the header hidden, the body takes the list's whole rectangle.
  EXPECT_EQ(list.GetBody()->GetPos(), (RECT{0, 0, 200, 300}));
}

TEST(ListBuild, AddAtIsRefusedByTheViewAndTheBody) {
  ZListView list;
  list.BuildLayout();
  auto control = std::make_unique<CControlUI>();
  // The refused control keeps no parent, and unique_ptr still frees it.
  EXPECT_FALSE(list.AddAt(control.get(), 0));
  EXPECT_EQ(list.GetCount(), 1);
  ZListBody* body = list.GetBody();
  int children = body->GetCount();
  EXPECT_FALSE(body->AddAt(control.get(), 0));
  EXPECT_EQ(body->GetCount(), children);
  EXPECT_EQ(control->GetParent(), nullptr);
}

// ---- in a window ----------------------------------------------------------------

// Records the events that travel past the list to its parent.
class RecordingRoot : public CVerticalLayoutUI {
 public:
  // Records each event type that reaches the list's parent, to show which ones the body stops.
  void DoEvent(TEventUI& event) override {
    seen.push_back(event.Type);
    CVerticalLayoutUI::DoEvent(event);
  }
  bool Saw(int type) const {
    for (int t : seen)
      if (t == type) return true;
    return false;
  }
  std::vector<int> seen;
};

struct Selection {
  const CControlUI* sender;
  int section;
  int row;
  // The previously pressed section and row, taken from the notification's wParam and lParam.
  int wasSection;
  int wasRow;
};

// Two sections of rows 30 high in a body 200 high (the list header 30 on
// top): section 0 header [0,30) rows [30,120), section 1 header [120,150)
// rows [150,330).
class ListInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is built before the window so that BuildLayout has run when the builder adds it.
    list = new CountingList;
    list->withHeader = true;
    list->sections = {{30, true, Rows(3, 30)}, {30, true, Rows(6, 30)}};
    list->BuildLayout();
    window = std::make_unique<TestWindow>([this](CPaintManagerUI& pm) {
      pm.SetDefaultFont("微软雅黑", 12, false, false, false);
      root = new RecordingRoot;
      root->SetBkColor(0xffffffff);
      root->Add(list);
      return root;
    });
    window->onNotify = [this](TNotifyUI& msg) { OnNotify(msg); };
    // 230 high: 30 for the list header and 200 for the body.
    ASSERT_TRUE(window->CreateSized(300, 230));
    driver = std::make_unique<WindowDriver>(*window);
    driver->Render();
    body = list->GetBody();
  }
  void TearDown() override {
    window->Close(0);
    // Pumping after Close runs the delayed deletion of any cells dropped during the test.
    driver->Pump();
  }

  void OnNotify(TNotifyUI& msg) {
    if (msg.sType == ZListBody::kSelectItemNotification) {
      auto* cell = dynamic_cast<ZListCell*>(msg.pSender);
      ASSERT_NE(cell, nullptr);
      selections.push_back({cell, cell->GetSection(), cell->GetRow(), static_cast<int>(msg.wParam),
                            static_cast<int>(msg.lParam)});
      if (reloadOnSelect) {
        // As the class lists do: mark the pressed cell and build the list
        // again, which drops the cell that is notifying.
        list->markedSection = cell->GetSection();
        list->markedRow = cell->GetRow();
        // Reloads while the pressed cell is still sending this notification, so the cell is
        // dropped from the body during its own handler.
        list->ReloadData();
      }
    } else if (msg.sType == ZListBody::kUpDownNotification) {
      upDown.push_back(msg);
      // The key handler reloads as well, so the up and down keys are also sent from a cell that
      // gets dropped.
      if (reloadOnSelect) list->ReloadData();
    }
  }
  // The window point in the middle of a shown row.
  POINT PointOf(int section, int row) {
    for (int i = 0; i < body->GetCount(); ++i) {
      auto* cell = dynamic_cast<ZListCell*>(body->GetItemAt(i));
      if (cell->GetSection() == section && cell->GetRow() == row) {
        RECT rc = cell->GetPos();
        // The centre of the cell's rectangle, in window coordinates.
        return {rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
      }
    }
    ADD_FAILURE() << "row " << section << "," << row << " is not shown";
    // The test fails here, but returning (-1, -1) lets the caller continue without a valid point.
    return {-1, -1};
  }
  ZListCell* CellAt(POINT pt) {
    for (int i = 0; i < body->GetCount(); ++i)
      if (PtInRect(body->GetItemAt(i)->GetPos(), pt)) return dynamic_cast<ZListCell*>(body->GetItemAt(i));
    return nullptr;
  }

  CountingList* list = nullptr;
  RecordingRoot* root = nullptr;
  ZListBody* body = nullptr;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  std::vector<Selection> selections;
  std::vector<TNotifyUI> upDown;
  bool reloadOnSelect = false;
};

TEST_F(ListInWindow, PressesReportTheCellAndThePreviouslyPressedOne) {
  ASSERT_TRUE(driver->Click(PointOf(0, 1)));
  ASSERT_TRUE(driver->Click(PointOf(1, 0)));
  // A right press on section 0's header counts as a press too, with row -1.
  driver->RightClick(PointOf(0, -1));
  ASSERT_EQ(selections.size(), 3u);
  EXPECT_EQ(selections[0].section, 0);
  EXPECT_EQ(selections[0].row, 1);
  EXPECT_EQ(selections[0].wasSection, -1);
  EXPECT_EQ(selections[0].wasRow, -1);
  EXPECT_EQ(selections[1].row, 0);
  EXPECT_EQ(selections[1].wasSection, 0);
  EXPECT_EQ(selections[1].wasRow, 1);
  EXPECT_EQ(selections[2].row, -1) << "a section header is pressed like a row";
  EXPECT_EQ(selections[2].wasSection, 1);
  EXPECT_EQ(selections[2].wasRow, 0);
  EXPECT_EQ(body->GetSelectedSection(), 0);
  // The body keeps the last press, here the header: section 0, row -1.
  EXPECT_EQ(body->GetSelectedRow(), -1);
  // The body handles presses itself and does not pass them to the parent.
  EXPECT_FALSE(root->Saw(UIEVENT_BUTTONDOWN)) << "presses stop at the body";
  EXPECT_FALSE(root->Saw(UIEVENT_BUTTONUP));
}

TEST_F(ListInWindow, APressClearsTheFirstSelectedCell) {
  list->markedSection = 0;
  list->markedRow = 2;
  list->ReloadData();
  ZListCell* marked = CellAt(PointOf(0, 2));
  ASSERT_TRUE(marked->IsSelected());
  ASSERT_TRUE(driver->Click(PointOf(1, 1)));
  // A press clears the selection on the cell that was built selected.
  EXPECT_FALSE(marked->IsSelected());
  // The body never marks the pressed cell itself; only the data source sets selection.
  EXPECT_FALSE(CellAt(PointOf(1, 1))->IsSelected()) << "the body never sets the mark";
}

TEST_F(ListInWindow, AnOwnerReloadingFromTheNotificationDropsTheCellSafely) {
  reloadOnSelect = true;
  // Runs the pending messages first so the baseline count does not include earlier cells.
  driver->Pump();
  const int before = CountedListCell::alive;
  ASSERT_TRUE(driver->Click(PointOf(0, 1)));
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(body->GetSelectedSection(), 0);
  EXPECT_EQ(body->GetSelectedRow(), 1) << "read from the dropped cell after the handler ran";
  // The notifying cell is no longer among the body's children after the reload.
  EXPECT_EQ(body->GetItemIndex(const_cast<CControlUI*>(selections[0].sender)), -1);
  // The rebuilt row 1 is selected because the handler set markedRow before reloading.
  EXPECT_TRUE(CellAt(PointOf(0, 1))->IsSelected());
  // Dropped cells stay alive until the deferred clean-up runs, so the count rises.
  EXPECT_GT(CountedListCell::alive, before) << "the dropped cells wait for the delayed clean-up";

  // Again on the newly built cell, and the arrow keys on it, whose handler
  // reloads too; the body scrolls, so the keys are the owner's.
  ASSERT_TRUE(driver->Click(PointOf(1, 0)));
  // Focus has to be given to the body again, since the press focused the cell that was dropped.
  body->SetFocus();  // the pressed cell, focused by the press, was dropped
  driver->Key(VK_DOWN);
  driver->Key(VK_UP);
  ASSERT_EQ(upDown.size(), 2u);
  EXPECT_EQ(upDown[0].wParam, VK_DOWN);
  EXPECT_EQ(upDown[1].wParam, VK_UP);
  // lParam is 0 for both keys.
  EXPECT_EQ(upDown[0].lParam, 0);
  driver->DoubleClick(PointOf(1, 1));
  driver->Pump();
  // Once the pending messages are handled, each dropped cell has been deleted and the count is
  // back to the baseline.
  EXPECT_EQ(CountedListCell::alive, before) << "every dropped cell is deleted once the messages are handled";
  // The previous press was on section 1, row 0.
  EXPECT_EQ(selections.back().wasRow, 0);
}

TEST_F(ListInWindow, ArrowKeysGoToTheOwnerOnlyWhileTheListScrollsAndTheCellShows) {
  ASSERT_TRUE(driver->Click(PointOf(0, 0)));
  driver->Key(VK_DOWN);
  ASSERT_EQ(upDown.size(), 1u);
  // The pressed cell sends the key notification.
  EXPECT_EQ(upDown[0].pSender, CellAt(PointOf(0, 0)));
  EXPECT_EQ(body->GetScrollPos().cy, 0) << "the keys do not scroll the list themselves";

  // The pressed row scrolled away: nothing to report, the key still ends here.
  body->SetFocus();
  // Section 0 row 0 lies at [30, 60) in the body, above the band [100, 300), so it is not shown.
  body->SetScrollPos({0, 100});
  driver->Key(VK_DOWN);
  EXPECT_EQ(upDown.size(), 1u);
  EXPECT_FALSE(root->Saw(UIEVENT_KEYDOWN));

  // Without a scroll bar the keys go to the toolkit's own handling.
  list->sections = {{30, true, Rows(2, 30)}};
  list->ReloadData();
  ASSERT_FALSE(body->GetVerticalScrollBar()->IsVisible());
  body->SetFocus();
  driver->Key(VK_DOWN);
  EXPECT_EQ(upDown.size(), 1u);
  EXPECT_TRUE(root->Saw(UIEVENT_KEYDOWN));
}

TEST_F(ListInWindow, TheWheelMovesFiftySixPixelsAndRebuilds) {
  list->asked.clear();
  // A wheel step of -1 scrolls down one 56-pixel line.
  driver->Wheel(PointOf(0, 1), -1);
  EXPECT_EQ(body->GetScrollPos().cy, 56);
  ASSERT_FALSE(list->asked.empty());
  EXPECT_EQ(list->asked.front(), (RowId{0, 0})) << "row 0 [30,60) still meets [56, 256)";
  // A step of +1 scrolls back up, to 0.
  driver->Wheel({150, 100}, 1);
  EXPECT_EQ(body->GetScrollPos().cy, 0);
  EXPECT_FALSE(root->Saw(UIEVENT_SCROLLWHEEL));
}

TEST_F(ListInWindow, EnterActivatesTheFocusedCellAndADoubleClickStopsAtTheBody) {
  ASSERT_TRUE(driver->Click(PointOf(0, 2)));
  auto* cell = dynamic_cast<CountedListCell*>(CellAt(PointOf(0, 2)));
  // The press also focused the cell, so Enter goes to it.
  ASSERT_EQ(window->GetPaintManager().GetFocus(), cell);
  driver->Key(VK_RETURN);
  EXPECT_EQ(cell->activations, 1);
  EXPECT_FALSE(root->Saw(UIEVENT_KEYDOWN));

  driver->DoubleClick(PointOf(0, 1));
  // One selection from the first click and one from the double click's first press.
  EXPECT_EQ(selections.size(), 2u) << "the double click's own press selects nothing more";
  EXPECT_FALSE(root->Saw(UIEVENT_DBLCLICK));
}

TEST_F(ListInWindow, CellsPaintHotAndSelectedColours) {
  list->markedSection = 1;
  list->markedRow = 0;
  list->ReloadData();
  const POINT plain = PointOf(0, 0), selected = PointOf(1, 0);
  // A normal colour of 0 paints nothing, so the root's white shows.
  EXPECT_EQ(driver->PixelAt(plain), 0xffffffffu) << "normal colour 0 paints nothing";
  EXPECT_EQ(driver->PixelAt(selected, false), 0xffe9e9e9u);
  driver->MoveTo(plain);
  EXPECT_TRUE(CellAt(plain)->IsHot());
  EXPECT_EQ(driver->PixelAt(plain), 0xfff4f4f4u);
  driver->MoveTo(selected);
  EXPECT_FALSE(CellAt(plain)->IsHot());
  // The selected colour is painted over the hot one.
  EXPECT_EQ(driver->PixelAt(selected), 0xffe9e9e9u) << "the selected colour over the hot one";
  CellAt(selected)->SetSelectedColor(0);
  // Clearing the selected colour lets the hot colour show.
  EXPECT_EQ(driver->PixelAt(selected), 0xfff4f4f4u);

  CellAt(plain)->SetNormalColor(0xff2f7cf6);
  // With hot tracking off, hovering does not make the cell hot and its normal colour stays.
  CellAt(plain)->SetHotTracking(false);
  driver->MoveTo(plain);
  EXPECT_FALSE(CellAt(plain)->IsHot());
  EXPECT_EQ(driver->PixelAt(plain), 0xff2f7cf6u);
}

TEST(ListCell, DefaultsAndTheContextMenu) {
  ZListCell* cell = nullptr;
  std::vector<std::string> seen;
  TestWindow window([&](CPaintManagerUI&) {
    auto* root = new ZVerticalBox;
    cell = new ZListCell;
    cell->SetName("cell");
    root->Add(cell);
    return root;
  });
  window.onNotify = [&](TNotifyUI& msg) { seen.push_back(msg.sType); };
  ASSERT_TRUE(window.CreateSized(100, 50));
  WindowDriver driver(window);
  // The defaults: no normal colour, 0xfff4f4f4 for hot and 0xffe9e9e9 for selected.
  EXPECT_EQ(cell->GetNormalColor(), 0u);
  EXPECT_EQ(cell->GetHotColor(), 0xfff4f4f4u);
  EXPECT_EQ(cell->GetSelectedColor(), 0xffe9e9e9u);
  EXPECT_TRUE(cell->IsMouseEnabled());
  EXPECT_TRUE(cell->IsHotTracking());
  EXPECT_EQ(cell->GetInterface("ZListCell"), cell);

  driver.RightClick("cell");
  // A right click sends no "menu" notification until SetContextMenuUsed(true) is called.
  EXPECT_TRUE(std::find(seen.begin(), seen.end(), "menu") == seen.end());
  cell->SetContextMenuUsed(true);
  driver.RightClick("cell");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "menu"), 1);
  // The notification is recorded with the name of the cell that sent it.
  EXPECT_EQ(window.notifications.back(), "menu:cell");
}

}  // namespace
