/*
 * Builds the mastery table as toolkit controls and scrolls it both ways. FillMasteryTable clears
 * the container and rebuilds every row from the student rows and class rows, using helpers that
 * add fixed-size rows and cells that draw their own right border. ZMasteryTableBox stacks its
 * children at their fixed sizes and decides which scroll bars are needed. It shifts in-flow
 * children by the horizontal scroll position itself, while the linear layout applies the vertical
 * one.
 */
#include "reports/mastery_table.h"

#include <algorithm>

#include "platform/toolkit/layout.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/scroll_bar.h"
#include "reports/mastery_cells.h"

namespace {

constexpr int kMasteryScoreColumnWidth = 75;
constexpr int kMasterySecondScoreColumnWidth = 76;
constexpr int kMasteryTotalCaptionWidth = 105;
constexpr DWORD kMasteryTotalBkColor = 0xffd1f0cc;

// A table cell: centred text with the table's line along its right edge,
// drawn by the cell itself (a table of a hundred questions holds thousands
// of cells, and a line control per cell would double them).
class CMasteryCellUI : public CLabelUI {
 public:
  CMasteryCellUI(const std::string& text, int width) {
    SetFixedWidth(width);
    SetFixedHeight(kMasteryRowHeight);
    SetFont(3);
    SetTextColor(kMasteryTextColor);
    SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // One pixel of right padding keeps centred text off the line PaintBorder draws in the cell's
    // last pixel column.
    SetTextPadding({0, 0, 1, 0});
    if (!text.empty()) SetText(text);
  }
  void PaintBorder(cairo_t* hDC) override {
    // The line fills the rightmost 1-px column of the cell's own rect, so neighbouring cells
    // together form the table's column lines.
    CRenderEngine::DrawColor(hDC, {m_rcItem.right - 1, m_rcItem.top, m_rcItem.right, m_rcItem.bottom},
                             kMasteryLineColor);
  }
};

CMasteryCellUI* AddMasteryCell(CContainerUI* row, const std::string& text, int width) {
  auto* cell = new CMasteryCellUI(text, width);
  row->Add(cell);
  return cell;
}

ZHorizontalBox* AddMasteryRow(CContainerUI* table, int width, DWORD bkColor) {
  auto* row = new ZHorizontalBox;
  row->SetFixedWidth(width);
  row->SetFixedHeight(kMasteryRowHeight);
  row->SetBkColor(bkColor);
  table->Add(row);
  return row;
}

// "初始" over "掌握率": the header of a score column.
void AddMasteryScoreCaption(CContainerUI* row, const char* first, int width) {
  auto* box = new ZVerticalBox;
  // One pixel narrower than the column, because the vertical line added after the box takes the
  // last pixel.
  box->SetFixedWidth(width - 1);
  // Flexible space above and below centres the two 20-high labels in the 50-high row.
  AddFlexibleSpace(box);
  for (const char* text : {first, "掌握率"}) {
    CLabelUI* label = NewLabel(text, 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kMasteryTextColor);
    label->SetFixedHeight(20);
    box->Add(label);
  }
  AddFlexibleSpace(box);
  row->Add(box);
  AddVLine(row, kMasteryLineColor);
}

void AddMasteryScoreCells(CContainerUI* row, float first, float tutored, const std::string& arrowPicture) {
  AddMasteryCell(row, MasteryScoreText(first), kMasteryScoreColumnWidth);
  CMasteryCellUI* cell = AddMasteryCell(row, MasteryScoreText(tutored), kMasterySecondScoreColumnWidth);
  // Centred left of the arrow (14 px from x 54), which our font's wider
  // text would run into.
  cell->SetTextPadding({5, 0, 23, 0});
  // Equal scores give the default mark, so the text colour is reset to the plain colour and no
  // image is set.
  const ScoreMark mark = ScoreMarkOf(first, tutored, arrowPicture);
  cell->SetTextColor(mark.textColor);
  if (!mark.image.empty()) cell->SetBkImage(mark.image);
}

}  // namespace

