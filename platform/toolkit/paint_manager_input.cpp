// CPaintManagerUI, second half: a window's messages turned into control
// events — filters first, then painting, mouse (hover, press, capture,
// wheel, context menu), keys and timers.
#include <algorithm>

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/thread_check.h"
#include "platform/toolkit/window.h"
#include "platform/toolkit/window_host.h"
#include "platform/win/clock.h"
#include "platform/win/timer.h"

namespace {

// Matches by pointer identity with a linear search; RunFilters uses it to see whether a filter is
// still registered.
template <typename T>
bool IsListed(const std::vector<T*>& list, T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// Only the first entry with a matching platform id is served. The control gets back the local id
// it passed to SetTimer, in wParam, not the platform id. An id with no entry does nothing.
void CPaintManagerUI::OnTimer(UINT_PTR platformId) {
  for (const TimerInfo& timer : m_aTimers) {
    if (timer.platformId != platformId) continue;
    CControlUI* sender = timer.sender;
    TEventUI event = MakeEvent(UIEVENT_TIMER, sender, m_ptLastMousePos, timer.localId, 0);
    sender->Event(event);
    return;
  }
}

// ---- messages --------------------------------------------------------------

TEventUI CPaintManagerUI::MakeEvent(int type, CControlUI* sender, POINT pt, WPARAM wParam, LPARAM lParam) const {
  TEventUI event;
  event.Type = type;
  event.pSender = sender;
  event.dwTimestamp = win::GetTickCount();
  event.ptMouse = pt;
  event.wParam = wParam;
  event.lParam = lParam;
  // Without a host, wKeyState is not set here and keeps whatever TEventUI starts with.
  if (IWindowHost* host = GetHost()) event.wKeyState = host->GetModifierState();
  return event;
}

bool CPaintManagerUI::RunFilters(std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                 LRESULT& lRes) {
  // A filter's handler may add or remove filters, which would invalidate iterators into the live
  // vector. The loop walks a copy, and the check below skips filters removed during this pass.
  // Filters added during the pass first run on the next message. The first filter that sets
  // handled ends the search.
  std::vector<IMessageFilterUI*> snapshot = filters;
  for (IMessageFilterUI* filter : snapshot) {
    if (!IsListed(filters, filter)) continue;
    bool handled = false;
    LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = result;
      return true;
    }
  }
  return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  toolkit::CheckUiThread(this, "CPaintManagerUI::MessageHandler");
  if (!m_hWndPaint) return false;
  // A serial of 0 never matches, so the short-cut below is off when there is no dispatch to
  // compare against. Otherwise the same msg, wParam and lParam declined earlier in this dispatch
  // are declined again at once, so hover, move and click events are not sent twice.
  std::uint64_t dispatch = toolkit::CurrentDispatchSerial();
  if (dispatch != 0 && m_declined.dispatch == dispatch && m_declined.msg == uMsg && m_declined.wParam == wParam &&
      m_declined.lParam == lParam)
    return false;
  if (RunFilters(m_aPreMessageFilters, uMsg, wParam, lParam, lRes)) return true;
  if (RunFilters(m_aMessageFilters, uMsg, wParam, lParam, lRes)) return true;
  if (HandleInput(uMsg, wParam, lParam, lRes)) return true;
  // Only a message that every stage declined is remembered.
  m_declined = {dispatch, uMsg, wParam, lParam};
  return false;
}

bool CPaintManagerUI::HandleInput(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // Client coordinates for mouse messages. For WM_CONTEXTMENU and WM_MOUSEWHEEL lParam holds
  // screen coordinates, which are converted below. Other messages ignore pt.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (uMsg) {
    // Answered as erased, because Paint draws the whole tree.
    case WM_ERASEBKGND:
      lRes = 1;
      return true;
    case WM_PAINT:
      Paint();
      lRes = 0;
      return true;
    // Returns false so the window's own WM_SIZE handling still runs. Marking the root and the
    // manager makes the next paint lay out again.
    case WM_SIZE:
      if (m_pFocus) {
        TEventUI event = MakeEvent(UIEVENT_WINDOWSIZE, m_pFocus, m_ptLastMousePos, wParam, lParam);
        m_pFocus->Event(event);
      }
      if (m_pRoot) m_pRoot->NeedUpdate();
      NeedUpdate();
      Invalidate();
      return false;
    // The hovered and pressed controls are released and the focus is cleared before the window
    // goes. Returning false lets the close go on.
    case WM_CLOSE:
      ResetMouseState();
      SetFocus(nullptr);
      return false;
    case WM_TIMER: {
      // The hover timer is one-shot: it is killed before handling, and only a later mouse move
      // arms it again.
      if (wParam == kHoverTimerId) {
        win::KillTimer(m_hWndPaint, kHoverTimerId);
        OnMouseHover();
        return true;
      }
      // Only ids in m_aTimers are claimed; any other timer returns false and goes on to the
      // window.
      bool ours = std::any_of(m_aTimers.begin(), m_aTimers.end(),
                              [&](const TimerInfo& timer) { return timer.platformId == wParam; });
      if (ours) OnTimer(wParam);
      return ours;
    }
    // Mouse messages return false so the window's base handling still sees them.
    case WM_MOUSEMOVE:
      OnMouseMove(pt, wParam, lParam);
      return false;
    case WM_MOUSEHOVER:
      OnMouseHover();
      return false;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      OnButtonDown(uMsg, pt, wParam, lParam);
      return false;
    case WM_LBUTTONUP:
      OnButtonUp(pt, wParam, lParam);
      return false;
    case WM_CONTEXTMENU: {
      CWindowWnd* window = CWindowWnd::FromHandle(m_hWndPaint);
      if (window) window->ScreenToClient(&pt);
      OnContextMenu(pt, wParam, lParam);
      return false;
    }
    case WM_MOUSEWHEEL: {
      CWindowWnd* window = CWindowWnd::FromHandle(m_hWndPaint);
      if (window) window->ScreenToClient(&pt);
      OnMouseWheel(pt, wParam, lParam);
      return false;
    }
    case WM_SETCURSOR:
      // Outside the client area the default handling picks the cursor, for example the resize
      // arrows on the border. Returning 1 stops the default from overriding the cursor set here.
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) != static_cast<std::uint16_t>(HTCLIENT)) return false;
      OnSetCursor();
      lRes = 1;
      return true;
    case WM_KEYDOWN:
      // Tab is always consumed. Shift reverses the direction, and without a host the move is
      // forward.
      if (wParam == VK_TAB) {
        IWindowHost* host = GetHost();
        SetNextTabControl(!host || !(host->GetModifierState() & MK_SHIFT));
        return true;
      }
      OnKey(UIEVENT_KEYDOWN, wParam, lParam);
      return false;
    case WM_KEYUP:
      OnKey(UIEVENT_KEYUP, wParam, lParam);
      return false;
    case WM_CHAR:
      OnKey(UIEVENT_CHAR, wParam, lParam);
      return false;
    default:
      return false;
  }
}

