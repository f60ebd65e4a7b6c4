/*
 * Shows an animation and a text line over the parent's page area while a page loads, and swaps the
 * loading text for a time-out text if the timer fires first. Create and the place-child message
 * both size the window with PageAreaIn and then lay out the controls with Place. ShowLoading arms
 * the single time-out timer through StartTimeOut; HideLoading or the timer's own handler kills it.
 * The three control pointers come from the skin by name and may each be null, so every use checks
 * them.
 */
#include "browser/host/gif_child_wnd.h"

#include "platform/win/timer.h"

namespace {

// The two texts sit a line under the animation, across the area (their
// height is the skin's).
constexpr int kTextGap = 12;

}  // namespace

HWND CGifChildWnd::Create(HWND parent) {
  if (!parent) return nullptr;
  m_hParent = parent;
  CWindowWnd* owner = CWindowWnd::FromHandle(parent);
  // When no toolkit window is found for parent, the zero rectangle gives the area {1, 50, -1, -1},
  // so the window is made with no usable size until the place-child message moves it.
  RECT area = PageAreaIn(owner ? owner->GetClientRect() : RECT{0, 0, 0, 0});
  HWND hwnd = CWindowWnd::Create(parent, "", WS_CHILD | WS_CLIPSIBLINGS, WS_EX_TOOLWINDOW, area);
  if (!hwnd) return nullptr;
  SetWindowPos(HWND_TOPMOST, area.left, area.top, area.Width(), area.Height(), SWP_SHOWWINDOW);
  // A control missing from the skin leaves its pointer null.
  m_pAnimation = dynamic_cast<CAnimationUI*>(m_PaintManager.FindControl("mumani"));
  m_pTimeOutLabel = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl("lblWebTimeOutMsg"));
  m_pLoadingLabel = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl("loadMsg"));
  Place();
  if (m_pAnimation) m_pAnimation->StartAnim();
  StartTimeOut();
  return hwnd;
}

void CGifChildWnd::ShowLoading() {
  ShowWindow(true, false);
  if (m_pAnimation) m_pAnimation->StartAnim();
  StartTimeOut();
}

void CGifChildWnd::HideLoading() {
  if (m_pAnimation) m_pAnimation->StopAnim();
  ShowWindow(false, false);
  // Without the kill, the pending time-out would still fire later and make the time-out label
  // visible.
  win::KillTimer(GetHWND(), kTimeOutTimerId);
  if (m_pTimeOutLabel) m_pTimeOutLabel->SetVisible(false);
  if (m_pLoadingLabel) m_pLoadingLabel->SetVisible(false);
}

void CGifChildWnd::StartTimeOut() {
  win::SetTimer(GetHWND(), kTimeOutTimerId, kTimeOutMs);
  if (m_pTimeOutLabel) m_pTimeOutLabel->SetVisible(false);
  if (m_pLoadingLabel) m_pLoadingLabel->SetVisible(true);
}

RECT CGifChildWnd::PageAreaIn(const RECT& parentClient) {
  return RECT{parentClient.left + 1, 50, parentClient.right - 1, parentClient.bottom - 1};
}

POINT CGifChildWnd::AnimationOrigin(int areaWidth, int areaHeight) {
  // For an 800 by 500 area: x = 400 - 24 = 376 and y = (500 - 36) / 2 - 24 = 208.
  return POINT{areaWidth / 2 - kAnimationSize / 2, (areaHeight - 36) / 2 - kAnimationSize / 2};
}

void CGifChildWnd::Place() {
  RECT client = GetClientRect();
  POINT origin = AnimationOrigin(client.Width(), client.Height());
  if (m_pAnimation) m_pAnimation->SetFixedXY(SIZE{origin.x, origin.y});
  // Both labels take the same place across the full width under the animation, and at most one is
  // made visible at a time; with the origin above, textTop = 208 + 48 + 12 = 268.
  int textTop = origin.y + kAnimationSize + kTextGap;
  for (CLabelUI* label : {m_pLoadingLabel, m_pTimeOutLabel}) {
    if (!label) continue;
    label->SetFixedXY(SIZE{0, textTop});
    label->SetFixedWidth(client.Width());
  }
}

LRESULT CGifChildWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  bHandled = false;
  if (uMsg == WM_TIMER && wParam == kTimeOutTimerId) {
    bHandled = true;
    // The animation goes on: the page may still come.
    win::KillTimer(GetHWND(), kTimeOutTimerId);
    if (m_pTimeOutLabel) m_pTimeOutLabel->SetVisible(true);
    if (m_pLoadingLabel) m_pLoadingLabel->SetVisible(false);
    return 0;
  }
  if (uMsg == tasklane::kMsgPlaceChild) {
    bHandled = true;
    // The window goes back under the parent given to Create, moves to that parent's current page
    // area without a repaint, and lays out its controls again; a parent with no toolkit window
    // object leaves everything as it is.
    CWindowWnd* parent = CWindowWnd::FromHandle(m_hParent);
    if (!parent) return 0;
    SetParent(m_hParent);
    RECT area = PageAreaIn(parent->GetClientRect());
    MoveWindow(area.left, area.top, area.Width(), area.Height(), false);
    Place();
    return 0;
  }
  return 0;
}