int MasteryTableWidth(std::size_t questions) {
  // E.g. 10 questions: 121 + 10 × 51 + 151 = 782 px.
  return kMasteryFirstColumnWidth + static_cast<int>(questions) * kMasteryQuestionColumnWidth +
         kMasteryScoreColumnsWidth;
}

// ---- the box -----------------------------------------------------------------

ZMasteryTableBox::ZMasteryTableBox() = default;

void ZMasteryTableBox::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  Place();
}

void ZMasteryTableBox::SetScrollPos(SIZE pos) {
  if (!StoreVisibleScrollPos(pos)) return;
  Place();
  Invalidate();
}

void ZMasteryTableBox::Place() {
  SIZE content{0, 0};
  int inFlow = 0;
  for (CControlUI* child : m_items) {
    if (!child->IsVisible() || child->IsFloat()) continue;
    content.cx = std::max(content.cx, child->GetFixedWidth());
    content.cy += child->GetFixedHeight();
    ++inFlow;
  }
  // E.g. three visible 50-high rows with padding 2 give 150 + 2 × 2 = 154.
  if (inFlow > 1) content.cy += m_iChildPadding * (inFlow - 1);

  const RECT inner = InsetArea();
  CScrollBarUI* vertical = GetVerticalScrollBar();
  CScrollBarUI* horizontal = GetHorizontalScrollBar();
  bool needVertical = false;
  bool needHorizontal = false;
  // One bar takes room from the other's axis: two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    const int width = inner.Width() - (needVertical ? vertical->GetFixedWidth() : 0);
    const int height = inner.Height() - (needHorizontal ? horizontal->GetFixedHeight() : 0);
    // Example: content 782 × 300 in a 700 × 300 area. The first round needs only the horizontal
    // bar. The second round takes that bar's height off, so 300 no longer fits and the vertical
    // bar shows too.
    needVertical = vertical && content.cy > height;
    needHorizontal = horizontal && content.cx > width;
  }
  if (vertical && vertical->IsVisible() != needVertical) vertical->SetVisible(needVertical);
  if (horizontal && horizontal->IsVisible() != needHorizontal) horizontal->SetVisible(needHorizontal);
  const RECT area = PlaceScrollBars(inner);
  // The range is the overflow on each axis, and 0 on an axis without a bar.
  m_szScrollRange = {needHorizontal ? std::max(0, content.cx - area.Width()) : 0,
                     needVertical ? std::max(0, content.cy - area.Height()) : 0};
  StoreScrollPos(m_szScrollPos);

  const std::vector<toolkit::LayoutItem> items = CollectLayoutItems(area);
  const toolkit::LayoutResult result =
      toolkit::LayoutLinear(toolkit::Axis::Vertical, area, m_rcItem, m_iChildPadding, items, m_szScrollPos.cy);
  // items is indexed alongside m_items; hidden children are skipped and keep their old position.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (!items[i].visible) continue;
    RECT rect = result.rects[i];
    if (!items[i].floating) {
      rect.left -= m_szScrollPos.cx;
      rect.right -= m_szScrollPos.cx;
    }
    m_items[i]->SetPos(rect, false);
  }
  m_bUpdateNeeded = false;
}

// ---- the rows ----------------------------------------------------------------

