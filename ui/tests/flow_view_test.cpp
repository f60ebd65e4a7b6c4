// The flow view: its grid arithmetic as tables, then the view placing the
// cells a data source gives (alone, without a window), scrolling, and in
// an offscreen window the context menu, the wheel, the delayed clean-up of
// dropped cells and the window's layout pass leaving the cells where the
// view put them.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "ui/z_flow_view.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// ---- grid arithmetic ----------------------------------------------------------

struct GridCase {
  // mode 0 means centred and 1 means spread. stride is the expected gap between columns, and
  // firstX is where the first column starts.
  const char* what;
  int width;
  SIZE cell;
  int gap;
  int mode;
  int columns;
  int stride;
  int firstX;
};

// Lets gtest name each case by its description in failure output.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.what; }

class FlowGridRule : public ::testing::TestWithParam<GridCase> {};

TEST_P(FlowGridRule, ColumnsStrideAndFirstColumn) {
  const GridCase& c = GetParam();
  // Asks for 10 cells with 2 as the argument after the gap. firstX is computed from the grid just
  // measured.
  FlowGrid grid = MeasureFlowGrid(c.width, 10, c.cell, c.gap, 2, c.mode);
  EXPECT_EQ(grid.columns, c.columns);
  EXPECT_EQ(grid.strideGap, c.stride);
  EXPECT_EQ(FlowFirstColumnOffset(c.width, grid, c.cell, c.gap, c.mode), c.firstX);
}

// For example, four centred columns at 400 give (400 + 2 - 4 * 98) / 2 = 5. With no width at all,
// one column gives (0 + 2 - 98) / 2 = -48.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowGridRule,
    ::testing::Values(
        GridCase{"three columns centred: (300 + 2 - 294) / 2", 300, {96, 40}, 2, 0, 3, 2, 4},
        GridCase{"three columns spread: (300 - 288 + 7) / 2", 300, {96, 40}, 2, 1, 3, 9, 0},
        GridCase{"four columns centred", 400, {96, 40}, 2, 0, 4, 2, 5},
        GridCase{"four columns spread: (400 - 384 + 7) / 3", 400, {96, 40}, 2, 1, 4, 7, 0},
        GridCase{"spread with exactly one column keeps the gap", 150, {96, 40}, 2, 1, 1, 2, 0},
        GridCase{"spread with no column that fits keeps the gap", 60, {96, 40}, 2, 1, 1, 2, 0},
        GridCase{"centred with none that fits: (60 + 2 - 98) / 2", 60, {96, 40}, 2, 0, 1, 2, -18},
        GridCase{"cell width 0 counts as 30: 300 / 32", 300, {0, 40}, 2, 0, 9, 2, 7},
        GridCase{"negative cell width counts as 30", 300, {-4, 40}, 2, 0, 9, 2, 7},
        GridCase{"a negative gap counts as 0", 300, {100, 40}, -5, 0, 3, 0, 0},
        GridCase{"no width at all", 0, {96, 40}, 2, 0, 1, 2, -48}));

TEST(FlowGridRule, RowsAndGridHeight) {
  // 10 cells in 3 columns need 4 rows. 4 rows of 40 + 2 give 168, with the gap counted after the
  // last row too. 9 cells fill exactly 3 rows, and a count of zero or below gives no rows.
  FlowGrid grid = MeasureFlowGrid(300, 10, {96, 40}, 2, 2, 0);
  EXPECT_EQ(grid.rows, 4);
  EXPECT_EQ(grid.gridHeight, 168);
  EXPECT_EQ(MeasureFlowGrid(300, 9, {96, 40}, 2, 2, 0).rows, 3);
  EXPECT_EQ(MeasureFlowGrid(300, 0, {96, 40}, 2, 2, 0).gridHeight, 0);
  EXPECT_EQ(MeasureFlowGrid(300, -3, {96, 40}, 2, 2, 0).rows, 0);
  EXPECT_EQ(MeasureFlowGrid(300, 10, {96, 0}, 2, 2, 0).gridHeight, 4 * 32) << "height 0 counts as 30";
  // With huge values for count, cell height and the argument after the gap, the height must stay
  // positive rather than wrap.
  FlowGrid huge = MeasureFlowGrid(10, 0x7fffffff, {96, 0x7fffffff}, 2, 0x7fffffff, 0);
  EXPECT_GT(huge.gridHeight, 0) << "a hostile size keeps the height within int";
}

