/*
 * Turns a host's pointer and keyboard input into Windows-style messages sent straight to the
 * toolkit window behind an HWND. Each entry point first resolves the handle, and all but HitTest
 * and SendMouseLeave also drop input for a disabled window. Moves and presses are hit-tested in
 * screen coordinates before the client message goes out.
 */
#include "platform/toolkit/host_input.h"

#include "platform/toolkit/text_util.h"
#include "platform/toolkit/window.h"
#include "platform/win/message.h"

namespace toolkit {

namespace {

CWindowWnd* AcceptingWindow(HWND hwnd) {
  CWindowWnd* window = CWindowWnd::FromHandle(hwnd);
  return window && window->IsWindowEnabled() ? window : nullptr;
}

// client is a copy, converted in place and packed as the screen point that WM_NCHITTEST, the
// non-client presses and WM_MOUSEWHEEL take.
LPARAM ScreenPoint(CWindowWnd* window, POINT client) {
  window->ClientToScreen(&client);
  return MAKELPARAM(client.x, client.y);
}

}  // namespace

LRESULT HitTest(HWND hwnd, POINT client) {
  CWindowWnd* window = CWindowWnd::FromHandle(hwnd);
  if (!window) return HTNOWHERE;
  return win::SendMessage(hwnd, WM_NCHITTEST, 0, ScreenPoint(window, client));
}

LRESULT SendMouseMove(HWND hwnd, POINT client, WPARAM keyState) {
  CWindowWnd* window = AcceptingWindow(hwnd);
  if (!window) return HTNOWHERE;
  // While the host holds capture the point counts as client without asking, so a drag past the
  // window's edge keeps the client answer.
  LRESULT hit = window->GetHost() && window->GetHost()->HasCapture() ? HTCLIENT : HitTest(hwnd, client);
  // Handling the move may destroy the window; WM_SETCURSOR below is sent only if the window still
  // exists.
  win::SendMessage(hwnd, WM_MOUSEMOVE, keyState, MAKELPARAM(client.x, client.y));
  // After the move (Windows sends it before): the window knows no cursor
  // position but the last move's.
  if (win::IsWindow(hwnd))
    win::SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(static_cast<int>(hit), static_cast<int>(WM_MOUSEMOVE)));
  return hit;
}

LRESULT SendButtonDown(HWND hwnd, POINT client, MouseButton button, WPARAM keyState, bool doubleClick) {
  CWindowWnd* window = AcceptingWindow(hwnd);
  if (!window) return HTNOWHERE;
  LRESULT hit = HitTest(hwnd, client);
  bool left = button == MouseButton::Left;
  if (hit != HTCLIENT) {
    // A right press outside the client area is dropped, but its hit-test answer is still returned.
    if (left) win::SendMessage(hwnd, doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, hit, ScreenPoint(window, client));
    return hit;
  }
  UINT msg = left ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
  // The pressed button's MK_ bit is added to the caller's key state, as Windows reports it during
  // the press.
  win::SendMessage(hwnd, msg, keyState | (left ? MK_LBUTTON : MK_RBUTTON), MAKELPARAM(client.x, client.y));
  return hit;
}

void SendButtonUp(HWND hwnd, POINT client, MouseButton button, WPARAM keyState) {
  if (!AcceptingWindow(hwnd)) return;
  UINT msg = button == MouseButton::Left ? WM_LBUTTONUP : WM_RBUTTONUP;
  win::SendMessage(hwnd, msg, keyState, MAKELPARAM(client.x, client.y));
}

void SendWheel(HWND hwnd, POINT client, int delta, WPARAM keyState) {
  CWindowWnd* window = AcceptingWindow(hwnd);
  if (!window) return;
  // Low word the key state, high word the delta as a signed 16-bit value: -120 becomes 0xFF88.
  WPARAM wParam = MAKELONG(static_cast<std::uint16_t>(keyState), static_cast<std::uint16_t>(static_cast<short>(delta)));
  win::SendMessage(hwnd, WM_MOUSEWHEEL, wParam, ScreenPoint(window, client));
}

void SendMouseLeave(HWND hwnd) {
  if (CWindowWnd::FromHandle(hwnd)) win::SendMessage(hwnd, WM_MOUSELEAVE, 0, 0);
}

void SendKey(HWND hwnd, UINT virtualKey, bool down) {
  if (!AcceptingWindow(hwnd)) return;
  // An lParam of 1 is a repeat count of one.
  win::SendMessage(hwnd, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, 1);
}

void SendText(HWND hwnd, const std::string& utf8) {
  for (char32_t codePoint : CodePoints(utf8)) {
    if (!AcceptingWindow(hwnd)) return;  // a character may close the window
    win::SendMessage(hwnd, WM_CHAR, codePoint, 1);
  }
}

}  // namespace toolkit