void CPaintManagerUI::OnMouseMove(POINT pt, WPARAM wParam, LPARAM lParam) {
  m_ptLastMousePos = pt;
  CControlUI* newHover = FindControl(pt);
  // A hit on a control of another manager is ignored entirely: hover stays, and no move event is
  // sent.
  if (newHover && newHover->GetManager() != this) return;
  // While a button is held the hovered control stays the pressed one.
  if (!m_bMouseCapture) {
    // Going from A to B, A gets leave, then B gets enter, then B gets move. Moving onto empty
    // space sends only A's leave. The tooltip is hidden whenever the hovered control is dropped.
    if (newHover != m_pEventHover && m_pEventHover) {
      CControlUI* old = m_pEventHover;
      m_pEventHover = nullptr;
      if (!m_sToolTip.empty()) {
        m_sToolTip.clear();
        if (IWindowHost* host = GetHost()) host->ShowToolTip("", {});
      }
      TEventUI event = MakeEvent(UIEVENT_MOUSELEAVE, old, pt, wParam, lParam);
      old->Event(event);
    }
    if (newHover != m_pEventHover && newHover) {
      m_pEventHover = newHover;
      TEventUI event = MakeEvent(UIEVENT_MOUSEENTER, newHover, pt, wParam, lParam);
      newHover->Event(event);
    }
  }
  // While a control is pressed, moves go to it even outside its rectangle, so drags keep working.
  CControlUI* target = m_pEventClick ? m_pEventClick : m_pEventHover;
  if (target) {
    TEventUI event = MakeEvent(UIEVENT_MOUSEMOVE, target, pt, wParam, lParam);
    target->Event(event);
  }
  // Once a tooltip is showing, the timer is not armed again until the tip is cleared.
  ArmHoverTimer();
}

void CPaintManagerUI::ArmHoverTimer() {
  if (m_hWndPaint && m_pEventHover && m_sToolTip.empty()) win::SetTimer(m_hWndPaint, kHoverTimerId, kHoverDelayMs);
}

void CPaintManagerUI::OnMouseHover() {
  // Hit-tests afresh instead of trusting m_pEventHover, since the tree may have changed since the
  // last move.
  CControlUI* control = FindControl(m_ptLastMousePos);
  if (!control || control->GetManager() != this) return;
  TEventUI event = MakeEvent(UIEVENT_MOUSEHOVER, control, m_ptLastMousePos, 0, 0);
  control->Event(event);
  if (m_pEventHover != control) return;  // the event moved things around
  std::string tip = control->GetToolTip();
  // An empty tip or the tip already showing is not shown again.
  if (tip.empty() || tip == m_sToolTip) return;
  m_sToolTip = tip;
  if (IWindowHost* host = GetHost()) host->ShowToolTip(tip, control->GetPos());
}

void CPaintManagerUI::OnMouseLeave() {
  // The tooltip and hover timer end even during a capture. Only the leave event waits.
  if (m_hWndPaint) win::KillTimer(m_hWndPaint, kHoverTimerId);
  if (!m_sToolTip.empty()) {
    m_sToolTip.clear();
    if (IWindowHost* host = GetHost()) host->ShowToolTip("", {});
  }
  if (m_bMouseCapture) return;  // the press goes on outside the window
  if (CControlUI* old = m_pEventHover) {
    m_pEventHover = nullptr;
    TEventUI event = MakeEvent(UIEVENT_MOUSELEAVE, old, m_ptLastMousePos, 0, 0);
    old->Event(event);
  }
  // A negative x marks the mouse as outside; OnSetCursor then skips the hit test.
  m_ptLastMousePos = {-1, -1};
}

