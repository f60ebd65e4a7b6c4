/*
 * Keeps a list's scrolling area filled with only the header and row controls that meet the visible
 * band. ReloadData sums every height to size the scroll bar, then walks sections and rows from the
 * top: it skips bands above the scroll position, stops a section's rows at the bottom edge, and
 * positions each control itself. SetPos, SetScrollPos and the line steps all end in ReloadData.
 * DoEvent turns presses, Return, arrows and the wheel into notifications, activation and
 * scrolling.
 */
#include "ui/z_list_body.h"

#include <algorithm>
#include <climits>

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/scroll_bar.h"
#include "ui/z_list_cell.h"

namespace {

// Content heights stay far from int overflow whatever a data source says.
constexpr std::int64_t kMaxContentHeight = INT_MAX / 2;

// Negative heights count as 0: an answer of -5 adds nothing, so one bad answer cannot pull later
// bands upward.
int Height(int answer) { return std::max(0, answer); }

}  // namespace

// Example: a band at 100 with height 50, scroll 150 and visible 200 ends exactly at the viewport
// top, so 150 > 150 fails and it is not shown.
bool BandMeetsViewport(std::int64_t top, std::int64_t height, std::int64_t scroll, std::int64_t visible) {
  return top + height > scroll && top < scroll + visible;
}

int ListContentHeight(ZListViewDataSource& source) {
  std::int64_t total = 0;
  const int sections = source.NumberOfSections();
  // New sections stop once the cap is reached; the min below still caps a total that one section's
  // rows pushed over it.
  for (int s = 0; s < sections && total < kMaxContentHeight; ++s) {
    total += Height(source.HeightForSectionHeader(s));
    const int rows = source.NumberOfRowsInSection(s);
    for (int r = 0; r < rows; ++r) total += Height(source.HeightForRow(s, r));
  }
  return static_cast<int>(std::min(total, kMaxContentHeight));
}

std::string ZListBody::GetClass() const { return "ZListBody"; }

void* ZListBody::GetInterface(const std::string& name) {
  if (name == "IContainer") return static_cast<IContainerUI*>(this);
  if (name == "ZListBody") return this;
  return CContainerUI::GetInterface(name);
}

bool ZListBody::AddAt(CControlUI*, int) { return false; }

void ZListBody::ComputeContentRect() { m_rcContent = PlaceScrollBars(InsetArea()); }

void ZListBody::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  ComputeContentRect();
  ReloadData();
}

// Removed controls live until the current message is handled: the press
// that made the owner reload came through one of them.
void ZListBody::DropChildren() {
  std::vector<CControlUI*> children;
  // Swapping first leaves m_items empty before any control is released, so the container never
  // lists a control already handed to clean-up.
  children.swap(m_items);
  for (CControlUI* child : children) {
    if (m_pManager)
      m_pManager->AddDelayedCleanup(child);
    else
      delete child;
  }
}

void ZListBody::Show(ZListCell* cell, int section, int row, std::int64_t y, int height, int scroll) {
  cell->SetFixedHeight(height);
  cell->SetSection(section);
  cell->SetRow(row);
  // Goes to the base AddAt because this class's own AddAt refuses every control.
  CContainerUI::AddAt(cell, GetCount());
  if (!m_pManager) cell->SetInternVisible(false);
  // A shown band meets the viewport, so its top is near it; only a huge
  // height could push the bottom past int.
  std::int64_t top = m_rcContent.top + y - scroll;
  std::int64_t bottom = std::min<std::int64_t>(top + height, INT_MAX);
  cell->SetPos({m_rcContent.left, static_cast<int>(top), m_rcContent.right, static_cast<int>(bottom)}, false);
}

