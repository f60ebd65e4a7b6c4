// The named publish-and-subscribe service a component manager registers as
// "EventManager". Handlers are not counted: a subscriber keeps its handler
// alive until it unsubscribes. One thread (the manager's).
#pragma once

#include <cstdint>
#include <string>

#include "browser/components/public/dorvik.h"

// {C72715F7-B4D5-44C7-A40C-021B8B0F2890}
inline constexpr Dorvik::GUID IID_IEventManager = {0xC72715F7, 0xB4D5, 0x44C7,
                                                   {0xA4, 0x0C, 0x02, 0x1B, 0x8B, 0x0F, 0x28, 0x90}};
// {5B0E3C71-2F4A-4D8E-9A61-7C3D2E8F1B04}, an id of our own making.
inline constexpr Dorvik::GUID IID_IEventHandler = {0x5B0E3C71, 0x2F4A, 0x4D8E,
                                                   {0x9A, 0x61, 0x7C, 0x3D, 0x2E, 0x8F, 0x1B, 0x04}};

class IEventHandler : public Dorvik::IUnknown {
 public:
  // first and second are Fire's values, passed on unchanged.
  virtual void OnEvent(const std::string& eventName, std::intptr_t first, std::intptr_t second) = 0;

 protected:
  ~IEventHandler() = default;
};

class IEventManager : public Dorvik::IUnknown {
 public:
  // Appends; subscribing twice runs the handler twice.
  virtual void Subscribe(const std::string& eventName, IEventHandler* handler, const std::string& cookie) = 0;
  // Removes the first subscription with this cookie; none: nothing happens.
  virtual void Unsubscribe(const std::string& cookie) = 0;
  // Calls every handler of the name in subscription order; a handler's
  // exception passes through.
  virtual void Fire(const std::string& eventName, std::intptr_t first, std::intptr_t second) = 0;

 protected:
  ~IEventManager() = default;
};
