/*
 * Dispatches messages for the host's borderless skinned windows. HandleMessage tries the base's
 * own handler table first, then a derived window's HandleCustomMessage, then the paint manager,
 * then the default window procedure, stopping at the first that takes the message. OnCreate builds
 * the control tree from the skin and registers the window as message filter and notifier. Notify
 * turns caption-button clicks into system commands, which OnSysCommand carries out while swapping
 * the maximise and restore buttons. The object deletes itself in OnFinalMessage, so nothing may
 * touch it after its window is gone.
 */
#include "browser/host/window_impl_base.h"

#include "platform/toolkit/dialog_builder.h"
#include "platform/toolkit/ui_event.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

CWindowImplBase::~CWindowImplBase() = default;

LRESULT CWindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  bool bHandled = true;
  // Each handler in the table leaves bHandled true unless it clears it, as OnDestroy does so that
  // WM_DESTROY still reaches the later stages.
  LRESULT lRes = DispatchOwnHandler(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CWindowImplBase::DispatchOwnHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate(uMsg, wParam, lParam, bHandled);
    case WM_DESTROY: return OnDestroy(uMsg, wParam, lParam, bHandled);
    case WM_SIZE: return OnSize(uMsg, wParam, lParam, bHandled);
    case WM_CLOSE: return OnClose(uMsg, wParam, lParam, bHandled);
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled);
    case WM_NCCALCSIZE: return OnNcCalcSize(uMsg, wParam, lParam, bHandled);
    case WM_NCHITTEST: return OnNcHitTest(uMsg, wParam, lParam, bHandled);
    case WM_NCPAINT: return OnNcPaint(uMsg, wParam, lParam, bHandled);
    case WM_NCACTIVATE: return OnNcActivate(uMsg, wParam, lParam, bHandled);
    case WM_SYSCOMMAND: return OnSysCommand(uMsg, wParam, lParam, bHandled);
    case WM_MOUSEWHEEL: return OnMouseWheel(uMsg, wParam, lParam, bHandled);
    case WM_MOUSEHOVER: return OnMouseHover(uMsg, wParam, lParam, bHandled);
    default:
      // Every message outside the table goes on to HandleCustomMessage.
      bHandled = false;
      return 0;
  }
}

void CWindowImplBase::OnFinalMessage(HWND hWnd) {
  // The toolkit base's final handling runs while the object still exists; the delete below must
  // stay last.
  WindowImplBase::OnFinalMessage(hWnd);
  // The paint manager frees the control tree with the object.
  delete this;
}

bool CWindowImplBase::IsClickableCaptionControl(CControlUI*) { return false; }

void CWindowImplBase::OnNotify(TNotifyUI&) {}

LRESULT CWindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT CWindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  // Without WS_CAPTION the system draws no caption, so the skin's caption band and OnNcHitTest
  // take its place.
  SetWindowStyle((GetWindowStyle() & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX);
  // No source of its own: the skin and its pictures come from the source
  // the program installed (its skin archive).
  m_PaintManager.Init(GetHWND());
  m_PaintManager.AddPreMessageFilter(this);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFile(), this, &m_PaintManager);
  if (!root) {
    // A broken skin gives no window, never an empty one.
    m_PaintManager.RemovePreMessageFilter(this);
    return -1;
  }
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);
  OnWindowCreated();
  return 0;
}

LRESULT CWindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  win::PostQuitMessage(0);
  bHandled = false;
  return 0;
}

LRESULT CWindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  // The system uses the low four bits of wParam, so they are masked off before comparing. Closing
  // only posts the quit message and skips the default handling.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    win::PostQuitMessage(0);
    return 0;
  }
  bool wasZoomed = win::IsZoomed(GetHWND());
  LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  // The buttons swap only when the zoom state really changed and both were found. Maximising from
  // normal has wasZoomed false, so the max button hides and the restore button shows.
  if (win::IsZoomed(GetHWND()) != wasZoomed && m_pMaxBtn && m_pRestoreBtn) {
    m_pMaxBtn->SetVisible(wasZoomed);
    m_pRestoreBtn->SetVisible(!wasZoomed);
  }
  return lRes;
}

LRESULT CWindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(&pt);
  // A result other than HTCLIENT from SizingBorderAt takes precedence over the caption test.
  if (LRESULT border = SizingBorderAt(pt, 1); border != HTCLIENT) return border;
  RECT client = GetClientRect();
  RECT caption = m_PaintManager.GetCaptionRect();
  // The caption's left and right are insets from the client edges, while its top and bottom are
  // measured from the client top. With an 800-wide client and right inset 100, x = 750 falls
  // outside the caption.
  if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
      pt.y < caption.bottom) {
    if (!IsClickableCaptionControl(m_PaintManager.FindControl(pt))) return HTCAPTION;
  }
  return HTCLIENT;
}

void CWindowImplBase::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_WINDOWINIT) {
    InitWindow();
    OnNotify(msg);
    return;
  }
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    UINT command = 0;
    // The close button has no mapping here, so its click reaches OnNotify.
    if (msg.pSender == m_pMinBtn) command = SC_MINIMIZE;
    else if (msg.pSender == m_pMaxBtn) command = SC_MAXIMIZE;
    else if (msg.pSender == m_pRestoreBtn) command = SC_RESTORE;
    if (command) {
      // The click is consumed here, so OnNotify never sees it.
      SendMessage(WM_SYSCOMMAND, command, 0);
      return;
    }
  }
  OnNotify(msg);
}

LRESULT CWindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool&) { return 0; }
