// A component manager of the tests' own: the service registry only, owned
// by the test on its stack (counted for show). Components under test find
// and register their services through it as they would through Plugbay.
#pragma once

#include <map>
#include <string>

#include "browser/components/public/iplugbay.h"

namespace componenttest {

class FakePlugbay final : public IPlugbay {
 public:
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override {
    if (!object) return Dorvik::E_INVALIDARG;
    *object = nullptr;
    if (iid != Dorvik::IID_IUnknown && iid != IID_IPlugbay) return Dorvik::E_NOINTERFACE;
    *object = static_cast<IPlugbay*>(this);
    return Dorvik::S_OK;
  }
  long AddRef() override { return 2; }
  long Release() override { return 1; }
  void Init(const std::string&) override {}
  void Uninit() override {}
  bool RegisterService(const std::string& name, Dorvik::IUnknown* object) override {
    return services.emplace(name, object).second;
  }
  bool UnregisterService(const std::string& name) override { return services.erase(name) == 1; }
  Dorvik::IUnknown* GetService(const std::string& name) override {
    auto found = services.find(name);
    return found == services.end() ? nullptr : found->second;
  }
  Dorvik::IUnknown* FirstService() override { return nullptr; }
  Dorvik::IUnknown* NextService() override { return nullptr; }

  std::map<std::string, Dorvik::IUnknown*> services;
};

}  // namespace componenttest