void ZListBody::ReloadData() {
  DropChildren();
  Invalidate();
  if (!m_pDataSource) return;
  ZListViewDataSource& source = *m_pDataSource;

  const int contentHeight = ListContentHeight(source);
  CScrollBarUI* bar = GetVerticalScrollBar();
  int visible = m_rcContent.Height();
  if (bar) {
    if (visible < contentHeight) {
      bar->SetVisible(true);
      // The range is the part of the content that does not fit: 1000 of content in 400 visible
      // lets the scroll reach 600.
      SetScrollRange({m_szScrollRange.cx, contentHeight - visible});
    } else {
      bar->SetVisible(false);
      StoreScrollPos({m_szScrollPos.cx, 0});
      SetScrollRange({m_szScrollRange.cx, 0});
    }
  }
  ComputeContentRect();  // the bar may have come or gone
  visible = m_rcContent.Height();
  const int scroll = bar ? m_szScrollPos.cy : 0;

  // Offsets count from the top of the content, before scrolling.
  std::int64_t y = 0;
  const int sections = source.NumberOfSections();
  for (int s = 0; s < sections; ++s) {
    const int headerHeight = Height(source.HeightForSectionHeader(s));
    // A null header is skipped and its height is not added to y, so it takes no space; a header
    // that was built but is out of view is deleted at once.
    if (ZListCell* header = source.ViewForSectionHeader(s)) {
      if (BandMeetsViewport(y, headerHeight, scroll, visible))
        Show(header, s, -1, y, headerHeight, scroll);
      else
        delete header;  // never shown, never part of the tree
      y += headerHeight;
    }
    const int rows = source.NumberOfRowsInSection(s);
    for (int r = 0; r < rows; ++r) {
      const int rowHeight = Height(source.HeightForRow(s, r));
      if (y + rowHeight <= scroll) {  // wholly above: its cell is not asked for
        y += rowHeight;
        continue;
      }
      // The break leaves only this section's rows; later sections are still walked, so their
      // headers are asked for and, when out of view, deleted.
      if (y >= static_cast<std::int64_t>(scroll) + visible) {  // at or below the bottom edge
        y += rowHeight;
        break;
      }
      // A null cell likewise adds no height, so the rows after it move up.
      if (ZListCell* cell = source.CellForRow(s, r)) {
        Show(cell, s, r, y, rowHeight, scroll);
        y += rowHeight;
      }
    }
  }
  // Everything is placed: the window's layout pass must not lay the
  // children out again.
  m_bUpdateNeeded = false;
}

void ZListBody::SetScrollPos(SIZE pos) {
  // When the base reports no stored change, nothing is reloaded or repainted.
  if (!StoreVisibleScrollPos(pos)) return;
  ReloadData();
  Invalidate();
}

void ZListBody::LineUp() { SetScrollPos({m_szScrollPos.cx, m_szScrollPos.cy - m_nLineStep}); }

void ZListBody::LineDown() { SetScrollPos({m_szScrollPos.cx, m_szScrollPos.cy + m_nLineStep}); }

ZListCell* ZListBody::ChildAt(POINT pt) const {
  for (CControlUI* child : m_items)
    if (PtInRect(child->GetPos(), pt)) return dynamic_cast<ZListCell*>(child);
  return nullptr;
}

void ZListBody::DoEvent(TEventUI& event) {
  if (IsMouseEvent(event.Type) && !IsMouseEnabled()) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CContainerUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_DBLCLICK:
      if (IsEnabled()) {
        Activate();
        Invalidate();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (event.chKey == VK_RETURN && IsEnabled()) {
        Activate();
        Invalidate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN: {
      if (!IsEnabled()) return;
      ZListCell* hit = ChildAt(event.ptMouse);
      if (!hit) return;
      // The first selected cell found loses its mark if it is enabled, and the loop stops at it
      // either way. The notification carries the previous section and row: a first press on
      // section 0 row 2 sends -1 and -1, then records 0 and 2.
      for (CControlUI* child : m_items) {
        auto* cell = dynamic_cast<ZListCell*>(child);
        if (!cell || !cell->IsSelected()) continue;
        if (cell->IsEnabled()) cell->SetSelected(false);
        break;
      }
      if (m_pManager)
        m_pManager->SendNotify(hit, kSelectItemNotification, static_cast<WPARAM>(m_nSelectedSection),
                               static_cast<LPARAM>(m_nSelectedRow));
      // The handler may have reloaded the list: the hit cell then waits in
      // the delayed clean-up and still answers.
      m_nSelectedSection = hit->GetSection();
      m_nSelectedRow = hit->GetRow();
      return;
    }
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      return;
    default:
      break;
  }
  CScrollBarUI* bar = GetVerticalScrollBar();
  if (bar && bar->IsVisible() && bar->IsEnabled()) {
    // Arrows reach the owner only while the bar can scroll and the last pressed cell is currently
    // shown; otherwise the key is consumed with no notification.
    if (event.Type == UIEVENT_KEYDOWN && (event.chKey == VK_UP || event.chKey == VK_DOWN)) {
      for (CControlUI* child : m_items) {
        auto* cell = dynamic_cast<ZListCell*>(child);
        if (!cell || cell->GetSection() != m_nSelectedSection || cell->GetRow() != m_nSelectedRow) continue;
        if (m_pManager) m_pManager->SendNotify(cell, kUpDownNotification, event.chKey, 0);
        break;
      }
      return;
    }
    if (event.Type == UIEVENT_SCROLLWHEEL) {
      switch (LOWORD(event.wParam)) {
        case SB_LINEUP: LineUp(); return;
        case SB_LINEDOWN: LineDown(); return;
        default: break;
      }
    }
  }
  CContainerUI::DoEvent(event);
}