// ---- the view alone -------------------------------------------------------------

// Cells are plain controls tagged with their index; the source records
// which indexes it was asked for.
class NumberedCells : public ZFlowViewDataSource {
 public:
  // NumberOfCells, CellSize and CellAt answer from count, size and empty. CellAt logs every index
  // it is asked for, including those it answers with null.
  int NumberOfCells() override { return count; }
  SIZE CellSize() override { return size; }
  CControlUI* CellAt(int index) override {
    asked.push_back(index);
    if (empty.count(index)) return nullptr;
    auto* cell = new CControlUI;
    cell->SetTag(static_cast<UINT_PTR>(index));
    return cell;
  }

  int count = 10;
  SIZE size{96, 40};
  std::set<int> empty;
  std::vector<int> asked;
};

// One placed cell, as its index and rectangle, compared field by field.
struct Shown {
  int index;
  RECT rect;
  friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
  *os << "#" << s.index << " (" << s.rect.left << "," << s.rect.top << "," << s.rect.right << "," << s.rect.bottom
      << ")";
}

// Reads the view's children in order and recovers each index from the tag NumberedCells set.
std::vector<Shown> ShownCells(const ZFlowView& view) {
  std::vector<Shown> shown;
  for (int i = 0; i < view.GetCount(); ++i) {
    CControlUI* cell = view.GetItemAt(i);
    shown.push_back({static_cast<int>(cell->GetTag()), cell->GetPos()});
  }
  return shown;
}

std::vector<int> Indexes(const ZFlowView& view) {
  std::vector<int> indexes;
  for (const Shown& s : ShownCells(view)) indexes.push_back(s.index);
  return indexes;
}

class FlowViewAlone : public ::testing::Test {
 protected:
  // The source is set first, because setting the position is what lays the cells out, and the
  // tests read the cells straight after.
  void Place(int width, int height) {
    view.SetDataSource(&cells);
    view.SetPos({0, 0, width, height});
  }
  int BarWidth() const { return view.GetVerticalScrollBar()->GetFixedWidth(); }

  NumberedCells cells;
  ZFlowView view;
};

TEST_F(FlowViewAlone, CentredAndSpreadColumnsInAWideEnoughView) {
  struct Mode {
    int mode;
    int x[3];
  };
  // Centred columns step by 96 + 2 from x 4. Spread columns step by 96 + 9 from x 0. Rows step by
  // 42.
  for (Mode m : {Mode{0, {4, 102, 200}}, Mode{1, {0, 105, 210}}}) {
    SCOPED_TRACE(m.mode);
    view.SetLayoutMode(m.mode);
    Place(300, 400);  // 168 pixels of grid: no scroll bar
    EXPECT_FALSE(view.GetVerticalScrollBar()->IsVisible());
    std::vector<Shown> expected;
    for (int i = 0; i < 10; ++i) {
      int x = m.x[i % 3], y = 42 * (i / 3);
      expected.push_back({i, RECT{x, y, x + 96, y + 40}});
    }
    EXPECT_EQ(ShownCells(view), expected);
  }
}

