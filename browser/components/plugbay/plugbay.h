// The component manager (see iplugbay.h for the contract), the only object
// of libplugbay.so.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "browser/components/public/iplugbay.h"

class EventManager;

struct ComponentRecord {
  std::string fileName;        // the list's "file" text as written
  void* module = nullptr;      // the dlopen handle
  IComponent* object = nullptr;  // owns the reference CreateObject gave
};

class Plugbay : public IPlugbay {
 public:
  Plugbay() = default;
  virtual ~Plugbay();
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  void Init(const std::string& configFileName) override;
  void Uninit() override;
  bool RegisterService(const std::string& name, Dorvik::IUnknown* object) override;
  bool UnregisterService(const std::string& name) override;
  Dorvik::IUnknown* GetService(const std::string& name) override;
  Dorvik::IUnknown* FirstService() override;
  Dorvik::IUnknown* NextService() override;

  const std::vector<ComponentRecord>& Components() const { return m_components; }

 private:
  // Loads the library of one list entry and creates its component; on a
  // failure nothing stays loaded.
  void LoadComponentModule(const std::string& fileName, ComponentRecord* record);

  std::map<std::string, Dorvik::IUnknown*> m_services;
  std::vector<ComponentRecord> m_components;
  std::map<std::string, Dorvik::IUnknown*>::iterator m_cursor = m_services.end();
  EventManager* m_eventManager = nullptr;  // one reference
};
