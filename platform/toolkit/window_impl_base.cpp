/*
 * Base for skinned windows built on CWindowWnd and a paint manager. HandleMessage offers each
 * message in turn to the Tab-key hook, a per-message virtual handler, HandleCustomMessage, the
 * paint manager and finally CWindowWnd's defaults, stopping at the first stage that leaves it
 * handled. OnCreate loads the skin into the manager and registers the window as its pre-message
 * filter and notifier; OnFinalMessage removes both and the timers. Hit testing for the frameless
 * window turns the manager's size box and caption rectangle into sizing-border and caption
 * results, and clicks on standard title buttons close, minimise, maximise or restore.
 */
#include "platform/toolkit/window_impl_base.h"

#include <array>
#include <cstdio>
#include <memory>

#include "platform/toolkit/dialog_builder.h"
#include "platform/toolkit/text_util.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Controls that take a press themselves, even in the caption band.
constexpr std::array<const char*, 7> kInteractiveClasses = {"ButtonUI", "OptionUI",   "TextUI",    "EditUI",
                                                            "ComboUI",  "ComboBoxUI", "RichEditUI"};

// Compared by class name without regard to case; a control of any other class in the caption band
// drags the window.
bool IsInteractive(const CControlUI* control) {
  std::string cls = control->GetClass();
  for (const char* name : kInteractiveClasses)
    if (toolkit::EqualsNoCase(cls, name)) return true;
  return false;
}

}  // namespace

WindowImplBase::WindowImplBase() {
  // Click notifications are routed to OnClick.
  AddNotifyHandler(UI_NOTIFY_CLICK, [this](TNotifyUI& msg) { OnClick(msg); });
}

WindowImplBase::~WindowImplBase() {
  // Destroyed while the manager still lives, so WM_DESTROY and the final
  // message find the tree in place.
  if (GetHWND()) win::DestroyWindow(GetHWND());
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // A stage clears bHandled to decline; it is set to true again before the next stage so one
  // decline is not carried into the next.
  bool bHandled = true;
  if (m_bTabKeyProcess && uMsg == WM_KEYDOWN && wParam == VK_TAB) {
    lRes = OnTabKeyProcess(uMsg, wParam, lParam, bHandled);
    if (bHandled) return lRes;
    bHandled = true;
  }
  lRes = DispatchToHandler(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  bHandled = true;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  // Only when no earlier stage claimed the message does the paint manager see it, and CWindowWnd's
  // defaults run last.
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// Each listed message goes to its handler with bHandled true; most base handlers clear it, but
// OnNcCalcSize, OnNcPaint, OnNcHitTest, OnSysCommand and OnCreate leave it set, so those messages
// stop here unless a derived handler declines.
LRESULT WindowImplBase::DispatchToHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate(uMsg, wParam, lParam, bHandled);
    case WM_CLOSE: return OnClose(uMsg, wParam, lParam, bHandled);
    case WM_DESTROY: return OnDestroy(uMsg, wParam, lParam, bHandled);
    case WM_NCACTIVATE: return OnNcActivate(uMsg, wParam, lParam, bHandled);
    case WM_NCCALCSIZE: return OnNcCalcSize(uMsg, wParam, lParam, bHandled);
    case WM_NCPAINT: return OnNcPaint(uMsg, wParam, lParam, bHandled);
    case WM_NCHITTEST: return OnNcHitTest(uMsg, wParam, lParam, bHandled);
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled);
    case WM_MOUSEWHEEL: return OnMouseWheel(uMsg, wParam, lParam, bHandled);
    case WM_MOUSEHOVER: return OnMouseHover(uMsg, wParam, lParam, bHandled);
    case WM_SIZE: return OnSize(uMsg, wParam, lParam, bHandled);
    case WM_CHAR: return OnChar(uMsg, wParam, lParam, bHandled);
    case WM_SYSCOMMAND: return OnSysCommand(uMsg, wParam, lParam, bHandled);
    case WM_KEYDOWN: return OnKeyDown(uMsg, wParam, lParam, bHandled);
    case WM_KILLFOCUS: return OnKillFocus(uMsg, wParam, lParam, bHandled);
    case WM_SETFOCUS: return OnSetFocus(uMsg, wParam, lParam, bHandled);
    case WM_LBUTTONUP: return OnLButtonUp(uMsg, wParam, lParam, bHandled);
    case WM_LBUTTONDOWN: return OnLButtonDown(uMsg, wParam, lParam, bHandled);
    case WM_MOUSEMOVE: return OnMouseMove(uMsg, wParam, lParam, bHandled);
    default:
      // Unlisted messages go on to HandleCustomMessage.
      bHandled = false;
      return 0;
  }
}