TEST_F(FlowViewAlone, OnlyTheRowsMeetingTheViewExistAndScrollingReplacesThem) {
  // Content 300 wide once the bar has taken its width, 100 high: 4 rows of
  // 42 make 168, so the range is 168 - 100 + 2.
  Place(300 + BarWidth(), 100);
  ASSERT_TRUE(view.GetVerticalScrollBar()->IsVisible());
  EXPECT_EQ(view.GetContentRect(), (RECT{0, 0, 300, 100}));
  EXPECT_EQ(view.GetScrollRange().cy, 70);
  EXPECT_EQ(Indexes(view), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(cells.asked, Indexes(view)) << "cells below the view are never asked for";

  cells.asked.clear();
  // Scrolling by one row drops row 0. Rows 1 to 3 now sit at y 0, 42 and 84, and the last one runs
  // past the 100-high bottom to 124.
  view.SetScrollPos({0, 42});
  EXPECT_EQ(Indexes(view), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(cells.asked, Indexes(view));
  EXPECT_EQ(ShownCells(view).front().rect, (RECT{4, 0, 100, 40}));
  EXPECT_EQ(ShownCells(view).back().rect, (RECT{4, 84, 100, 124}));

  cells.asked.clear();
  view.SetScrollPos({0, 42});
  EXPECT_TRUE(cells.asked.empty()) << "the same position again rebuilds nothing";
  // 500 clamps to 70. The view then covers 70 to 170, which still meets rows 1 to 3, so the
  // indexes stay the same.
  view.SetScrollPos({0, 500});
  EXPECT_EQ(view.GetScrollPos().cy, 70) << "clamped to the range";
  EXPECT_EQ(Indexes(view), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(FlowViewAlone, ColumnsAreCountedInTheWidthTheScrollBarLeaves) {
  Place(300, 100);  // three columns fit 300, only two the 300 less the bar
  ASSERT_TRUE(view.GetVerticalScrollBar()->IsVisible());
  EXPECT_EQ(view.GetContentRect().right, 300 - BarWidth());
  std::vector<Shown> shown = ShownCells(view);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[2].rect.top, 42) << "the third cell starts the second row";
  // Two columns make 5 rows for 10 cells, so the range is 5 * 42 - 100 + 2 = 112.
  EXPECT_EQ(view.GetScrollRange().cy, 5 * 42 - 100 + 2);
}

TEST_F(FlowViewAlone, ANarrowSpreadViewShowsOneColumnAtTheLeft) {
  view.SetLayoutMode(kFlowSpread);
  cells.count = 2;
  for (int width : {60, 150}) {  // none fits; exactly one fits
    SCOPED_TRACE(width);
    Place(width, 400);
    EXPECT_EQ(ShownCells(view), (std::vector<Shown>{{0, {0, 0, 96, 40}}, {1, {0, 42, 96, 82}}}));
  }
}

TEST_F(FlowViewAlone, WithoutADataSourceNothingShows) {
  Place(300, 400);
  ASSERT_EQ(view.GetCount(), 10);
  // Clearing the source and reloading drops every cell, so hit tests find nothing.
  view.SetDataSource(nullptr);
  view.ReloadData();
  EXPECT_EQ(view.GetCount(), 0);
  EXPECT_EQ(view.HitTestCell(50, 20), nullptr);

  // A view that never had a source lays out to no cells and no scroll bar.
  ZFlowView bare;
  bare.SetPos({0, 0, 300, 100});
  EXPECT_EQ(bare.GetCount(), 0);
  EXPECT_FALSE(bare.GetVerticalScrollBar()->IsVisible());
}

TEST_F(FlowViewAlone, ACellSizeOfZeroCountsAsThirty) {
  // Both a width of 0 and a height of -1 count as 30, so cells are 30 x 30 and step by 32.
  cells.size = {0, -1};
  cells.count = 3;
  Place(300, 400);
  // 300 / 32 = 9 columns, centred: (300 + 2 - 288) / 2 = 7.
  EXPECT_EQ(ShownCells(view), (std::vector<Shown>{{0, {7, 0, 37, 30}}, {1, {39, 0, 69, 30}}, {2, {71, 0, 101, 30}}}));
}

TEST_F(FlowViewAlone, ACellTheSourceDoesNotGiveLeavesItsPlaceEmpty) {
  // The null cell 1 leaves a hole: cell 2 keeps the third column at x 200, and 9 cells show
  // instead of 10.
  cells.empty = {1};
  Place(300, 400);
  std::vector<Shown> shown = ShownCells(view);
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[1].index, 2);
  EXPECT_EQ(shown[1].rect.left, 200);
}

TEST_F(FlowViewAlone, TheInsetNarrowsTheContent) {
  // Insets of 10 left, 20 top and 10 right leave a 300 x 400 content area. The centred first
  // column lands at 10 + 4.
  view.SetInset({10, 20, 10, 0});
  Place(320, 420);
  EXPECT_EQ(view.GetContentRect(), (RECT{10, 20, 310, 420}));
  EXPECT_EQ(ShownCells(view).front().rect, (RECT{14, 20, 110, 60}));
}

TEST_F(FlowViewAlone, HostileSizesAndGapsNeitherCrashNorOverflow) {
  cells.count = 0x7fffffff;
  cells.size = {0x7fffffff, 0x7fffffff};
  view.SetHorizontalGap(0x7fffffff);
  view.SetVerticalGap(0x7fffffff);
  Place(300, 100);
  ASSERT_EQ(Indexes(view), (std::vector<int>{0}));
  RECT rc = ShownCells(view)[0].rect;
  EXPECT_LT(rc.left, 0) << "one column, centred: wider than the view";
  EXPECT_GT(rc.right, 300);
  EXPECT_EQ(rc.top, 0);
  EXPECT_GT(rc.bottom, 100);
  EXPECT_GT(view.GetScrollRange().cy, 0);
  view.SetScrollPos({0, 0x7fffffff});
  EXPECT_EQ(view.GetScrollPos().cy, view.GetScrollRange().cy);
  EXPECT_LE(view.GetCount(), 1);
}

TEST_F(FlowViewAlone, HitTestFindsTheCellUnderThePoint) {
  Place(300, 400);
  struct Probe {
    POINT pt;
    int index;  // -1: none
  };
  // (100, 20) is in the two-pixel gap between columns, and (50, 41) in the gap between rows. Row 3
  // holds only cell 9, so x 220 there is empty.
  const Probe probes[] = {{{4, 0}, 0},     {{99, 39}, 0},  {{100, 20}, -1},  // the gap between columns
                          {{102, 20}, 1},  {{50, 41}, -1}, {{50, 42}, 3},
                          {{299, 399}, -1}, {{50, 130}, 9},  {{220, 130}, -1}};  // past the last cell
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.pt.x << "," << p.pt.y);
    CControlUI* hit = view.HitTestCell(p.pt.x, p.pt.y);
    if (p.index < 0) {
      EXPECT_EQ(hit, nullptr);
    } else {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(static_cast<int>(hit->GetTag()), p.index);
    }
  }
}

