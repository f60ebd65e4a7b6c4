/*
 * Keeps a process-wide map from handle to toolkit window and drives each window's life. Create
 * builds a host and a platform message window whose procedure reaches Dispatch through a weak
 * pointer. Dispatch ties the handle to the object on its first message and counts nested calls.
 * After WM_NCDESTROY it holds OnFinalMessage back until the outermost call returns. Showing, modal
 * loops, centring and geometry all go through the host; a child's placement is kept in its
 * parent's client coordinates and turned into screen coordinates by adding parent origins. Owned
 * windows are found through the shared map and destroyed with their owner.
 */
#include "platform/toolkit/window.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/toolkit/paint_manager.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Toolkit windows by handle, for every UI thread of the process.
std::mutex g_windowsMutex;
// Entries are added when a window receives its first message (AttachHandle) and removed on
// WM_NCDESTROY, in the destructor or after a failed Create; every access holds g_windowsMutex.
std::map<HWND, CWindowWnd*> g_windows;

// A second registration of the same handle replaces the first.
void Register(HWND hwnd, CWindowWnd* window) {
  std::lock_guard lock(g_windowsMutex);
  g_windows[hwnd] = window;
}

void Unregister(HWND hwnd) {
  std::lock_guard lock(g_windowsMutex);
  g_windows.erase(hwnd);
}

// Per thread: t_dispatchCounter only grows, so each Dispatch call on a thread gets a serial
// distinct from every earlier one; t_currentDispatch is the serial of the call now running.
thread_local std::uint64_t t_dispatchCounter = 0;
thread_local std::uint64_t t_currentDispatch = 0;

// Gives a Dispatch call its serial for its duration and restores the caller's on exit. Example: an
// outer call gets 5, a SendMessage inside it runs with 6, and after that returns
// CurrentDispatchSerial() reads 5 again.
class DispatchScope {
 public:
  DispatchScope() : saved_(t_currentDispatch) { t_currentDispatch = ++t_dispatchCounter; }
  ~DispatchScope() { t_currentDispatch = saved_; }

 private:
  std::uint64_t saved_;
};

}  // namespace

namespace toolkit {
std::uint64_t CurrentDispatchSerial() { return t_currentDispatch; }

namespace {
constexpr const char* kProgramIconNames[] = {"brandRelatedImage/app_icon_small.png",
                                             "brandRelatedImage/app_icon_small@2x.png",
                                             "brandRelatedImage/app_icon.png", "brandRelatedImage/app_icon@2x.png"};
}  // namespace

std::vector<std::string> ProgramIconFiles() {
  // Without a resource path the names would be read in whatever folder the
  // program was started from.
  const std::string folder = CPaintManagerUI::GetResourcePath();
  if (folder.empty()) return {};
  std::vector<std::string> files;
  // Names are appended directly to the folder string, with no separator added.
  for (const char* name : kProgramIconNames) files.push_back(folder + name);
  return files;
}

std::vector<std::string> ProgramIconPictures() {
  std::vector<std::string> pictures;
  ResourceSourcePtr source = CPaintManagerUI::GetResourceSource();
  if (!source) return pictures;
  for (const char* name : kProgramIconNames) {
    std::string bytes;
    // A name the source cannot read is skipped, so the result may hold fewer pictures than names,
    // or none.
    if (source->Read(name, &bytes)) pictures.push_back(std::move(bytes));
  }
  return pictures;
}

void ShowProgramIcon(IWindowHost& host) {
  if (!CPaintManagerUI::GetResourcePath().empty()) {
    host.SetIconFiles(ProgramIconFiles());
  } else if (std::vector<std::string> pictures = ProgramIconPictures(); !pictures.empty()) {
    host.SetIconPictures(pictures);
  }
}
}  // namespace toolkit

CWindowWnd::CWindowWnd() : m_self(std::make_shared<CWindowWnd*>(this)) {}

