/*
 * Stores the two background colours and repaints when either changes. At paint time it picks one
 * of them before falling back to the base option's painting. Double-click notifications are hooked
 * in only on request.
 */
#include "assign/z_state_option.h"

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

void ZStateOptionUI::SetSelectedBkColor(DWORD color) {
  m_dwSelectedBkColor = color;
  Invalidate();
}

void ZStateOptionUI::SetHotBkColor(DWORD color) {
  m_dwHotBkColor = color;
  Invalidate();
}

void ZStateOptionUI::EnableDoubleClickNotify() {
  // The flag stops the delegate from being added twice, which would send each double-click twice.
  if (m_bDoubleClickNotify) return;
  m_bDoubleClickNotify = true;
  OnEvent += MakeDelegate(this, &ZStateOptionUI::OnOptionEvent);
}

bool ZStateOptionUI::OnOptionEvent(void* param) {
  auto* event = static_cast<TEventUI*>(param);
  // Without a paint manager the option is not in a window, so nothing is sent.
  if (event && event->Type == UIEVENT_DBLCLICK && m_pManager) m_pManager->SendNotify(this, kDoubleClickNotify);
  return true;
}

void ZStateOptionUI::PaintBkColor(cairo_t* hDC) {
  // Selected wins over hot: a ticked row stays marked under the mouse.
  if (IsSelected() && m_dwSelectedBkColor) {
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
    return;
  }
  // A zero colour counts as unset, and painting falls through to the base.
  if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor) {
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwHotBkColor);
    return;
  }
  COptionUI::PaintBkColor(hDC);
}
