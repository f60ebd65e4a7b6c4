/*
 * Post wraps each task so that it runs on the target's thread only if a weak reference to the
 * handover's alive_ token still locks; once the handover is destroyed, queued tasks are dropped.
 */
#include "platform/win/thread_handover.h"

#include <utility>

#include "platform/win/message.h"

namespace win {

bool ThreadHandover::Post(std::function<void()> task) const {
  HWND target = target_.load();
  if (!target) return false;
  std::weak_ptr<int> alive = alive_;
  return PostTask(target, [alive = std::move(alive), task = std::move(task)] {
    if (alive.lock()) task();
  });
}

}  // namespace win
