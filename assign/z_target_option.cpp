/*
 * Follows the same pattern as ZStateOptionUI but with only a selected background. The setter
 * repaints, painting prefers that colour while selected, and the double-click notification is
 * hooked in once.
 */
#include "assign/z_target_option.h"

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

void ZTargetOptionUI::SetSelectedBkColor(DWORD color) {
  m_dwSelectedBkColor = color;
  Invalidate();
}

void ZTargetOptionUI::EnableDoubleClickNotify() {
  // The guard stops the delegate from being added twice.
  if (m_bDoubleClickNotify) return;
  m_bDoubleClickNotify = true;
  OnEvent += MakeDelegate(this, &ZTargetOptionUI::OnOptionEvent);
}

bool ZTargetOptionUI::OnOptionEvent(void* param) {
  auto* event = static_cast<TEventUI*>(param);
  if (event && event->Type == UIEVENT_DBLCLICK && m_pManager) m_pManager->SendNotify(this, kDoubleClickNotify);
  return true;
}

void ZTargetOptionUI::PaintBkColor(cairo_t* hDC) {
  if (IsSelected() && m_dwSelectedBkColor) {
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
    return;
  }
  // When unselected, or when the colour is zero, the option's own painting is used.
  COptionUI::PaintBkColor(hDC);
}