void CPaintManagerUI::OnButtonDown(UINT uMsg, POINT pt, WPARAM wParam, LPARAM lParam) {
  // The host window takes focus first so that key messages reach this manager.
  if (IWindowHost* host = GetHost()) host->SetFocus();
  m_ptLastMousePos = pt;
  CControlUI* control = FindControl(pt);
  if (!control || control->GetManager() != this) return;
  int type = uMsg == WM_LBUTTONDBLCLK ? UIEVENT_DBLCLICK : uMsg == WM_RBUTTONDOWN ? UIEVENT_RBUTTONDOWN
                                                                                  : UIEVENT_BUTTONDOWN;
  // Set before SetFocus so that a ReapObjects caused by focus events can clear it. The check below
  // detects that case and sends no press.
  m_pEventClick = control;
  control->SetFocus();
  SetCapture();
  if (m_pEventClick != control) return;  // focus handling reaped it
  TEventUI event = MakeEvent(type, control, pt, wParam, lParam);
  control->Event(event);
}

void CPaintManagerUI::OnButtonUp(POINT pt, WPARAM wParam, LPARAM lParam) {
  m_ptLastMousePos = pt;
  // Only the left button's release comes here. A right press is ended by WM_CONTEXTMENU instead.
  ReleaseCapture();
  CControlUI* control = m_pEventClick;
  if (!control) return;
  // Cleared first: the click may run a modal loop before the event returns.
  m_pEventClick = nullptr;
  TEventUI event = MakeEvent(UIEVENT_BUTTONUP, control, pt, wParam, lParam);
  control->Event(event);
}

void CPaintManagerUI::OnContextMenu(POINT pt, WPARAM, LPARAM lParam) {
  ReleaseCapture();
  // Goes to the control pressed earlier, not to the one under pt. With no press recorded in this
  // window, nothing is sent. wParam carries the control pointer itself.
  CControlUI* control = m_pEventClick;
  if (!control) return;
  m_pEventClick = nullptr;
  TEventUI event = MakeEvent(UIEVENT_CONTEXTMENU, control, pt, reinterpret_cast<WPARAM>(control), lParam);
  control->Event(event);
}

void CPaintManagerUI::OnMouseWheel(POINT pt, WPARAM wParam, LPARAM lParam) {
  m_ptLastMousePos = pt;
  CControlUI* control = FindControl(pt);
  if (!control || control->GetManager() != this) return;
  // Only the sign counts: a delta of -240 gives one SB_LINEDOWN event, and any delta of 0 or above
  // gives SB_LINEUP. The request goes in the low word of wParam.
  WPARAM request = GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP;
  TEventUI event = MakeEvent(UIEVENT_SCROLLWHEEL, control, pt, MAKELPARAM(static_cast<int>(request), 0), lParam);
  control->Event(event);
}

void CPaintManagerUI::OnKey(int eventType, WPARAM wParam, LPARAM lParam) {
  if (!m_pFocus) return;
  // m_pEventKey names the control while its key event is running and is null otherwise.
  m_pEventKey = m_pFocus;
  TEventUI event = MakeEvent(eventType, m_pFocus, m_ptLastMousePos, wParam, lParam);
  // For key down and key up this is the virtual key; for WM_CHAR it is the character code.
  event.chKey = static_cast<UINT>(wParam);
  m_pFocus->Event(event);
  m_pEventKey = nullptr;
}

void CPaintManagerUI::OnSetCursor() {
  CControlUI* control = m_ptLastMousePos.x < 0 ? nullptr : FindControl(m_ptLastMousePos);
  // Controls without UIFLAG_SETCURSOR get the arrow. Flagged controls must set the cursor
  // themselves when they handle the event.
  if (!control || !(control->GetControlFlags() & UIFLAG_SETCURSOR)) {
    SetCursor(IDC_ARROW);
    return;
  }
  TEventUI event = MakeEvent(UIEVENT_SETCURSOR, control, m_ptLastMousePos, 0, 0);
  control->Event(event);
}

void CPaintManagerUI::ResetMouseState() {
  // Each pointer is cleared before its event, so a re-entrant call cannot send the same leave or
  // release twice.
  if (CControlUI* hover = m_pEventHover) {
    m_pEventHover = nullptr;
    TEventUI event = MakeEvent(UIEVENT_MOUSELEAVE, hover, m_ptLastMousePos, 0, 0);
    hover->Event(event);
  }
  if (CControlUI* click = m_pEventClick) {
    m_pEventClick = nullptr;
    // Released nowhere, so the closing window sees no click.
    TEventUI event = MakeEvent(UIEVENT_BUTTONUP, click, POINT{-1, -1}, 0, 0);
    click->Event(event);
  }
  ReleaseCapture();
}
