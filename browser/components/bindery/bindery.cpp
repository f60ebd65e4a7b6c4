/*
 * Keeps the script objects that components register, keyed by name, and shows them to every new
 * script context. Init takes an event manager reference and registers this object as the "Bindery"
 * service. RegisterObject takes one reference per object. OnContextCreated builds each object's
 * path under the global object, gives it read-only functions that all share one fresh V8Handler,
 * and runs its init script. V8Handler::Execute maps a call's `this` back to the native object.
 * FireEvent posts DeliverEvent to the render thread. A context release or destruction empties the
 * map, so objects must register again.
 */
#include "browser/components/bindery/bindery.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "browser/components/public/component_services.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/logger.h"
#include "platform/win/codepage.h"

namespace {

// Keeps a counted object alive across a call that may release it.
template <class T>
class Hold {
 public:
  explicit Hold(T* object) : m_object(object) {
    if (m_object) m_object->AddRef();
  }
  ~Hold() {
    if (m_object) m_object->Release();
  }
  // Copying is deleted so that each AddRef is matched by exactly one Release.
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  T* m_object;
};

}  // namespace

// Detaching every live handler first makes functions still held by a page return false from
// Execute instead of reaching a freed manager.
Bindery::~Bindery() {
  for (auto& handler : m_handlers) {
    if (auto live = handler.lock()) live->Detach();
  }
  ReleaseBoundObjects();
  if (m_eventManager) m_eventManager->Release();
}

// IUnknown and IComponent share the IComponent view; for an unknown iid, *object is left
// unwritten.
Dorvik::HRESULT Bindery::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
    *object = static_cast<IComponent*>(this);
  } else if (iid == IID_IBindery) {
    *object = static_cast<IBindery*>(this);
  } else if (iid == IID_ICefV8ContextHandler) {
    *object = static_cast<ICefV8ContextHandler*>(this);
  } else {
    return Dorvik::E_NOINTERFACE;
  }
  return Dorvik::S_OK;
}

// A null manager throws before anything changes. Any earlier event manager is released, so calling
// Init twice still leaves one reference.
void Bindery::Init(IPlugbay* manager, const std::string&) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Init 参数manager不能为空 ");
  IEventManager* eventManager = Dorvik::AcquireEventManager(manager);
  if (m_eventManager) m_eventManager->Release();
  m_eventManager = eventManager;
  manager->RegisterService("Bindery", static_cast<IComponent*>(this));
  m_manager = manager;
}

void Bindery::Uninit(IPlugbay* manager) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Uninit 参数manager不能为空 ");
  // The manager this object registered with, whatever the caller passes.
  if (m_manager) m_manager->UnregisterService("Bindery");
  m_manager = nullptr;
  if (m_eventManager) m_eventManager->Release();
  m_eventManager = nullptr;
}

// Rejects null, an empty name, "window" and any name already held. Only on success does the map
// take a reference and the object get this manager. For example, a second object named
// "Pelio.OldJSService" returns false and is not counted.
bool Bindery::RegisterObject(ICefV8Object* object) {
  if (!object) return false;
  std::string name = object->GetName();
  if (name.empty() || name == "window" || m_objects.count(name)) return false;
  object->AddRef();
  m_objects[name].object = object;
  object->SetObjectManager(static_cast<IBindery*>(this));
  return true;
}

// Walks one dot-separated part per call. For "a.b" under the global object, "a" is reused or
// created, then the call recurses on "b". A leading dot or ".." gives an empty head and null.
web::RefPtr<web::V8Value> Bindery::GetOrCreatePath(const web::RefPtr<web::V8Value>& parent, const std::string& path) {
  std::size_t dot = path.find('.');
  std::string head = path.substr(0, dot);
  if (head.empty() || !parent || !parent->IsValid()) return nullptr;
  web::RefPtr<web::V8Value> child;
  if (parent->HasValue(head)) {
    child = parent->GetValue(head);
  } else {
    child = web::V8Value::CreateObject();
    if (!child || !parent->SetValue(head, child, web::V8_PROPERTY_ATTRIBUTE_NONE)) return nullptr;
  }
  // A trailing dot ends the path, so "a." returns "a".
  if (dot == std::string::npos || dot + 1 == path.size()) return child;
  return GetOrCreatePath(child, path.substr(dot + 1));
}

void Bindery::OnContextCreated(web::RefPtr<web::V8Context> context) {
  if (!context) return;
  web::V8ContextScope scope(context);
  web::RefPtr<web::V8Value> global = context->GetGlobal();
  // One handler per context, shared by every function made in it; the manager keeps only weak
  // pointers to it.
  auto handler = std::make_shared<V8Handler>(this);
  // Drops entries whose handler was freed, so the list does not grow with every context.
  m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(), [](const auto& h) { return h.expired(); }),
                   m_handlers.end());
  m_handlers.push_back(handler);
  Logger& log = Logger::Instance();
  // Name order: capital letters first, so "Pelio.OldJSService" exists
  // before the init script of "external1" runs.
  for (auto& [name, bound] : m_objects) {
    web::RefPtr<web::V8Value> scriptObject = GetOrCreatePath(global, name);
    if (!scriptObject) {
      log.LogWarn("Bind object [%s] fail", name.c_str());
      continue;
    }
    std::vector<std::string> functions;
    bound.object->GetFunctionNames(functions);
    for (const std::string& function : functions) {
      web::RefPtr<web::V8Value> value = web::V8Value::CreateFunction(function, handler);
      if (!value || !scriptObject->SetValue(function, value, web::V8_PROPERTY_ATTRIBUTE_READONLY)) {
        log.LogWarn("Bind function [%s] to object [%s] fail", function.c_str(), name.c_str());
      }
    }
    // The init script runs after the functions are attached, so it can call them. A failure is
    // only logged.
    std::string script = bound.object->GetInitScript();
    if (!script.empty()) {
      web::RefPtr<web::V8Value> ignored;
      std::string exception;
      if (!context->Eval(script, ignored, exception)) {
        log.LogWarn("Init javascript code for object [%s] fail, exception : %s", name.c_str(), exception.c_str());
      }
    }
    // Reached only when the path was built. An object whose path failed keeps whatever script
    // object and context it had before.
    bound.scriptObject = scriptObject;
    bound.context = context;
  }
}

