/*
 * Registers handlers by notification type and an optional sender name, and hands each notification
 * to at most one of them: NotifyPump asks Find for the best entry and calls it.
 */
#include "platform/toolkit/notify_pump.h"

#include "platform/toolkit/control.h"
#include "platform/toolkit/text_util.h"

void CNotifyPump::AddNotifyHandler(std::string type, NotifyHandler handler) {
  entries_.push_back({std::move(type), {}, std::move(handler)});
}

void CNotifyPump::AddNotifyHandler(std::string type, std::string senderName, NotifyHandler handler) {
  entries_.push_back({std::move(type), std::move(senderName), std::move(handler)});
}

// Scans all entries. The first named entry whose name matches the sender returns at once;
// otherwise the first type-only entry seen is the fallback. A null sender can only match type-only
// entries.
const CNotifyPump::Entry* CNotifyPump::Find(const TNotifyUI& msg) const {
  const Entry* forType = nullptr;
  for (const Entry& entry : entries_) {
    if (entry.type != msg.sType) continue;
    if (entry.senderName.empty()) {
      if (!forType) forType = &entry;
    } else if (msg.pSender && toolkit::EqualsNoCase(entry.senderName, msg.pSender->GetName())) {
      return &entry;
    }
  }
  return forType;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
  const Entry* entry = Find(msg);
  if (!entry || !entry->handler) return false;
  // The handler may add entries; call a copy so the table can grow.
  NotifyHandler handler = entry->handler;
  handler(msg);
  return true;
}
