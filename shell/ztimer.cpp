// The shared timer table. Timers tick on the thread that set them (the UI
// thread); the table has a lock all the same, so that an entry killed on
// another thread leaves the table consistent. No lock is held during a tick.
#include "shell/ztimer.h"

#include <map>
#include <mutex>

#include "platform/win/timer.h"

namespace {

struct TimerTable {
  std::mutex mutex;
  std::map<UINT_PTR, ZTimer*> byId;
};

TimerTable& Table() {
  static auto* table = new TimerTable;
  return *table;
}

}  // namespace

ZTimer::~ZTimer() {
  if (nTimerId) KillTimer();
}

UINT_PTR ZTimer::SetTimer(UINT elapseMs) {
  if (nTimerId) return nTimerId;
  UINT_PTR id = win::SetTimer(nullptr, 0, elapseMs, &ZTimer::TimerProc);
  if (!id) return 0;
  nTimerId = id;
  TimerTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.byId[id] = this;
  return id;
}

bool ZTimer::KillTimer() {
  if (nTimerId) win::KillTimer(nullptr, nTimerId);
  bool wasInTable = nTimerId && RemoveTimer(nTimerId);
  nTimerId = 0;
  pOwner = nullptr;
  return wasInTable;
}

bool ZTimer::FindTimer(UINT_PTR timerId, ZTimer*& entry) {
  TimerTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto found = table.byId.find(timerId);
  if (found == table.byId.end()) return false;
  entry = found->second;
  return true;
}

bool ZTimer::RemoveTimer(UINT_PTR timerId) {
  TimerTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.byId.erase(timerId) > 0;
}

void ZTimer::TimerProc(HWND, UINT msg, UINT_PTR timerId, DWORD tickTime) {
  if (msg != WM_TIMER) return;
  ZTimer* entry = nullptr;
  if (!FindTimer(timerId, entry)) return;
  if (ITimer* owner = entry->pOwner) owner->OnTimer(timerId, tickTime);
}
