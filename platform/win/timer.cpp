/*
 * Checks the caller's right to a timer before handing it to the calling thread's queue: a window
 * timer needs a window of this process whose owner is this thread's queue, and a thread timer
 * needs a callback.
 */
#include "platform/win/timer.h"

#include "platform/win/message.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window_table.h"

namespace win {

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC callback) {
  auto queue = ThreadQueue::Current();
  if (hwnd) {
    auto record = IsLocalWindow(hwnd) ? WindowTable::Get().Find(hwnd) : nullptr;
    if (!record || record->owner != queue) return 0;
  } else if (!callback) {
    return 0;  // nobody would hear a thread timer without a callback
  }
  return queue->SetTimer(hwnd, id, elapseMs, std::move(callback));
}

// Looks only in the calling thread's queue, so a timer set by another thread is not found and
// false is returned.
bool KillTimer(HWND hwnd, UINT_PTR id) { return ThreadQueue::Current()->KillTimer(hwnd, id); }

}  // namespace win