CWindowWnd::~CWindowWnd() {
  m_self.reset();  // the procedure ignores messages from here on
  if (m_hWnd) {
    HWND hwnd = m_hWnd;
    // The handle is cleared before destruction, so SendMessage and PostMessage on this object do
    // nothing from here on.
    m_hWnd = nullptr;
    Unregister(hwnd);
    // A modal loop still running for this window ends with 0, not with a result Close may have
    // posted.
    if (m_pModalLoop) m_pModalLoop->End(0);
    // Owned windows are destroyed here because the procedure no longer reaches Dispatch, which
    // would otherwise do it on WM_DESTROY.
    DestroyOwnedWindows(hwnd);
    win::DestroyWindow(hwnd);
  }
  if (m_host) m_host->Detach();
}

CWindowWnd* CWindowWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard lock(g_windowsMutex);
  auto it = g_windows.find(hwnd);
  return it == g_windows.end() ? nullptr : it->second;
}

// ---- creation and the procedure --------------------------------------------

HWND CWindowWnd::Create(HWND hwndParent, const std::string& name, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy) {
  // CW_USEDEFAULT in either coordinate zeroes both, and in either size zeroes both sides: x =
  // CW_USEDEFAULT, y = 50, cx = 200, cy = 100 gives {0, 0, 200, 100}.
  bool defaultPlace = x == CW_USEDEFAULT || y == CW_USEDEFAULT;
  bool defaultSize = cx == CW_USEDEFAULT || cy == CW_USEDEFAULT;
  RECT rc{defaultPlace ? 0 : x, defaultPlace ? 0 : y, 0, 0};
  rc.right = rc.left + (defaultSize ? 0 : cx);
  rc.bottom = rc.top + (defaultSize ? 0 : cy);
  return Create(hwndParent, name, style, exStyle, rc);
}

HWND CWindowWnd::Create(HWND hwndParent, const std::string& name, DWORD style, DWORD exStyle, const RECT& rc) {
  // An object has at most one handle; a second Create returns null and changes nothing.
  if (m_hWnd) return nullptr;
  bool child = (style & WS_CHILD) != 0;
  m_dwStyle = style;
  m_dwExStyle = exStyle;
  // Only a non-child records an owner; DestroyOwnedWindows, ShowModal and CenterWindow find the
  // owner through this field.
  m_hOwner = child ? nullptr : hwndParent;
  // The host exists before the message window, so AttachHandle can attach it when the first
  // message arrives.
  m_host = toolkit::CreateWindowHost({name, style, exStyle, hwndParent, rc});
  std::weak_ptr<CWindowWnd*> self = m_self;
  // The procedure holds only a weak pointer: once m_self is reset or the object is gone, messages
  // return 0 without touching it.
  auto proc = [self](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    auto alive = self.lock();
    return alive ? (*alive)->Dispatch(hwnd, msg, wParam, lParam) : 0;
  };
  // WS_VISIBLE is stripped so the window starts hidden and is shown only after its WM_SIZE; only a
  // child gets the parent as native parent.
  win::WindowDesc desc{GetWindowClassName(), name, child ? hwndParent : nullptr, style & ~WS_VISIBLE, exStyle};
  HWND hwnd = win::CreateMessageWindow(desc, proc);
  if (!hwnd) {
    // WM_CREATE refused the window: nothing of it stays.
    if (m_hWnd) Unregister(m_hWnd);
    m_hWnd = nullptr;
    if (m_host) m_host->Detach();
    m_host.reset();
    return nullptr;
  }
  RECT now = GetWindowRect();
  // Handlers hear the starting size once, taken from the host's rectangle, before the window is
  // shown.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(now.Width(), now.Height()));
  if (style & WS_VISIBLE) ShowWindow(true, true);
  return hwnd;
}

