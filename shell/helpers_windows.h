// Sending one message to every window of a process: the restart after the
// offline notice closes all windows of the program with it. Tray routines
// live with the main frame.
#pragma once

#include "platform/win/types.h"

struct SendToProcessInfo {
  int processId = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  HWND skip = nullptr;  // this window and its children get nothing
};

// Sends the message to every top-level window of the process but the
// skipped one, each window before its children, and walks the children of
// this process's windows the same way (children of another process's
// windows are not visible here). A window that a send destroyed is passed
// over; every window gets the message once. Returns how many were sent.
int SendToProcessWindows(const SendToProcessInfo& info);
