// Native input to window messages, the same for every host: a host calls
// these with client coordinates and the modifier state, and they send the
// Windows-shaped messages to the window's HWND in the order Windows would.
// A press is hit-tested first (WM_NCHITTEST, screen coordinates): only
// HTCLIENT reaches the window as WM_LBUTTONDOWN; any other answer is
// returned so the host can start a move or resize (and a double click on
// the caption becomes WM_NCLBUTTONDBLCLK). A disabled window gets nothing.
#pragma once

#include <string>

#include "platform/toolkit/ui_defs.h"

namespace toolkit {

enum class MouseButton { Left, Right };

// WM_NCHITTEST for a client point.
LRESULT HitTest(HWND hwnd, POINT client);
// WM_MOUSEMOVE then WM_SETCURSOR (with the hit-test answer); returns the
// answer, so a host can show sizing cursors over the borders itself.
LRESULT SendMouseMove(HWND hwnd, POINT client, WPARAM keyState);
// Returns the hit-test answer; only HTCLIENT presses were delivered (the
// others became WM_NCLBUTTONDOWN or WM_NCLBUTTONDBLCLK). Send the release
// only for a press that was delivered.
LRESULT SendButtonDown(HWND hwnd, POINT client, MouseButton button, WPARAM keyState, bool doubleClick = false);
void SendButtonUp(HWND hwnd, POINT client, MouseButton button, WPARAM keyState);
// delta in wheel units (120 a notch, positive away from the user).
void SendWheel(HWND hwnd, POINT client, int delta, WPARAM keyState);
void SendMouseLeave(HWND hwnd);
void SendKey(HWND hwnd, UINT virtualKey, bool down);
// One WM_CHAR per code point of the UTF-8 text.
void SendText(HWND hwnd, const std::string& utf8);

}  // namespace toolkit
