#include "browser/components/jsloader/js_components.h"

#include <dlfcn.h>

#include <exception>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/ibindery.h"
#include "browser/components/public/iplugbay.h"
#include "browser/components/public/logger.h"

namespace jscomponents {
namespace {

struct ContextManager {
  web::RefPtr<web::V8Context> context;
  IPlugbay* manager = nullptr;              // one reference
  ICefV8Object* serviceObject = nullptr;    // "Heirloom", one reference; may be null
  bool bound = false;                       // "Bindery" bound the objects into the context
};

struct LoaderState {
  std::mutex lock;
  std::vector<ContextManager> entries;
  // Managers whose last release by the loader left them alive: something
  // else still holds them.
  std::size_t outliving = 0;
  // Libraries of loaded components, kept mapped for the process's life:
  // script functions of a released page are finalised by the script
  // engine's collector later, and tasks posted by a component may still be
  // queued, both running code of the component's library.
  std::set<const void*> pinned;
  void* plugbayModule = nullptr;  // opened once, never closed
  CreateObjectFunction createObject = nullptr;
};

// Never destroyed: components of live contexts may still run while static
// objects are destroyed at exit, and their libraries must stay loaded.
LoaderState& State() {
  static LoaderState* state = new LoaderState();
  return *state;
}

// Under the lock. Null (logged) when the library or its export is missing.
CreateObjectFunction PlugbayCreateObject(LoaderState& state) {
  if (state.createObject) return state.createObject;
  if (!state.plugbayModule) {
    std::string folder = Helper::GetExeDirectory();
    if (folder.empty()) {
      Logger::Instance().LogError("load component manager fail: no program folder");
      return nullptr;
    }
    std::string path = folder + "/libplugbay.so";
    state.plugbayModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!state.plugbayModule) {
      const char* why = dlerror();
      Logger::Instance().LogError("load component manager [%s] fail: %s", path.c_str(), why ? why : "");
      return nullptr;
    }
  }
  state.createObject = reinterpret_cast<CreateObjectFunction>(dlsym(state.plugbayModule, "CreateObject"));
  if (!state.createObject) Logger::Instance().LogError("component manager has no CreateObject");
  return state.createObject;
}

// Under the lock: one more reference, never dropped, on the library that
// holds the object's code (found through its virtual table).
void PinLibraryOf(LoaderState& state, Dorvik::IUnknown* object) {
  if (!object) return;
  const void* table = *reinterpret_cast<void* const*>(object);
  Dl_info info{};
  if (!dladdr(table, &info) || !info.dli_fname || !info.dli_fbase) return;
  if (state.pinned.count(info.dli_fbase)) return;
  if (dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)) state.pinned.insert(info.dli_fbase);
}

void PinServices(LoaderState& state, IPlugbay* manager) {
  for (Dorvik::IUnknown* service = manager->FirstService(); service; service = manager->NextService()) {
    PinLibraryOf(state, service);
  }
}

bool Known(const LoaderState& state, const web::RefPtr<web::V8Context>& context) {
  for (const ContextManager& entry : state.entries) {
    if (entry.bound && entry.context->IsSame(context)) return true;
  }
  return false;
}

// Under the lock, with the context still valid: the objects bound into the
// context let go of it and of each other, the service object is returned,
// and the manager uninitialises and releases its components.
void Release(LoaderState& state, ContextManager& entry) {
  Logger& log = Logger::Instance();
  void* handlerView = nullptr;
  Dorvik::IUnknown* bindery = entry.bound ? entry.manager->GetService("Bindery") : nullptr;
  if (bindery && Dorvik::Succeeded(bindery->QueryInterface(IID_ICefV8ContextHandler, &handlerView))) {
    auto* handler = static_cast<ICefV8ContextHandler*>(handlerView);
    handler->OnContextReleased(entry.context);
    handler->Release();
  }
  if (entry.serviceObject) entry.serviceObject->Release();
  entry.serviceObject = nullptr;
  try {
    entry.manager->Uninit();
  } catch (const Dorvik::Exception& e) {
    log.LogError("release script components fail: %s", e.GetMessageText().c_str());
  } catch (const std::exception& e) {
    log.LogError("release script components fail: %s", e.what());
  }
  if (entry.manager->Release() > 0) {
    ++state.outliving;
    log.LogWarn("component manager of a released context is still held elsewhere");
  }
  entry.manager = nullptr;
}

}  // namespace

std::string JsComponentListPath() { return Helper::GetModuleDirectory() + "/config/jsobject.xml"; }

bool LoadJsComponents(web::RefPtr<web::V8Context> context) {
  if (!context) return false;
  LoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (Known(state, context)) return false;

  IPlugbay* manager = nullptr;
  CreateObjectFunction create = PlugbayCreateObject(state);
  if (!create || !Dorvik::Succeeded(create(&IID_IPlugbay, reinterpret_cast<void**>(&manager))) || !manager) {
    return false;
  }
  // A list that fails part way (a component missing or refusing to start)
  // still leaves the components before it working: the page gets those.
  try {
    manager->Init(JsComponentListPath());
  } catch (const Dorvik::Exception& e) {
    Logger::Instance().LogError("load script components fail: %s", e.GetMessageText().c_str());
  } catch (const std::exception& e) {
    Logger::Instance().LogError("load script components fail: %s", e.what());
  }
  PinServices(state, manager);

  ContextManager entry;
  entry.context = context;
  entry.manager = manager;
  void* handlerView = nullptr;
  Dorvik::IUnknown* bindery = manager->GetService("Bindery");
  if (bindery && Dorvik::Succeeded(bindery->QueryInterface(IID_ICefV8ContextHandler, &handlerView))) {
    auto* handler = static_cast<ICefV8ContextHandler*>(handlerView);
    handler->OnContextCreated(context);
    handler->Release();
    entry.bound = true;
  }

  void* objectView = nullptr;
  Dorvik::IUnknown* heirloom = manager->GetService("Heirloom");
  if (heirloom && Dorvik::Succeeded(heirloom->QueryInterface(IID_ICefV8Object, &objectView))) {
    entry.serviceObject = static_cast<ICefV8Object*>(objectView);
    // The host has no task texts of its own to hand on.
    entry.serviceObject->SetTaskParams("", "", "", "", "", "", "");
  }
  // Kept even when nothing was bound, so that the context's release
  // releases it.
  state.entries.push_back(entry);
  return entry.bound;
}

void DropJsComponents(const web::RefPtr<web::V8Context>& context) {
  if (!context) return;
  LoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  std::vector<ContextManager> dropped;
  for (auto it = state.entries.begin(); it != state.entries.end();) {
    if (it->context->IsSame(context)) {
      dropped.push_back(*it);
      it = state.entries.erase(it);
    } else {
      ++it;
    }
  }
  for (ContextManager& entry : dropped) Release(state, entry);
}

bool HasJsComponents(const web::RefPtr<web::V8Context>& context) {
  if (!context) return false;
  LoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return Known(state, context);
}

std::size_t LiveJsComponentManagers() {
  LoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.entries.size() + state.outliving;
}

}  // namespace jscomponents
