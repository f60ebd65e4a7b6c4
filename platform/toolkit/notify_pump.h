// CNotifyPump: a window's table of notification handlers, looked up by
// notification type and, where given, the sender's name (names compare
// without regard to case, as controls are found). The first matching
// entry handles the notification: one registered for the sender's name
// wins over one for the type alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/ui_event.h"

class CNotifyPump {
 public:
  using NotifyHandler = std::function<void(TNotifyUI&)>;

  virtual ~CNotifyPump() = default;

  void AddNotifyHandler(std::string type, NotifyHandler handler);
  void AddNotifyHandler(std::string type, std::string senderName, NotifyHandler handler);
  // True when a handler took the notification.
  bool NotifyPump(TNotifyUI& msg);

 private:
  struct Entry {
    std::string type;
    std::string senderName;  // empty: any sender
    NotifyHandler handler;
  };
  const Entry* Find(const TNotifyUI& msg) const;

  std::vector<Entry> entries_;
};
