// The window.external object (libPortico.so's object): a component whose
// arguments name a script file that the object manager runs in every new
// context as this object's init script, and the sample script object
// "external1" with the function "add" and the event "onadd".
#pragma once

#include <string>
#include <vector>

#include "browser/components/public/ibindery.h"
#include "browser/components/public/ievent_manager.h"
#include "browser/components/public/iplugbay.h"

class Portico : public IComponent, public ICefV8Object {
 public:
  Portico() = default;
  virtual ~Portico();
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  // arguments: the script file, resolved like a component file; a missing
  // file is logged and leaves the object without a script.
  void Init(IPlugbay* manager, const std::string& arguments) override;
  void Uninit(IPlugbay* manager) override;

  std::string GetName() override { return "external1"; }
  bool GetFunctionNames(std::vector<std::string>& names) override;
  bool GetEventNames(std::vector<std::string>& names) override;
  std::string GetInitScript() override { return m_initScript; }
  // "add": the 32-bit sum of the first two arguments (missing ones count as
  // 0), then "onadd" with 1 and 2. Other names do nothing.
  bool Execute(const std::string& name, const web::V8ValueList& arguments, web::RefPtr<web::V8Value>& result) override;
  void SetObjectManager(IBindery* manager) override;
  void RaiseCorrectTask(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&) override {}
  void SetTaskParams(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&, const std::string&) override {}

  // Whether a file or folder of that name exists; false for an empty name
  // and on any failure, never an exception.
  static bool IsExistFile(const std::string& fileName);

  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;

 private:
  IPlugbay* m_manager = nullptr;            // not counted
  IEventManager* m_eventManager = nullptr;  // one reference
  IBindery* m_objectManager = nullptr;      // one reference
  std::string m_initScript;
};
