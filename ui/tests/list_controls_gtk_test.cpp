// The progress bar, the flow view and the list view as the GTK host shows
// them on the test display (Xvfb in CI), with the data a teacher would see:
// a grid of units scrolled part-way, class lists in sections with one
// student selected, and progress at 0, 35 and 100 percent. Each picture is
// kept under $BRELO_TEST_ARTIFACTS and a few of its pixels are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "ui/base_dialog.h"
#include "ui/tests/gtk_snapshot.h"
#include "ui/z_flow_view.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_list_view.h"
#include "ui/z_progress.h"

namespace {

// ARGB colours shared by the three pictures; the checks compare their RGB part against screenshot
// pixels.
constexpr DWORD kPage = 0xffffffff;
constexpr DWORD kPanel = 0xfff5f6f7;
constexpr DWORD kBorder = 0xffdee0e3;
constexpr DWORD kAccent = 0xff2f7cf6;
constexpr DWORD kText = 0xff1f2329;
constexpr DWORD kMuted = 0xff646a73;

// 0xRRGGBB of an ARGB colour, as the screenshots give pixels.
unsigned Rgb(DWORD argb) { return argb & 0xffffff; }

// Returns "" on a match, else one failure piece; messages longer than the 96-byte buffer are cut
// short by snprintf.
std::string Expect(const std::string& what, unsigned got, DWORD want) {
  if (got == Rgb(want)) return "";
  char text[96];
  std::snprintf(text, sizeof text, "%s: 0x%06x, not 0x%06x; ", what.c_str(), got, Rgb(want));
  return text;
}

// Labels are as high as their row, so the text sits in its middle.
CLabelUI* Label(const std::string& text, int font, DWORD color, int height,
                UINT style = DT_LEFT | DT_VCENTER | DT_SINGLELINE) {
  auto* label = new CLabelUI;
  label->SetFixedHeight(height);
  label->SetText(text);
  label->SetFont(font);
  label->SetTextColor(color);
  label->SetTextStyle(style);
  return label;
}

// ---- a grid of units ---------------------------------------------------------------

class UnitGrid : public ZFlowView, public ZFlowViewDataSource {
 public:
  // The cover colours cycle every five cells, so cell i has kCovers[i % 5].
  static constexpr DWORD kCovers[] = {0xff2f7cf6, 0xff2ea121, 0xffff8a00, 0xff7a5af8, 0xff00a3bf};

  UnitGrid() {
    SetDataSource(this);
    SetHorizontalGap(12);
    SetVerticalGap(12);
    // Left, top, right and bottom insets; the 8 on each side enters the column arithmetic in the
    // check below.
    SetInset({8, 12, 8, 0});
    SetBkColor(kPanel);
  }
  // 48 cells of 112 square are far more than fit, so the grid scrolls vertically.
  int NumberOfCells() override { return 48; }
  SIZE CellSize() override { return {112, 112}; }
  CControlUI* CellAt(int index) override {
    auto* card = new ZVerticalBox;
    card->SetBkColor(kPage);
    card->SetBorderColor(kBorder);
    card->SetBorderSize(1);
    card->SetInset({1, 1, 1, 1});
    auto* cover = new CControlUI;
    cover->SetFixedHeight(76);
    cover->SetBkColor(kCovers[index % 5]);
    card->Add(cover);
    // Font 2 of the standard fonts, centred in the 34 pixels below the 76-pixel cover.
    card->Add(Label("第" + std::to_string(index + 1) + "单元", 2, kText, 34, DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    return card;
  }
};

TEST(ListControlsOnScreen, AGridOfUnitsScrolledPartWay) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  UnitGrid* grid = nullptr;
  std::string failure = uitest::SnapshotWindow(
      "ui_flow_view_gtk", 560, 330,
      [&](CPaintManagerUI& pm) {
        ZBaseDialog::AddStandardFonts(pm);
        grid = new UnitGrid;
        return grid;
      },
      [&](toolkit::testing::TestWindow& window) {
        window.GetPaintManager().UpdateLayout();
        // Layout runs first so the grid has a scroll range; without it the position could not
        // reach 70.
        grid->SetScrollPos({0, 70});
      },
      [&](GdkPixbuf* shot) {
        std::string why;
        if (grid->GetScrollPos().cy != 70) why += "not scrolled; ";
        // Content 560 - 16 - 15 = 529 wide: four columns of 124, centred
        // from 8 + (529 + 12 - 496) / 2 = 30; rows of 124 from 12 - 70.
        // Rows at 0, 124, 248 and 372 meet the band [70, 70 + 318).
        if (grid->GetCount() != 4 * 4) why += std::to_string(grid->GetCount()) + " cells, not 16; ";
        // Row 1 is at window top 12 - 70 + 124 = 66, so (40, 70) falls in its first column, which
        // is cell index 4 and therefore carries kCovers[4].
        CControlUI* cell = grid->HitTestCell(40, 70);
        if (!cell) return why + "no cell under (40,70); ";
        if (cell->GetPos().left != 30 || cell->GetPos().top != 12 - 70 + 124) why += "cell misplaced; ";
        RECT rc = cell->GetPos();
        why += Expect("a cover", uitest::PixelAt(shot, rc.left + 10, rc.top + 10), UnitGrid::kCovers[4]);
        // Six pixels left of the cell is the margin between the left inset and the first column,
        // where the panel colour shows.
        why += Expect("the page behind", uitest::PixelAt(shot, rc.left - 6, rc.top + 10), kPanel);
        RECT thumb = grid->GetVerticalScrollBar()->GetThumbRect();
        // Only checks that the thumb's middle differs from the panel, whatever its exact colour.
        if (uitest::PixelAt(shot, thumb.left + 7, thumb.top + thumb.Height() / 2) == Rgb(kPanel))
          why += "no scroll thumb; ";
        return why;
      });
  EXPECT_EQ(failure, "");
}

// ---- class lists in sections -------------------------------------------------------

class ClassLists : public ZListView {
 public:
  // Row and section header heights, used both by the data source and by the position arithmetic in
  // the test.
  static constexpr int kRowHeight = 40;
  static constexpr int kHeaderHeight = 34;
  const std::vector<std::string> classes{"一年级（1）班", "一年级（2）班", "二年级（1）班"};
  const std::vector<std::string> names{"王小明", "李华", "张雨涵", "刘子轩", "陈思远", "杨梓萱", "赵一鸣"};

