// What every script component asks of its manager while it initialises:
// the event manager it may not start without, and the object manager that
// binds it into pages when the list loads one.
#pragma once

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/ibindery.h"
#include "browser/components/public/ievent_manager.h"
#include "browser/components/public/iplugbay.h"

namespace Dorvik {

// A counted reference to the manager's "EventManager"; NullException
// "EventManager对象为空 " when there is none or it is no event manager.
inline IEventManager* AcquireEventManager(IPlugbay* manager) {
  Dorvik::IUnknown* service = manager->GetService("EventManager");
  void* view = nullptr;
  if (!service || !Succeeded(service->QueryInterface(IID_IEventManager, &view)) || !view) {
    DORVIK_THROW(NullExceptionImpl, "EventManager对象为空 ");
  }
  return static_cast<IEventManager*>(view);
}

// Hands the object to the "Bindery" service when the list loaded one; the
// object manager keeps its own reference through SetObjectManager.
inline void RegisterWithObjectManager(IPlugbay* manager, ICefV8Object* object) {
  Dorvik::IUnknown* service = manager->GetService("Bindery");
  void* view = nullptr;
  if (!service || !Succeeded(service->QueryInterface(IID_IBindery, &view)) || !view) return;
  auto* objects = static_cast<IBindery*>(view);
  objects->RegisterObject(object);
  objects->Release();
}

}  // namespace Dorvik