void Bindery::OnContextReleased(web::RefPtr<web::V8Context>) {
  // Whatever the context: objects register again for a later one.
  ReleaseBoundObjects();
}

// The map is swapped out first, so it is already empty if a Release re-enters this manager. Script
// references are dropped before the native objects are released.
void Bindery::ReleaseBoundObjects() {
  std::map<std::string, BoundObject> objects;
  objects.swap(m_objects);
  for (auto& [name, bound] : objects) {
    bound.scriptObject = nullptr;
    bound.context = nullptr;
  }
  for (auto& [name, bound] : objects) bound.object->Release();
}

// Rethrows the current exception and names it by type. Dorvik::Exception is tried before
// std::exception. Null C strings give empty text.
std::string Bindery::CurrentExceptionText() {
  try {
    throw;
  } catch (const Dorvik::Exception& e) {
    return "Dorvik::Exception - " + e.GetMessageText();
  } catch (const std::exception& e) {
    return std::string("std::exception - ") + e.what();
  } catch (const std::wstring& text) {
    return win::WideToUtf8(text);
  } catch (const std::string& text) {
    return text;
  } catch (const wchar_t* text) {
    return win::WideToUtf8(text ? std::wstring_view(text) : std::wstring_view());
  } catch (const char* text) {
    return text ? text : "";
  } catch (...) {
    return "unknow exception";
  }
}

// Finds the target by identity of `this` in a linear scan. Returns false when detached, without
// `this`, or with no match; otherwise true, even when the object threw, in which case the text
// goes to `exception`. Hold keeps the target alive if the call releases the bound objects.
bool Bindery::V8Handler::Execute(const std::string& name, web::RefPtr<web::V8Value> object,
                                 const web::V8ValueList& arguments, web::RefPtr<web::V8Value>& retval,
                                 std::string& exception) {
  if (!m_owner || !object) return false;
  ICefV8Object* target = nullptr;
  for (const auto& [objectName, bound] : m_owner->m_objects) {
    if (bound.scriptObject && bound.scriptObject->IsSame(object)) {
      target = bound.object;
      break;
    }
  }
  if (!target) return false;
  Hold<ICefV8Object> hold(target);
  try {
    target->Execute(name, arguments, retval);
  } catch (...) {
    exception = CurrentExceptionText();
  }
  return true;
}

// May be called on any thread; the event is delivered later on the render thread.
void Bindery::FireEvent(ICefV8Object* object, const std::string& eventName, const V8ValueHolderList& arguments) {
  if (!object) return;
  // The task holds the manager and the object until it has run.
  AddRef();
  object->AddRef();
  bool posted = web::PostTask(web::ThreadId::kRenderer, [this, object, eventName, arguments] {
    DeliverEvent(object, eventName, arguments);
    object->Release();
    Release();
  });
  // The task will never run, so the references it would have dropped are released here.
  if (!posted) {
    object->Release();
    Release();
  }
}

// The holders are converted first, and a null holder becomes undefined. The event is dropped
// silently if the object is no longer bound under its name or a different object holds that name.
void Bindery::DeliverEvent(ICefV8Object* object, const std::string& eventName, const V8ValueHolderList& arguments) {
  web::V8ValueList values;
  values.reserve(arguments.size());
  for (const V8ValueHolderRef& holder : arguments) {
    values.push_back(holder ? holder->CreateV8Value() : web::V8Value::CreateUndefined());
  }
  std::string name = object->GetName();
  auto it = m_objects.find(name);
  if (it == m_objects.end() || !it->second.scriptObject || it->second.object != object) return;
  // Copies: the handler may release the bound objects.
  web::RefPtr<web::V8Value> scriptObject = it->second.scriptObject;
  web::RefPtr<web::V8Context> context = it->second.context;
  std::vector<std::string> events;
  // An object that reports no event list drops the event without a warning.
  if (!object->GetEventNames(events)) return;
  Logger& log = Logger::Instance();
  if (std::find(events.begin(), events.end(), eventName) == events.end()) {
    log.LogWarn("object [%s] do not have event [%s]", name.c_str(), eventName.c_str());
    return;
  }
  web::RefPtr<web::V8Value> function;
  {
    web::V8ContextScope scope(context);
    // If the context cannot be entered, the function stays null and the "invalid" warning below is
    // logged.
    function = scope.Entered() ? scriptObject->GetValue(eventName) : nullptr;
  }
  if (!function || !function->IsValid() || !function->IsFunction()) {
    log.LogWarn("object [%s] 's event [%s] is invalid", name.c_str(), eventName.c_str());
    return;
  }
  // The handler runs in the bound context with the script object as its `this`.
  if (!function->ExecuteFunctionWithContext(context, scriptObject, values)) {
    log.LogWarn("invoke object [%s] 's event [%s] return null", name.c_str(), eventName.c_str());
  }
}
