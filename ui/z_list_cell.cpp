/*
 * Paints a list cell's state colours under its children and keeps its hot flag in step with the
 * mouse. Each colour setter repaints the cell. DoPaint layers the normal, hot and selected colours
 * in that order and then paints the children over them.
 */
#include "ui/z_list_cell.h"

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

ZListCell::ZListCell() { SetMouseEnabled(true); }

std::string ZListCell::GetClass() const { return "ZListCell"; }

void* ZListCell::GetInterface(const std::string& name) {
  if (name == "ZListCell") return this;
  return CContainerUI::GetInterface(name);
}

void ZListCell::SetSelected(bool selected) {
  // An unchanged selection returns early, so no repaint is queued.
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  Invalidate();
}

void ZListCell::SetNormalColor(DWORD color) {
  m_dwNormalColor = color;
  Invalidate();
}

void ZListCell::SetHotColor(DWORD color) {
  m_dwHotColor = color;
  Invalidate();
}

void ZListCell::SetSelectedColor(DWORD color) {
  m_dwSelectedColor = color;
  Invalidate();
}

void ZListCell::DoEvent(TEventUI& event) {
  // With the mouse disabled, mouse events go to the parent when there is one, so the cell does not
  // absorb clicks meant for it.
  if (IsMouseEvent(event.Type) && !IsMouseEnabled()) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CContainerUI::DoEvent(event);
    return;
  }
  if (event.Type == UIEVENT_KEYDOWN && event.chKey == VK_RETURN && IsEnabled()) {
    Activate();
    Invalidate();
    return;
  }
  if (event.Type == UIEVENT_CONTEXTMENU) {
    if (IsContextMenuUsed() && m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_MENU, event.wParam, event.lParam);
    return;
  }
  // Hot is set only while the cell is enabled and tracking, but it is cleared on leave whenever it
  // is set, so turning tracking off cannot leave a cell stuck hot.
  if (event.Type == UIEVENT_MOUSEENTER && IsEnabled() && m_bHotTracking) {
    m_uState |= kHotState;
    Invalidate();
  } else if (event.Type == UIEVENT_MOUSELEAVE && IsHot()) {
    m_uState &= ~kHotState;
    Invalidate();
  }
  CContainerUI::DoEvent(event);
}

// State colours first, then the container's own painting over them.
void ZListCell::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  RECT overlap;
  // A cell wholly outside the paint rectangle draws nothing, children included.
  if (!IntersectRect(&overlap, rcPaint, m_rcItem)) return;
  CRenderEngine::DrawColor(hDC, m_rcItem, m_dwNormalColor);
  if (IsHot()) CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotColor);
  if (m_bSelected) CRenderEngine::DrawColor(hDC, m_rcItem, m_dwSelectedColor);
  CContainerUI::DoPaint(hDC, rcPaint);
}
