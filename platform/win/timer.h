// Timers on the owner's message loop. A timer with a window delivers
// WM_TIMER to it (or calls the callback); a thread timer (no window) always
// has a callback and gets an id chosen here. Ticks never pile up: a busy
// thread gets one tick when it returns to its loop. Time comes from clock.h.
#pragma once

#include <functional>

#include "platform/win/types.h"

namespace win {

using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

// Window timers: hwnd must belong to the calling thread; the same (hwnd, id)
// replaces a running timer. Returns the id, 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC callback = nullptr);
bool KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace win