// Called by Dispatch on the first message for the handle: registers it, hands it to the host and
// routes the platform's show-state changes to OnShowState while the object lives.
void CWindowWnd::AttachHandle(HWND hwnd) {
  m_hWnd = hwnd;
  Register(hwnd, this);
  if (m_host) m_host->Attach(hwnd);
  std::weak_ptr<CWindowWnd*> self = m_self;
  win::SetWindowStateHook(hwnd, [self](HWND, int showCmd) {
    if (auto alive = self.lock()) (*alive)->OnShowState(showCmd);
  });
}

LRESULT CWindowWnd::Dispatch(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  DispatchScope scope;
  // Taken before the handler runs: the handler may delete this object, after which no member may
  // be read.
  std::weak_ptr<CWindowWnd*> self = m_self;
  // The first message for the handle arrives while Create is still inside CreateMessageWindow; it
  // is what ties the handle to this object.
  if (!m_hWnd) AttachHandle(hwnd);
  // Kept for ShowModal: the loop is ended with this value once WM_NCDESTROY arrives.
  if (uMsg == WM_CLOSE && m_pModalLoop) m_nModalResult = static_cast<UINT>(wParam);
  // Owned windows go before this window's own WM_DESTROY handler runs.
  if (uMsg == WM_DESTROY) DestroyOwnedWindows(hwnd);
  ++m_nDispatchDepth;
  LRESULT result = HandleMessage(uMsg, wParam, lParam);
  // A handler may have deleted the object some other way.
  if (self.expired()) return result;
  // After WM_NCDESTROY the handle is dead: unregister it, detach the host, end any modal loop with
  // the recorded close result and mark the final message as due.
  if (uMsg == WM_NCDESTROY) {
    Unregister(hwnd);
    m_hWnd = nullptr;
    if (m_host) m_host->Detach();
    win::ModalLoop* loop = m_pModalLoop;
    m_pModalLoop = nullptr;
    if (loop) loop->End(m_nModalResult);
    m_hFinalWnd = hwnd;
  }
  // The window may be destroyed from a modal loop run inside one of its
  // own handlers (a toast after a click, the program's exit meanwhile);
  // the object lets go only once that outer handler has returned, so it
  // never resumes on freed memory. Nothing touches it after
  // OnFinalMessage.
  if (--m_nDispatchDepth == 0 && m_hFinalWnd) {
    HWND final = m_hFinalWnd;
    m_hFinalWnd = nullptr;
    OnFinalMessage(final);
  }
  return result;
}

