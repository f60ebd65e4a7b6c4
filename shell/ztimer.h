// Periodic callbacks for objects that are not windows: a ZTimer member
// starts a thread timer on the calling (UI) thread, and one shared table
// maps the timer ids back to their ZTimer entries, whose owners get each
// tick through ITimer::OnTimer on that thread.
#pragma once

#include "platform/win/types.h"

class ITimer {
 public:
  virtual void OnTimer(UINT_PTR timerId, DWORD tickTime) = 0;

 protected:
  ~ITimer() = default;
};

class ZTimer {
 public:
  ZTimer() = default;
  explicit ZTimer(ITimer* owner) : pOwner(owner) {}
  // Kills a timer that still runs, so no tick reaches a dead entry.
  ~ZTimer();
  ZTimer(const ZTimer&) = delete;
  ZTimer& operator=(const ZTimer&) = delete;

  // Starts the timer and returns its id (0 when refused). A running timer
  // keeps its id and interval: the call only returns the id.
  UINT_PTR SetTimer(UINT elapseMs);
  // Stops the timer and clears the id and the owner; true when the id was
  // in the table. To change the interval, kill, set pOwner and set again.
  bool KillTimer();

  static bool FindTimer(UINT_PTR timerId, ZTimer*& entry);
  static bool RemoveTimer(UINT_PTR timerId);
  // The platform's callback: calls the owner of a WM_TIMER's entry.
  static void TimerProc(HWND hwnd, UINT msg, UINT_PTR timerId, DWORD tickTime);

  UINT_PTR nTimerId = 0;  // 0 while not running
  ITimer* pOwner = nullptr;
};
