#include "browser/components/jsloader/js_components.h"

#include <dlfcn.h>

#include <exception>
#include <mutex>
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
  IPlugbay* manager = nullptr;  // one reference
};

struct LoaderState {
  std::mutex lock;
  std::vector<ContextManager> live;
  // Managers of released contexts, still reachable so that nothing in them
  // counts as leaked; never uninitialised.
  std::vector<IPlugbay*> retired;
  ICefV8Object* serviceObject = nullptr;  // of the latest context; one reference
  void* plugbayModule = nullptr;          // opened once, never closed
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

bool Known(const LoaderState& state, const web::RefPtr<web::V8Context>& context) {
  for (const ContextManager& entry : state.live) {
    if (entry.context->IsSame(context)) return true;
  }
  return false;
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

  bool bound = false;
  void* handlerView = nullptr;
  Dorvik::IUnknown* bindery = manager->GetService("Bindery");
  if (bindery && Dorvik::Succeeded(bindery->QueryInterface(IID_ICefV8ContextHandler, &handlerView))) {
    auto* handler = static_cast<ICefV8ContextHandler*>(handlerView);
    handler->OnContextCreated(context);
    state.live.push_back({context, manager});
    handler->Release();
    bound = true;
  } else {
    state.retired.push_back(manager);
  }

  void* objectView = nullptr;
  Dorvik::IUnknown* heirloom = manager->GetService("Heirloom");
  if (heirloom && Dorvik::Succeeded(heirloom->QueryInterface(IID_ICefV8Object, &objectView))) {
    if (state.serviceObject) state.serviceObject->Release();
    state.serviceObject = static_cast<ICefV8Object*>(objectView);
    // The host has no task texts of its own to hand on.
    state.serviceObject->SetTaskParams("", "", "", "", "", "", "");
  }
  return bound;
}

void DropJsComponents(const web::RefPtr<web::V8Context>& context) {
  if (!context) return;
  LoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  for (auto it = state.live.begin(); it != state.live.end(); ++it) {
    if (it->context->IsSame(context)) {
      state.retired.push_back(it->manager);
      state.live.erase(it);
      return;
    }
  }
}

bool HasJsComponents(const web::RefPtr<web::V8Context>& context) {
  if (!context) return false;
  LoaderState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return Known(state, context);
}

}  // namespace jscomponents