void FillMasteryTable(CContainerUI* table, const std::vector<KnowRateStudentRecord>& students,
                      const std::vector<ExaminationOrderItem>& order, const MasteryClassRows& classRows,
                      const std::string& skinPath) {
  // Every call rebuilds from scratch, so the header and rows are never appended twice.
  table->RemoveAll();
  const int width = MasteryTableWidth(order.size());
  const std::string hookPicture = skinPath + "report/rphook.png";
  const std::string arrowPicture = skinPath + "report/redarrow.png";

  ZHorizontalBox* header = AddMasteryRow(table, width, kMasteryHeaderBkColor);
  AddMasteryCell(header, {}, kMasteryFirstColumnWidth);
  for (const ExaminationOrderItem& entry : order)
    AddMasteryCell(header, std::to_string(entry.orderNo), kMasteryQuestionColumnWidth);
  AddMasteryScoreCaption(header, "初始", kMasteryScoreColumnWidth);
  AddMasteryScoreCaption(header, "辅导后", kMasterySecondScoreColumnWidth);

  std::size_t rowIndex = 0;
  for (const KnowRateStudentRecord& student : students) {
    // rowIndex runs on through the class and tutoring rows, so their backgrounds continue the
    // alternation. With 3 students the class row is index 3 (odd) and the tutoring row index 4
    // (even).
    ZHorizontalBox* row = AddMasteryRow(table, width, MasteryRowBkColor(rowIndex++));
    AddMasteryCell(row, student.userName, kMasteryFirstColumnWidth);
    for (std::size_t i = 0; i < order.size(); ++i) {
      // A student with fewer question items than the paper gets default items for the rest, which
      // MasteryCellOf draws as empty cells.
      const KnowRateQuestionItem question = i < student.questions.size() ? student.questions[i] : KnowRateQuestionItem{};
      const MasteryCellLook look = MasteryCellOf(question.masteredStatus, question.learnCount, hookPicture);
      CMasteryCellUI* cell = AddMasteryCell(row, look.text, kMasteryQuestionColumnWidth);
      // Cells without an image keep the centred defaults. Cells with one show the learn count in
      // green at the top left, padded 33 by 13 so the text clears the image.
      if (look.image.empty()) continue;
      cell->SetBkImage(look.image);
      cell->SetFont(0);
      cell->SetTextColor(kMasteryGreen);
      cell->SetTextStyle(DT_LEFT | DT_TOP | DT_SINGLELINE);
      cell->SetTextPadding({33, 13, 0, 0});
    }
    AddMasteryScoreCells(row, student.firstScore, student.tutoredScore, arrowPicture);
  }

  ZHorizontalBox* classRow = AddMasteryRow(table, width, MasteryRowBkColor(rowIndex++));
  AddMasteryCell(classRow, "班级掌握率%", kMasteryFirstColumnWidth);
  for (std::size_t i = 0; i < order.size(); ++i)
    AddMasteryCell(classRow, i < classRows.rates.size() ? std::to_string(classRows.rates[i].rate) : "0",
            kMasteryQuestionColumnWidth);
  AddMasteryScoreCells(classRow, classRows.averageFirstScore, classRows.averageTutoredScore, arrowPicture);

  ZHorizontalBox* tutoringRow = AddMasteryRow(table, width, MasteryRowBkColor(rowIndex++));
  AddMasteryCell(tutoringRow, "APP有效辅导次数", kMasteryFirstColumnWidth);
  for (std::size_t i = 0; i < order.size(); ++i)
    AddMasteryCell(tutoringRow, i < classRows.tutoringCounts.size() ? std::to_string(classRows.tutoringCounts[i]) : "0",
            kMasteryQuestionColumnWidth);
  // The total spans both score columns: a 105-wide right-aligned caption, the sum filling the
  // rest, and a line at its right edge.
  auto* total = new ZHorizontalBox;
  total->SetFixedWidth(kMasteryScoreColumnsWidth);
  total->SetBkColor(kMasteryTotalBkColor);
  CLabelUI* caption = NewLabel("合计辅导次数:", 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, kMasteryTextColor,
                               kMasteryTotalCaptionWidth);
  caption->SetFixedHeight(kMasteryRowHeight);
  total->Add(caption);
  CLabelUI* sum = NewLabel(std::to_string(classRows.totalTutoring), 5, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                           kMasteryGreen);
  sum->SetFixedHeight(kMasteryRowHeight);
  total->Add(sum);
  AddVLine(total, kMasteryLineColor);
  tutoringRow->Add(total);

  // Cells draw only their right edges, so this 1-px line as wide as the table closes its bottom.
  auto* closing = new CControlUI;
  closing->SetFixedWidth(width);
  closing->SetFixedHeight(1);
  closing->SetBkColor(kMasteryLineColor);
  table->Add(closing);
}
