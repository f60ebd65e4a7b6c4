/*
 * Makes the container as a shown child window and, on kMsgPlaceChild, moves it to the placement
 * computed from the parent's current client rectangle. Create must run first so that m_hParent
 * names the parent.
 */
#include "browser/host/child_pelio_browser.h"

HWND CChildPelioBrowser::Create(const RECT& rc, HWND parent) {
  if (!parent) return nullptr;
  m_hParent = parent;
  HWND hwnd = CWindowWnd::Create(parent, "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_TOOLWINDOW, rc);
  if (!hwnd) return nullptr;
  ShowWindow(true, false);
  return hwnd;
}

RECT CChildPelioBrowser::PlacementIn(const RECT& parentClient) {
  // For example, a parent client of 0,0,800,600 gives left 5, top 50, right 795 and bottom 580.
  return RECT{parentClient.left + 5, 50, parentClient.left + 5 + parentClient.Width() - 10,
              50 + parentClient.Height() - 70};
}

LRESULT CChildPelioBrowser::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
  if (uMsg != tasklane::kMsgPlaceChild) {
    bHandled = false;
    return 0;
  }
  bHandled = true;
  // Without a window object for the parent, the message still counts as handled but nothing moves.
  CWindowWnd* parent = CWindowWnd::FromHandle(m_hParent);
  if (!parent) return 0;
  RECT rc = PlacementIn(parent->GetClientRect());
  SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return 0;
}
