// The component manager's interface: loads the components a list names and
// keeps the registry of named services through which components and the
// host find one another. The virtual order is part of the contract.
#pragma once

#include <string>

#include "browser/components/public/dorvik.h"

// {D5CFC38C-D4DA-4DCF-805B-6E816430F5C0}
inline constexpr Dorvik::GUID IID_IPlugbay = {0xD5CFC38C, 0xD4DA, 0x4DCF,
                                              {0x80, 0x5B, 0x6E, 0x81, 0x64, 0x30, 0xF5, 0xC0}};

class IPlugbay : public Dorvik::IUnknown {
 public:
  // Registers "EventManager", reads the list file (a path as given, not
  // against the program folder) and loads and initialises each enabled
  // component. Once per manager. Failures are Dorvik exceptions.
  virtual void Init(const std::string& configFileName) = 0;
  // Uninitialises every component, releases them all, then unloads their
  // libraries; releases the event manager.
  virtual void Uninit() = 0;
  // Services are not counted: the registry holds the pointer as given.
  virtual bool RegisterService(const std::string& name, Dorvik::IUnknown* object) = 0;
  virtual bool UnregisterService(const std::string& name) = 0;
  virtual Dorvik::IUnknown* GetService(const std::string& name) = 0;
  // Walk in name order; null past the end. Not while the registry changes.
  virtual Dorvik::IUnknown* FirstService() = 0;
  virtual Dorvik::IUnknown* NextService() = 0;

 protected:
  ~IPlugbay() = default;
};