  int NumberOfSections() override { return static_cast<int>(classes.size()); }
  int HeightForSectionHeader(int) override { return kHeaderHeight; }
  ZListCell* ViewForSectionHeader(int section) override {
    auto* cell = new ZListCell;
    cell->SetNormalColor(kPanel);
    cell->SetHotTracking(false);
    auto* box = new ZHorizontalBox;
    box->SetInset({16, 0, 16, 0});
    box->Add(Label(classes[section], 3, kText, kHeaderHeight));
    // Every class lists the same seven names, so each header shows the same count.
    box->Add(Label(std::to_string(names.size()) + " 名学生", 1, kMuted, kHeaderHeight,
                   DT_RIGHT | DT_VCENTER | DT_SINGLELINE));
    cell->Add(box);
    return cell;
  }
  int NumberOfRowsInSection(int) override { return static_cast<int>(names.size()); }
  int HeightForRow(int, int) override { return kRowHeight; }
  ZListCell* CellForRow(int section, int row) override {
    auto* cell = new ZListCell;
    // Only one cell is built selected, section 1 row 2; the body does not choose it.
    cell->SetSelected(section == selectedSection && row == selectedRow);
    auto* box = new ZHorizontalBox;
    box->SetInset({24, 0, 16, 0});
    box->Add(Label(names[row], 2, kText, kRowHeight));
    // Marks about one row in three as not handed in, so both label colours appear.
    bool handedIn = (row + section) % 3 != 0;
    box->Add(Label(handedIn ? "已提交" : "未提交", 1, handedIn ? 0xff2ea121 : 0xfff54a45, kRowHeight,
                   DT_RIGHT | DT_VCENTER | DT_SINGLELINE));
    cell->Add(box);
    return cell;
  }
  int HeightForListHeader() override { return 36; }
  CControlUI* ViewForListHeader() override {
    auto* box = new ZHorizontalBox;
    box->SetBkColor(kAccent);
    box->SetInset({16, 0, 16, 0});
    box->Add(Label("学生", 3, kPage, 36));
    box->Add(Label("作业状态", 3, kPage, 36, DT_RIGHT | DT_VCENTER | DT_SINGLELINE));
    return box;
  }

