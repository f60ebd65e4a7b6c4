// CWindowWnd: a toolkit window. It is a platform/win message window (its
// HWND, whose procedure calls HandleMessage) plus a host (window_host.h)
// that shows it. Creation sends WM_CREATE, then WM_SIZE; destruction sends
// WM_DESTROY and WM_NCDESTROY, after which OnFinalMessage runs (the object
// may delete itself there) — once no other call of the window's procedure
// is on the stack. Windows owned by another (made with it as
// parent, without WS_CHILD) are destroyed with it.
//
// A window made with WS_CHILD and a parent lives inside the parent: its
// position (Create's rectangle, MoveWindow, SetWindowPos) is in the
// parent's client coordinates, it shows only while the parent does, and it
// goes with the parent. GetWindowRect answers in screen coordinates for
// every window.
//
// ShowModal shows the window, disables its owner and runs a nested
// platform/win modal loop until the window is destroyed; it returns what
// Close(result) posted with WM_CLOSE (0 when the window went another way,
// for instance with its owner). A WM_QUIT ends the loop too and stays
// pending for the loops outside.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/ui_defs.h"
#include "platform/toolkit/window_host.h"

namespace win {
class ModalLoop;
}

namespace toolkit {
// The program's icon as the skin renders it under the resource path, small
// sizes first (16, 32, 64, 128 pixels); none when no resource path is set.
std::vector<std::string> ProgramIconFiles();
// The same pictures as PNG bytes from the resource source (a skin archive
// linked into the program, which has no files to name); none when no
// source is set or it holds none of them.
std::vector<std::string> ProgramIconPictures();
// Gives the host the program's icon: the files under the resource path,
// or without one the resource source's pictures.
void ShowProgramIcon(IWindowHost& host);
}  // namespace toolkit

class CWindowWnd {
 public:
  CWindowWnd();
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  IWindowHost* GetHost() const { return m_host.get(); }
  // The toolkit window of a handle of this process; null for others.
  static CWindowWnd* FromHandle(HWND hwnd);

  virtual std::string GetWindowClassName() const = 0;
  virtual std::string GetSuperClassName() const { return {}; }
  virtual UINT GetClassStyle() const { return 0; }

  // rc in screen coordinates; CW_USEDEFAULT for x/y lets the host place
  // it, for cx/cy leaves it empty until someone sizes it.
  HWND Create(HWND hwndParent, const std::string& name, DWORD style, DWORD exStyle, const RECT& rc);
  HWND Create(HWND hwndParent, const std::string& name, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  void ShowWindow(bool show = true, bool takeFocus = true);
  UINT ShowModal();
  // Posts WM_CLOSE carrying the result.
  void Close(UINT result = IDOK);
  // On the owner when it shows, else on the work area.
  void CenterWindow();
  // The program has one icon, whatever the resource id: the host shows it
  // (toolkit::ShowProgramIcon).
  void SetIcon(UINT resourceId);
  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  // -1 keeps that side.
  void ResizeClient(int cx = -1, int cy = -1);

  // ---- geometry and state ----
  RECT GetWindowRect() const;  // screen coordinates
  RECT GetClientRect() const;  // (0, 0, width, height)
  // Where MoveWindow and SetWindowPos place the window: its rectangle in
  // its parent's client coordinates for a child, on the screen otherwise.
  RECT GetPlacementRect() const;
  // x, y as GetPlacementRect's; for a child HWND_TOP and HWND_TOPMOST put it
  // above its siblings.
  bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  bool MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
  // A child window goes under another parent (or the same one again); the
  // host shows it there. False, nothing changed, for a window that is not
  // a child, a null or foreign parent, or one of the window's own children.
  bool SetParent(HWND parent);
  bool IsChild() const;
  void ScreenToClient(POINT* pt) const;
  void ClientToScreen(POINT* pt) const;
  void EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  HWND GetOwner() const { return m_hOwner; }
  bool IsModal() const { return m_pModalLoop != nullptr; }
  DWORD GetWindowStyle() const { return m_dwStyle; }
  void SetWindowStyle(DWORD style) { m_dwStyle = style; }
  DWORD GetWindowExStyle() const { return m_dwExStyle; }
  void SetWindowExStyle(DWORD exStyle);

 protected:
  // The window procedure. The base is the default handling: WM_CLOSE
  // destroys the window, WM_SYSCOMMAND minimises, maximises, restores and
  // closes, WM_RBUTTONUP becomes WM_CONTEXTMENU, a double click on the
  // caption toggles maximising, WM_NCHITTEST answers HTCLIENT.
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND hWnd);

 private:
  LRESULT Dispatch(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void AttachHandle(HWND hwnd);
  void OnShowState(int showCmd);
  static void DestroyOwnedWindows(HWND owner);

  HWND m_hWnd = nullptr;
  HWND m_hOwner = nullptr;
  std::unique_ptr<IWindowHost> m_host;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  win::ModalLoop* m_pModalLoop = nullptr;
  UINT m_nModalResult = 0;
  bool m_bShown = false;
  // Calls of the procedure on the stack, and the handle OnFinalMessage
  // waits to be given until the outermost one returns.
  int m_nDispatchDepth = 0;
  HWND m_hFinalWnd = nullptr;
  // Lets the procedure and posted work tell whether the object still lives.
  std::shared_ptr<CWindowWnd*> m_self;
};

namespace toolkit {

// A number for the window-procedure call running on this thread (0 when
// none); nested sends get their own. The paint manager uses it to see a
// message offered to it twice in one call.
std::uint64_t CurrentDispatchSerial();

}  // namespace toolkit
