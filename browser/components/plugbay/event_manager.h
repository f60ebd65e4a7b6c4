// The event manager a component manager creates and registers as
// "EventManager" (see ievent_manager.h for the contract).
#pragma once

#include <string>
#include <vector>

#include "browser/components/public/ievent_manager.h"

class EventManager : public IEventManager {
 public:
  // One Subscribe call. The entry holds no reference on its handler, so the handler is callable
  // only while its owner keeps it alive.
  struct Subscription {
    std::string eventName;
    std::string cookie;
    IEventHandler* handler;
  };

  EventManager() = default;
  virtual ~EventManager() = default;
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  void Subscribe(const std::string& eventName, IEventHandler* handler, const std::string& cookie) override;
  void Unsubscribe(const std::string& cookie) override;
  void Fire(const std::string& eventName, std::intptr_t first, std::intptr_t second) override;

  // A read-only view in subscription order, which is the order Fire calls handlers in.
  const std::vector<Subscription>& Subscriptions() const { return m_subscriptions; }

 private:
  std::vector<Subscription> m_subscriptions;
};