TEST(FlowViewInterfaces, ClassAndInterfaces) {
  ZFlowView view;
  EXPECT_EQ(view.GetClass(), "ZFlowView");
  EXPECT_EQ(view.GetInterface("ZFlowView"), &view);
  EXPECT_EQ(view.GetInterface("IContainer"), static_cast<IContainerUI*>(&view));
  EXPECT_EQ(view.GetHorizontalGap(), 2);
  EXPECT_EQ(view.GetVerticalGap(), 2);
  EXPECT_EQ(view.GetLayoutMode(), kFlowCentred);
  EXPECT_EQ(view.GetDataSource(), nullptr);
  EXPECT_TRUE(view.IsVScrollEnabled());
  EXPECT_FALSE(view.IsHScrollEnabled());
}

// ---- in a window ------------------------------------------------------------------

// Counts the cells alive, to see when dropped ones are really deleted.
class CountedCell : public CControlUI {
 public:
  CountedCell() { ++alive; }
  ~CountedCell() override { --alive; }
  static int alive;
};
int CountedCell::alive = 0;

class CountedCells : public NumberedCells {
 public:
  // Never returns null. The blue background lets painted cells be told apart from the white root.
  CControlUI* CellAt(int index) override {
    asked.push_back(index);
    auto* cell = new CountedCell;
    cell->SetTag(static_cast<UINT_PTR>(index));
    cell->SetBkColor(0xff2f7cf6);
    return cell;
  }
};

class FlowViewInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory runs inside CreateSized. It builds a white vertical box holding the view named
    // "flow" with cells as its source.
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new ZVerticalBox;
      root->SetBkColor(0xffffffff);
      view = new ZFlowView;
      view->SetName("flow");
      view->SetDataSource(&cells);
      root->Add(view);
      return root;
    });
    // Only context-menu notifications are kept, for the menu test.
    window->onNotify = [this](TNotifyUI& msg) {
      if (msg.sType == UI_NOTIFY_MENU) menus.push_back(msg);
    };
    // Set before the window is created, so the first layout already sees 30 cells.
    cells.count = 30;
    ASSERT_TRUE(window->CreateSized(315, 200));
    driver = std::make_unique<WindowDriver>(*window);
    driver->Render();
  }
  void TearDown() override {
    // Closing and pumping destroy the window and run any delayed clean-up. cells is declared
    // first, so it outlives the window and the view that use it.
    window->Close(0);
    driver->Pump();
  }

  CountedCells cells;
  ZFlowView* view = nullptr;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  std::vector<TNotifyUI> menus;
};

TEST_F(FlowViewInWindow, TheSkinnedBarIsFifteenWideAndTheCellsKeepTheirPlaces) {
  CScrollBarUI* bar = view->GetVerticalScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetFixedWidth(), 15);
  // 315 - 15 leaves 300 for content, the same width as in the tests without a window, so the first
  // cell sits at x 4.
  EXPECT_EQ(bar->GetPos(), (RECT{300, 0, 315, 200}));
  EXPECT_FALSE(bar->GetShowButton1());
  std::vector<Shown> placed = ShownCells(*view);
  ASSERT_EQ(placed.front().rect, (RECT{4, 0, 100, 40}));
  // Something marks the view for layout: the window's pass builds the
  // cells again, at the same places, not where a container would put them.
  view->NeedUpdate();
  driver->Render();
  EXPECT_EQ(ShownCells(*view), placed);
  EXPECT_EQ(driver->PixelAt({50, 20}), 0xff2f7cf6u);
  // x 101 lies in the gap after the first column, so the root's white shows through.
  EXPECT_EQ(driver->PixelAt({101, 20}, false), 0xffffffffu) << "the gap between columns";
}

TEST_F(FlowViewInWindow, DroppedCellsAreDeletedAfterTheMessageThatDroppedThem) {
  const int shown = view->GetCount();
  // The pump clears out any delayed clean-up left from building the window, so only the shown
  // cells are alive.
  driver->Pump();
  ASSERT_EQ(CountedCell::alive, shown);
  CControlUI* first = view->GetItemAt(0);
  view->SetScrollPos({0, 42});
  // The first row's cells leave the view at once, but they stay alive until the next pump deletes
  // them.
  EXPECT_EQ(view->GetItemIndex(first), -1);
  EXPECT_EQ(CountedCell::alive, shown + view->GetCount()) << "the old cells wait for the delayed clean-up";
  driver->Pump();
  EXPECT_EQ(CountedCell::alive, view->GetCount());
}

TEST_F(FlowViewInWindow, TheWheelScrollsALineAndRebuilds) {
  cells.asked.clear();
  // One wheel notch down scrolls one line. With a line of 50, for example, row 1 starts at 42 - 50
  // = -8.
  driver->Wheel({50, 50}, -1);
  int line = view->GetScrollLineSize();
  EXPECT_EQ(view->GetScrollPos().cy, line);
  ASSERT_FALSE(cells.asked.empty());
  EXPECT_EQ(ShownCells(*view).front().rect.top, (line / 42) * 42 - line);
}

TEST_F(FlowViewInWindow, TheContextMenuIsReportedOnlyWhenTheViewUsesOne) {
  // By default a right click reports no menu; the same click after SetContextMenuUsed(true)
  // reports exactly one.
  driver->RightClick(POINT{50, 20});
  EXPECT_TRUE(menus.empty());
  view->SetContextMenuUsed(true);
  driver->RightClick(POINT{50, 20});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].pSender, view);
  EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(view->HitTestCell(50, 20)))
      << "the event's wParam: the control the press was on";
}

}  // namespace