// Unhooks this object from the manager and stops its timers, since the object may be deleted once
// this call returns.
void WindowImplBase::OnFinalMessage(HWND) {
  m_PaintManager.RemovePreMessageFilter(this);
  m_PaintManager.RemoveNotifier(this);
  m_PaintManager.RemoveAllTimers();
}

LRESULT WindowImplBase::OnTabKeyProcess(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  std::string name = msg.pSender->GetName();
  // Close posts WM_CLOSE with IDOK; the other buttons send WM_SYSCOMMAND, which OnSysCommand
  // passes to CWindowWnd's defaults.
  if (name == "closebtn") Close();
  else if (name == "minbtn") SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == "maxbtn") SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == "restorebtn") SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Escape closes with IDOK and returns 1; Return and any other key return 0.
  if (wParam == VK_ESCAPE) {
    Close();
    return 1;
  }
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  // A minimised window lets the message go on to later stages; the result is 1 when wParam is 0
  // and 0 otherwise.
  if (win::IsIconic(GetHWND())) bHandled = false;
  return wParam == 0 ? 1 : 0;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::SizingBorderAt(POINT pt, int farEdgeInset) {
  // A maximised window has no sizing border.
  if (win::IsZoomed(GetHWND())) return HTCLIENT;
  RECT client = GetClientRect();
  RECT box = m_PaintManager.GetSizeBox();
  bool left = pt.x < client.left + box.left;
  // farEdgeInset moves the right and bottom thresholds outward. Example: client 800 wide, size box
  // right 4, inset 0: x >= 796 is the right border; inset 2 makes it x >= 798.
  bool right = pt.x >= client.right - box.right + farEdgeInset;
  // The top and bottom bands combine with the sides: a point in both the top and left bands gives
  // HTTOPLEFT.
  if (pt.y < client.top + box.top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
  if (pt.y >= client.bottom - box.bottom + farEdgeInset) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return HTCLIENT;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // lParam carries screen coordinates; everything below works in client coordinates.
  ScreenToClient(&pt);
  if (LRESULT border = SizingBorderAt(pt); border != HTCLIENT) return border;
  RECT client = GetClientRect();
  RECT caption = m_PaintManager.GetCaptionRect();
  // Caption left and right are insets from the client's edges, top and bottom are offsets from the
  // top. Example: caption {0, 0, 0, 32} covers the full width above y = 32.
  if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
      pt.y < caption.bottom) {
    CControlUI* control = m_PaintManager.FindControl(pt);
    // Empty space with no control and interactive controls stay HTCLIENT; any other control under
    // the point drags the window.
    if (control && !IsInteractive(control)) return HTCAPTION;
  }
  return HTCLIENT;
}

