/*
 * Keeps an ordered list of subscriptions and calls every handler subscribed to a name when that
 * event fires. Subscribe checks its arguments and appends without looking for duplicates.
 * Unsubscribe removes an entry by cookie, and Fire walks the list in subscription order.
 */
#include "browser/components/plugbay/event_manager.h"

#include <algorithm>

#include "browser/components/public/dorvik_exception.h"

Dorvik::HRESULT EventManager::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  if (iid == Dorvik::IID_IUnknown || iid == IID_IEventManager) {
    *object = static_cast<IEventManager*>(this);
    return Dorvik::S_OK;
  }
  return Dorvik::E_NOINTERFACE;
}

void EventManager::Subscribe(const std::string& eventName, IEventHandler* handler, const std::string& cookie) {
  if (eventName.empty()) DORVIK_THROW(ExceptionImpl, "eventName不能为空");
  if (!handler) DORVIK_THROW(ExceptionImpl, "handler不能为Null");
  if (cookie.empty()) DORVIK_THROW(ExceptionImpl, "cookie不能为空");
  // No reference is taken on the handler, and a repeated cookie adds a second entry.
  m_subscriptions.push_back({eventName, cookie, handler});
}

void EventManager::Unsubscribe(const std::string& cookie) {
  if (cookie.empty()) DORVIK_THROW(ExceptionImpl, "cookie不能为空");
  auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                         [&](const Subscription& s) { return s.cookie == cookie; });
  // Only the first entry with this cookie is removed; an unknown cookie is ignored rather than
  // treated as an error.
  if (it != m_subscriptions.end()) m_subscriptions.erase(it);
}

void EventManager::Fire(const std::string& eventName, std::intptr_t first, std::intptr_t second) {
  if (eventName.empty()) DORVIK_THROW(ExceptionImpl, "eventName不能为空");
  // By index: a handler must not change the list, but if one appends the
  // walk still reads valid entries.
  for (std::size_t i = 0; i < m_subscriptions.size(); ++i) {
    // Both integer arguments pass to the handler unchanged; an event with no subscribers does
    // nothing.
    if (m_subscriptions[i].eventName == eventName) m_subscriptions[i].handler->OnEvent(eventName, first, second);
  }
}
