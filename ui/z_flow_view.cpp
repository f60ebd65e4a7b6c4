#include "ui/z_flow_view.h"

#include <algorithm>
#include <climits>

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/scroll_bar.h"
#include "ui/z_scroll_bar_skin.h"

namespace {

constexpr int kDefaultCellSide = 30;
constexpr int kScrollBarWidth = 15;
// Grid heights stay far from int overflow whatever a data source answers.
constexpr std::int64_t kMaxGridHeight = INT_MAX / 2;

int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

// ---- grid arithmetic ------------------------------------------------------

SIZE NormalizeFlowCellSize(SIZE size) {
  return {size.cx < 1 ? kDefaultCellSide : size.cx, size.cy < 1 ? kDefaultCellSide : size.cy};
}

FlowGrid MeasureFlowGrid(int width, int count, SIZE cell, int horizontalGap, int verticalGap, int mode) {
  cell = NormalizeFlowCellSize(cell);
  horizontalGap = std::max(0, horizontalGap);
  verticalGap = std::max(0, verticalGap);
  count = std::max(0, count);
  FlowGrid grid;
  // In 64 bits: a hostile size plus a hostile gap does not fit in 32.
  int fitting = static_cast<int>(std::max(0, width) / (static_cast<std::int64_t>(cell.cx) + horizontalGap));
  grid.strideGap = horizontalGap;
  // Mode 1 needs two columns to spread anything; with one or none the
  // divisor would be 0 or -1, so the plain gap stays.
  if (mode == kFlowSpread && fitting >= 2) grid.strideGap = (width - cell.cx * fitting + 7) / (fitting - 1);
  grid.columns = std::max(1, fitting);
  std::int64_t rows = (static_cast<std::int64_t>(count) + grid.columns - 1) / grid.columns;
  std::int64_t height = rows * (static_cast<std::int64_t>(verticalGap) + cell.cy);
  grid.rows = static_cast<int>(rows);
  grid.gridHeight = static_cast<int>(std::min(height, kMaxGridHeight));
  return grid;
}

int FlowFirstColumnOffset(int width, const FlowGrid& grid, SIZE cell, int horizontalGap, int mode) {
  if (mode == kFlowSpread) return 0;
  cell = NormalizeFlowCellSize(cell);
  horizontalGap = std::max(0, horizontalGap);
  std::int64_t block = static_cast<std::int64_t>(grid.columns) * (static_cast<std::int64_t>(cell.cx) + horizontalGap);
  return ClampToInt((static_cast<std::int64_t>(width) + horizontalGap - block) / 2);
}

std::vector<FlowCellPlace> PlaceFlowCells(const RECT& content, int scroll, int count, SIZE cell,
                                          const FlowGrid& grid, int horizontalGap, int verticalGap, int mode) {
  std::vector<FlowCellPlace> places;
  cell = NormalizeFlowCellSize(cell);
  verticalGap = std::max(0, verticalGap);
  const int width = content.Width();
  const int height = content.Height();
  const int columns = std::max(1, grid.columns);
  const std::int64_t rowStride = static_cast<std::int64_t>(verticalGap) + cell.cy;
  const std::int64_t columnStride = static_cast<std::int64_t>(grid.strideGap) + cell.cx;
  const std::int64_t firstX = static_cast<std::int64_t>(content.left) +
                              FlowFirstColumnOffset(width, grid, cell, horizontalGap, mode);
  // Rows wholly above the band (y + cell height <= scroll) are skipped
  // without a look at their cells.
  std::int64_t firstRow = scroll - cell.cy < 0 ? 0 : (scroll - cell.cy) / rowStride + 1;
  for (std::int64_t i = firstRow * columns; i < count; ++i) {
    std::int64_t y = rowStride * (i / columns);
    if (y + cell.cy <= scroll) continue;
    if (y >= static_cast<std::int64_t>(scroll) + height) break;  // wholly below: so is every later one
    std::int64_t x = firstX + columnStride * (i % columns);
    std::int64_t top = content.top - scroll + y;
    places.push_back({static_cast<int>(i), RECT{ClampToInt(x), ClampToInt(top), ClampToInt(x + cell.cx),
                                                ClampToInt(top + cell.cy)}});
  }
  return places;
}

// ---- the view -------------------------------------------------------------

ZFlowView::ZFlowView() {
  EnableScrollBar(true, false);
  ComputeContentRect();
}

std::string ZFlowView::GetClass() const { return "ZFlowView"; }

void* ZFlowView::GetInterface(const std::string& name) {
  if (name == "IContainer") return static_cast<IContainerUI*>(this);
  if (name == "ZFlowView") return this;
  return CContainerUI::GetInterface(name);
}

void ZFlowView::DoInit() { SkinScrollBar(); }

void ZFlowView::SkinScrollBar() {
  CScrollBarUI* bar = GetVerticalScrollBar();
  if (!bar) return;
  bar->SetFixedWidth(kScrollBarWidth);
  SkinVScrollBar(bar, CPaintManagerUI::GetResourcePath() + "App/ScrollBar/");
}

void ZFlowView::ComputeContentRect() { m_rcContent = PlaceScrollBars(InsetArea()); }

// Removed cells live until the current message is handled: the click that
// made the owner reload may have come from one of them.
void ZFlowView::DropCells() {
  std::vector<CControlUI*> cells;
  cells.swap(m_items);
  for (CControlUI* cell : cells) {
    if (m_pManager)
      m_pManager->AddDelayedCleanup(cell);
    else
      delete cell;
  }
}

void ZFlowView::ReloadData() {
  DropCells();
  Invalidate();
  if (!m_pDataSource) return;

  const int count = std::max(0, m_pDataSource->NumberOfCells());
  const SIZE cell = NormalizeFlowCellSize(m_pDataSource->CellSize());
  auto measure = [&] {
    return MeasureFlowGrid(m_rcContent.Width(), count, cell, m_nHorizontalGap, m_nVerticalGap, m_nLayoutMode);
  };
  FlowGrid grid = measure();

  CScrollBarUI* bar = GetVerticalScrollBar();
  if (bar) {
    const bool wasShown = bar->IsVisible();
    const bool show = m_rcContent.Height() < grid.gridHeight;
    bar->SetVisible(show);
    if (show != wasShown) {
      // The bar took (or gave back) its width: count the columns in the
      // width that is left now, as the next pass would, so that the
      // columns do not change between this pass and the next.
      ComputeContentRect();
      grid = measure();
    }
    if (show) {
      std::int64_t range = static_cast<std::int64_t>(grid.gridHeight) - m_rcContent.Height() + std::max(0, m_nVerticalGap);
      SetScrollRange({0, ClampToInt(std::min(range, kMaxGridHeight))});
    } else {
      StoreScrollPos({m_szScrollPos.cx, 0});
      SetScrollRange({0, 0});
    }
  }
  ComputeContentRect();
  const int scroll = bar ? m_szScrollPos.cy : 0;

  for (const FlowCellPlace& place :
       PlaceFlowCells(m_rcContent, scroll, count, cell, grid, m_nHorizontalGap, m_nVerticalGap, m_nLayoutMode)) {
    CControlUI* control = m_pDataSource->CellAt(place.index);
    if (!control) continue;
    control->SetFloat(true);
    CContainerUI::Add(control);
    if (!m_pManager) control->SetInternVisible(false);
    control->SetPos(place.rect, false);
  }
  // The cells are where they belong: the window's layout pass must not
  // come back and lay them out again.
  m_bUpdateNeeded = false;
}

CControlUI* ZFlowView::HitTestCell(int x, int y) const {
  POINT pt{x, y};
  for (CControlUI* cell : m_items)
    if (PtInRect(cell->GetPos(), pt)) return cell;
  return nullptr;
}

void ZFlowView::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  ComputeContentRect();
  ReloadData();
}

void ZFlowView::SetScrollPos(SIZE pos) {
  if (!StoreVisibleScrollPos(pos)) return;
  ReloadData();
  Invalidate();
}

void ZFlowView::DoEvent(TEventUI& event) {
  if (IsMouseEvent(event.Type) && !IsMouseEnabled()) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CContainerUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed() && m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_MENU, event.wParam, event.lParam);
      return;
    default:
      CContainerUI::DoEvent(event);
  }
}