  int selectedSection = 1;
  int selectedRow = 2;
};

TEST(ListControlsOnScreen, ClassListsInSectionsWithOneStudentSelected) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  ClassLists* list = nullptr;
  std::string failure = uitest::SnapshotWindow(
      "ui_list_view_gtk", 380, 420,
      [&](CPaintManagerUI& pm) {
        ZBaseDialog::AddStandardFonts(pm);
        auto* root = new ZVerticalBox;
        root->SetBkColor(kPage);
        list = new ClassLists;
        // The list builds its header and body before being added to the tree.
        list->BuildLayout();
        root->Add(list);
        return root;
      },
      [&](toolkit::testing::TestWindow& window) {
        window.GetPaintManager().UpdateLayout();
        // Scrolls the body, not the list, since only the body has a scroll bar.
        list->GetBody()->SetScrollPos({0, 200});
      },
      [&](GdkPixbuf* shot) {
        std::string why;
        ZListBody* body = list->GetBody();
        if (body->GetScrollPos().cy != 200) why += "not scrolled; ";
        // (8, 18) lies in the middle of the 36-pixel blue list header.
        why += Expect("the list header", uitest::PixelAt(shot, 8, 18), kAccent);
        // Section 1 starts at 34 + 7 x 40 = 314; its row 2 at 314 + 34 + 80.
        int top = 36 + 314 + 34 + 2 * ClassLists::kRowHeight - 200;
        why += Expect("the selected row", uitest::PixelAt(shot, 8, top + 5), ZListCell::kDefaultSelectedColor);
        // The row above is an unselected cell, which paints nothing, so the root's white shows.
        why += Expect("the row above", uitest::PixelAt(shot, 8, top - 5), kPage);
        // 36 + 314 - 200 + 5 = 155, five pixels into section 1's header.
        why += Expect("section 1's header", uitest::PixelAt(shot, 8, 36 + 314 - 200 + 5), kPanel);
        return why;
      });
  EXPECT_EQ(failure, "");
}

// ---- progress ------------------------------------------------------------------

std::string ImageString(const char* format) {
  char text[512];
  // The format receives the current resource path and ZProgress::kImage; OpenSnapshotDisplay must
  // have set the path first.
  std::snprintf(text, sizeof text, format, CPaintManagerUI::GetResourcePath().c_str(), ZProgress::kImage);
  return text;
}

TEST(ListControlsOnScreen, ProgressAtNoneAThirdAndAll) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  // 0, 35 and 100 cover an empty bar, a partial one and a full one.
  const unsigned values[] = {0, 35, 100};
  std::vector<ZProgress*> bars;
  std::string failure = uitest::SnapshotWindow(
      "ui_progress_gtk", 360, 150,
      [&](CPaintManagerUI& pm) {
        ZBaseDialog::AddStandardFonts(pm);
        auto* root = new ZVerticalBox;
        root->SetBkColor(kPage);
        root->SetInset({20, 20, 20, 20});
        for (unsigned value : values) {
          auto* row = new ZHorizontalBox;
          row->SetFixedHeight(36);
          auto* label = Label("已批改 " + std::to_string(value) + "%", 1, kText, 36);
          // A fixed label width leaves the same space to every bar, so the three tracks line up.
          label->SetFixedWidth(90);
          row->Add(label);
          auto* column = new ZVerticalBox;
          // Flexible space above and below centres the 15-pixel bar in its 36-pixel row.
          AddFlexibleSpace(column);
          auto* progress = new ZProgress;
          progress->SetFixedHeight(15);
          progress->SetRange(100);
          progress->GetTrack()->SetBkImage(ImageString(ZProgress::kTrackImageFormat));
          progress->GetBar()->SetBkImage(ImageString(ZProgress::kBarImageFormat));
          column->Add(progress);
          AddFlexibleSpace(column);
          row->Add(column);
          root->Add(row);
          bars.push_back(progress);
        }
        return root;
      },
      [&](toolkit::testing::TestWindow&) {
        // Values are set once the window shows, after layout has given each bar its width.
        for (size_t i = 0; i < bars.size(); ++i) bars[i]->SetValue(values[i]);
      },
      [&](GdkPixbuf* shot) {
        std::string why;
        for (size_t i = 0; i < bars.size(); ++i) {
          RECT track = bars[i]->GetPos();
          int middleY = track.top + track.Height() / 2;
          // The expected fill width comes from the same helper the control uses, so the check does
          // not depend on its rounding.
          int filled = ProgressBarWidth(track.Width(), values[i], 100);
          if (bars[i]->GetBar()->GetPos().Width() != filled) why += "bar " + std::to_string(i) + " misplaced; ";
          std::string name = "progress " + std::to_string(values[i]);
          // Colours are sampled only when the filled part, or the empty track, is wider than 10
          // pixels, so the sample lands well inside; at 0 the fill is skipped and at 100 the
          // track.
          if (filled > 10) why += Expect(name + " filled", uitest::PixelAt(shot, track.left + filled / 2, middleY), kAccent);
          if (filled < track.Width() - 10)
            why += Expect(name + " track", uitest::PixelAt(shot, (track.left + filled + track.right) / 2, middleY),
                          0xffeff0f1);
        }
        return why;
      });
  EXPECT_EQ(failure, "");
}

}  // namespace