// The same caption band as OnNcHitTest, but the caller names the classes that keep the press, and
// no sizing border is tested.
LRESULT WindowImplBase::CaptionHitAt(POINT pt, std::initializer_list<const char*> pressClasses) {
  RECT client = GetClientRect();
  RECT caption = m_PaintManager.GetCaptionRect();
  if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right || pt.y < client.top + caption.top ||
      pt.y >= client.top + caption.bottom)
    return HTCLIENT;
  CControlUI* control = m_PaintManager.FindControl(pt);
  if (!control) return HTCLIENT;
  const std::string cls = control->GetClass();
  for (const char* name : pressClasses)
    if (toolkit::EqualsNoCase(cls, name)) return HTCLIENT;
  return HTCAPTION;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
  // Left unhandled, so later stages still see the filled-in structure.
  bHandled = false;
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (!info || !GetHost()) return 0;
  RECT work = GetHost()->GetWorkArea();
  info->ptMaxPosition = {work.left, work.top};
  info->ptMaxSize = {work.Width(), work.Height()};
  SIZE minSize = m_PaintManager.GetMinInfo();
  SIZE maxSize = m_PaintManager.GetMaxInfo();
  // Track limits are set only when the manager gives a positive value in either dimension; minSize
  // {300, 0} sets ptMinTrackSize to {300, 0}.
  if (minSize.cx > 0 || minSize.cy > 0) info->ptMinTrackSize = {minSize.cx, minSize.cy};
  if (maxSize.cx > 0 || maxSize.cy > 0) info->ptMaxTrackSize = {maxSize.cx, maxSize.cy};
  return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  // Declined, so WM_SIZE goes on to the later stages after the corners are set.
  bHandled = false;
  // A maximised window fills the screen edge to edge: no round corners.
  if (IWindowHost* host = GetHost(); host && wParam != SIZE_MINIMIZED)
    host->SetRoundCorner(wParam == SIZE_MAXIMIZED ? SIZE{} : m_PaintManager.GetRoundCorner());
  return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  // Close turns straight into WM_CLOSE; CWindowWnd's defaults are not run for it.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    SendMessage(WM_CLOSE);
    return 0;
  }
  // Zoom state is compared before and after the default handling, so the title buttons swap only
  // when the command really changed it.
  bool wasZoomed = win::IsZoomed(GetHWND());
  LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  bool zoomed = win::IsZoomed(GetHWND());
  if (zoomed != wasZoomed) {
    // Standard title buttons swap between maximise and restore.
    if (CControlUI* maxButton = m_PaintManager.FindControl("maxbtn")) maxButton->SetVisible(!zoomed);
    if (CControlUI* restoreButton = m_PaintManager.FindControl("restorebtn")) restoreButton->SetVisible(zoomed);
  }
  return lRes;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  SetWindowStyle((GetWindowStyle() & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  std::string skin = GetSkinFile();
  UILIB_RESOURCETYPE type = GetResourceType();
  // Returning -1 refuses the window; CWindowWnd::Create then unregisters the handle and drops the
  // host.
  if (!skin.empty()) {
    if (type == UILIB_ZIP) {
      // The archive becomes the process's source before Init, so the
      // manager keeps it for its pictures.
      if (!CPaintManagerUI::SetResourceZip(GetZIPFileName())) return -1;
    } else if (type != UILIB_FILE) {
      std::fprintf(stderr, "toolkit: no window: skins are read from folders and ZIP archives only\n");
      return -1;
    }
  }
  // Init runs for every window, with or without a skin; a window without a skin gets no control
  // tree.
  m_PaintManager.Init(GetHWND());
  // Folder skins get a per-window source rooted at the resource path joined directly with the skin
  // folder.
  if (!skin.empty() && type == UILIB_FILE) {
    m_PaintManager.SetWindowResourceSource(
        std::make_shared<toolkit::FolderResourceSource>(CPaintManagerUI::GetResourcePath() + GetSkinFolder()));
  }
  // The filter is added before the tree is built, so a failed build has to remove it again.
  m_PaintManager.AddPreMessageFilter(this);
  if (!skin.empty()) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin, this, &m_PaintManager);
    if (!root) {
      // A bad skin gives no window at all, never an empty one.
      m_PaintManager.RemovePreMessageFilter(this);
      return -1;
    }
    m_PaintManager.AttachDialog(root);
  }
  // Notifications are wired only after the root is attached, and InitWindow runs last, with the
  // tree in place.
  m_PaintManager.AddNotifier(this);
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LONG WindowImplBase::GetStyle() { return static_cast<LONG>(GetWindowStyle() & ~WS_CAPTION); }

void WindowImplBase::Notify(TNotifyUI& msg) { NotifyPump(msg); }

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
  // Runs as the manager's pre-message filter: key-downs of Return and Escape go to
  // ResponseDefaultKeyEvent, and every other message returns 0.
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return ResponseDefaultKeyEvent(wParam);
  return 0;
}

// Returns null for every class name.
CControlUI* WindowImplBase::CreateControl(const std::string&) { return nullptr; }