void CWindowWnd::DestroyOwnedWindows(HWND owner) {
  std::vector<HWND> owned;
  {
    std::lock_guard lock(g_windowsMutex);
    // Collected under the lock and destroyed after it is released: destroying a window dispatches
    // WM_NCDESTROY, whose Unregister takes the same non-recursive mutex.
    for (auto& [hwnd, window] : g_windows)
      if (window->m_hOwner == owner) owned.push_back(hwnd);
  }
  for (HWND hwnd : owned) win::DestroyWindow(hwnd);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CLOSE:
      if (m_hWnd) win::DestroyWindow(m_hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before comparing, as Windows does.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: win::ShowWindow(m_hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: win::ShowWindow(m_hWnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: win::ShowWindow(m_hWnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_RBUTTONUP: {
      // lParam is in client coordinates; WM_CONTEXTMENU gets screen coordinates and this window's
      // handle.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(&pt);
      SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<LRESULT>(wParam) == HTCAPTION)
        SendMessage(WM_SYSCOMMAND, win::IsZoomed(m_hWnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    default:
      return 0;
  }
}

void CWindowWnd::OnFinalMessage(HWND) {}

// ---- showing ---------------------------------------------------------------

void CWindowWnd::OnShowState(int showCmd) {
  if (m_host) m_host->ApplyShowState(showCmd);
  if (!m_hWnd || showCmd == win::kStateActivate) return;
  // The window's own flag: a child shown under a hidden parent hears it too.
  bool visible = win::HasVisibleFlag(m_hWnd);
  // m_bShown is the last reported state, so WM_SHOWWINDOW goes out only on a change; hiding an
  // already hidden window sends nothing.
  if (visible == m_bShown) return;
  m_bShown = visible;
  SendMessage(WM_SHOWWINDOW, visible ? 1 : 0, 0);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (!m_hWnd) return;
  win::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
  if (!m_hWnd) return 0;
  HWND owner = m_hOwner;
  std::weak_ptr<CWindowWnd*> self = m_self;
  // Shown and activated before the owner is disabled; the owner is looked up by handle, so a null
  // or foreign owner is skipped.
  ShowWindow(true, true);
  if (CWindowWnd* ownerWindow = FromHandle(owner)) ownerWindow->EnableWindow(false);
  win::ModalLoop loop;
  // The loop lives on this stack frame; Dispatch ends it on WM_NCDESTROY and the destructor ends
  // it with 0.
  m_pModalLoop = &loop;
  m_nModalResult = 0;
  UINT result = static_cast<UINT>(loop.Run());
  // The window (even the object) may be gone by now.
  if (auto alive = self.lock()) (*alive)->m_pModalLoop = nullptr;
  // Looked up again because the owner may have been destroyed during the loop; a surviving owner
  // is re-enabled and given focus.
  if (CWindowWnd* ownerWindow = FromHandle(owner)) {
    ownerWindow->EnableWindow(true);
    if (IWindowHost* host = ownerWindow->GetHost()) host->SetFocus();
  }
  return result;
}

void CWindowWnd::Close(UINT result) {
  // Posted, not sent, so the close runs from the message loop after the caller returns; Dispatch
  // stores result as the modal result when WM_CLOSE arrives.
  if (m_hWnd && win::IsWindow(m_hWnd)) PostMessage(WM_CLOSE, result, 0);
}

void CWindowWnd::CenterWindow() {
  if (!m_host) return;
  RECT rc = GetPlacementRect();
  RECT work = m_host->GetWorkArea();
  RECT around = work;
  CWindowWnd* owner = FromHandle(m_hOwner);
  if (IsChild()) {
    // In the parent's client area, where a child's numbers are.
    CWindowWnd* parent = FromHandle(win::GetParent(m_hWnd));
    // A child's placement is relative to the parent's client area, so both the centring area and
    // the clamping area are that client rectangle starting at (0, 0).
    work = around = parent ? parent->GetClientRect() : RECT{};
  } else if (owner && win::IsWindowVisible(m_hOwner) && !win::IsIconic(m_hOwner)) {
    around = owner->GetWindowRect();
  }
  // Example: around spans 0..1920 and the window is 400 wide: x = 0 + (1920 - 400) / 2 = 760.
  int x = around.left + (around.Width() - rc.Width()) / 2;
  int y = around.top + (around.Height() - rc.Height()) / 2;
  // Kept on the work area, top-left first when it does not fit.
  x = std::max(work.left, std::min(x, work.right - rc.Width()));
  y = std::max(work.top, std::min(y, work.bottom - rc.Height()));
  // Only the position changes; the -1 sizes are ignored under SWP_NOSIZE.
  SetWindowPos(nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT) {
  if (m_host) toolkit::ShowProgramIcon(*m_host);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return m_hWnd ? win::SendMessage(m_hWnd, uMsg, wParam, lParam) : 0;
}

bool CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return m_hWnd && win::PostMessage(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (!m_host) return;
  RECT rc = GetPlacementRect();
  // Example: placement left 100 and cx 300 give right 400; the left and top edges never move.
  if (cx != -1) rc.right = rc.left + cx;
  if (cy != -1) rc.bottom = rc.top + cy;
  m_host->SetWindowRect(rc);
}

// ---- geometry and state ----------------------------------------------------

RECT CWindowWnd::GetPlacementRect() const { return m_host ? m_host->GetWindowRect() : RECT{}; }

bool CWindowWnd::IsChild() const { return (m_dwStyle & WS_CHILD) && m_hWnd && win::GetParent(m_hWnd); }

RECT CWindowWnd::GetWindowRect() const {
  RECT rc = GetPlacementRect();
  if (!IsChild()) return rc;
  CWindowWnd* parent = FromHandle(win::GetParent(m_hWnd));
  if (!parent) return rc;
  // The parent's GetWindowRect is itself in screen coordinates, so nested children add each
  // ancestor's origin in turn.
  RECT origin = parent->GetWindowRect();
  return OffsetRect(rc, origin.left, origin.top);
}

RECT CWindowWnd::GetClientRect() const {
  RECT rc = GetWindowRect();
  // The client area is the whole window, measured from its own origin.
  return {0, 0, rc.Width(), rc.Height()};
}

bool CWindowWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!m_host) return false;
  RECT rc = GetPlacementRect();
  // Moving keeps the size: the rectangle is offset so that its top-left becomes (x, y).
  if (!(flags & SWP_NOMOVE)) rc = OffsetRect(rc, x - rc.left, y - rc.top);
  if (!(flags & SWP_NOSIZE)) rc = {rc.left, rc.top, rc.left + cx, rc.top + cy};
  // The host is called only when the rectangle actually changed.
  if (!(rc == GetPlacementRect())) m_host->SetWindowRect(rc);
  if (!(flags & SWP_NOZORDER)) {
    // HWND_TOP raises only a child; for a top-level window it changes nothing here.
    if (insertAfter == HWND_TOPMOST || (insertAfter == HWND_TOP && IsChild())) m_host->SetTopMost(true);
    if (insertAfter == HWND_NOTOPMOST) m_host->SetTopMost(false);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(true, !(flags & SWP_NOACTIVATE));
  if (flags & SWP_HIDEWINDOW) ShowWindow(false);
  return true;
}

bool CWindowWnd::MoveWindow(int x, int y, int cx, int cy, bool repaint) {
  if (!m_host) return false;
  // Negative sizes are clamped to zero: cx = -5 gives an empty width at x.
  RECT rc{x, y, x + std::max(0, cx), y + std::max(0, cy)};
  if (!(rc == GetPlacementRect())) m_host->SetWindowRect(rc);
  if (repaint) m_host->InvalidateRect(GetClientRect());
  return true;
}

bool CWindowWnd::SetParent(HWND parent) {
  if (!m_host || !m_hWnd || !(m_dwStyle & WS_CHILD) || !parent) return false;
  HWND before = win::GetParent(m_hWnd);
  if (parent == before) return true;
  // The new parent must be a toolkit window of this process; the native parent changes before the
  // host is asked.
  if (!FromHandle(parent) || !win::SetParent(m_hWnd, parent)) return false;
  if (m_host->SetParentWindow(parent)) return true;
  // When the host refuses, the native parent is put back so the handle and the host still agree.
  win::SetParent(m_hWnd, before);
  return false;
}

void CWindowWnd::ScreenToClient(POINT* pt) const {
  // The client area is the whole window, so conversion is only this offset: a window at (100, 50)
  // turns screen point (130, 70) into (30, 20).
  RECT rc = GetWindowRect();
  pt->x -= rc.left;
  pt->y -= rc.top;
}

void CWindowWnd::ClientToScreen(POINT* pt) const {
  RECT rc = GetWindowRect();
  pt->x += rc.left;
  pt->y += rc.top;
}

void CWindowWnd::EnableWindow(bool enable) {
  if (m_host) m_host->SetEnabled(enable);
}

bool CWindowWnd::IsWindowEnabled() const { return m_host && m_host->IsEnabled(); }

void CWindowWnd::SetWindowExStyle(DWORD exStyle) {
  m_dwExStyle = exStyle;
  // Only the topmost bit reaches the host; other extended style bits are only stored.
  if (m_host) m_host->SetTopMost((exStyle & WS_EX_TOPMOST) != 0);
}
