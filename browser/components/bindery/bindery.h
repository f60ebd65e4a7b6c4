// The object manager (libBindery.so's object): keeps the script objects
// that components register, builds each under `window` of every new script
// context with one read-only function per native function, routes script
// calls back to the object whose script object is `this`, and delivers
// events fired on any thread to the page's handler functions on the render
// thread. See ibindery.h for the interfaces.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/public/ibindery.h"
#include "browser/components/public/ievent_manager.h"
#include "browser/components/public/iplugbay.h"

class Bindery : public IComponent, public IBindery, public ICefV8ContextHandler {
 public:
  // The handler of every function the manager makes; finds the bound object
  // by the call's `this`.
  class V8Handler : public web::V8Handler {
   public:
    explicit V8Handler(Bindery* owner) : m_owner(owner) {}
    bool Execute(const std::string& name, web::RefPtr<web::V8Value> object, const web::V8ValueList& arguments,
                 web::RefPtr<web::V8Value>& retval, std::string& exception) override;
    // The manager went away before the page's functions did.
    void Detach() { m_owner = nullptr; }

   private:
    Bindery* m_owner;
  };

  struct BoundObject {
    ICefV8Object* object = nullptr;  // one reference
    web::RefPtr<web::V8Value> scriptObject;
    web::RefPtr<web::V8Context> context;
  };

  Bindery() = default;
  virtual ~Bindery();
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  // IComponent: the arguments are not used.
  void Init(IPlugbay* manager, const std::string& arguments) override;
  void Uninit(IPlugbay* manager) override;

  bool RegisterObject(ICefV8Object* object) override;
  void FireEvent(ICefV8Object* object, const std::string& eventName, const V8ValueHolderList& arguments) override;

  void OnContextCreated(web::RefPtr<web::V8Context> context) override;
  void OnContextReleased(web::RefPtr<web::V8Context> context) override;

  // The path under `parent` ("a.b" nests), made of new plain objects where
  // a part is missing and reusing what exists; null when a part cannot be
  // made. Needs a current context.
  static web::RefPtr<web::V8Value> GetOrCreatePath(const web::RefPtr<web::V8Value>& parent, const std::string& path);

  // The script exception text for whatever the current exception is; call
  // only inside a catch block.
  static std::string CurrentExceptionText();

  const std::map<std::string, BoundObject>& BoundObjects() const { return m_objects; }

  // Dorvik::IUnknown: one count for every view (ComObject supplies these).
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;

 private:
  // On the render thread, the posted half of FireEvent.
  void DeliverEvent(ICefV8Object* object, const std::string& eventName, const V8ValueHolderList& arguments);
  void ReleaseBoundObjects();

  IPlugbay* m_manager = nullptr;             // not counted
  IEventManager* m_eventManager = nullptr;   // one reference
  std::map<std::string, BoundObject> m_objects;
  std::vector<std::weak_ptr<V8Handler>> m_handlers;
};
