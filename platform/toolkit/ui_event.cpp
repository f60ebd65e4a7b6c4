// Delegate lists of controls.
#include "platform/toolkit/ui_event.h"

#include <algorithm>

void CEventSource::RemoveOwner(const void* owner) {
  std::erase_if(delegates_, [owner](const Delegate& d) { return d.owner == owner; });
}

bool CEventSource::operator()(void* param) const {
  // A handler may add or remove handlers; the call goes to the list as it
  // was when the event arrived.
  std::vector<Delegate> snapshot = delegates_;
  for (const Delegate& d : snapshot)
    if (d.handler && !d.handler(param)) return false;
  return true;
}
