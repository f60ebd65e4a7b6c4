// web::LoadBrowserEngineModule; see engine_module.h.
#include "platform/web/engine_module.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace web {

BrowserEngineMaker LoadBrowserEngineModule(const std::string& path, std::string* why) {
  static std::mutex lock;
  static std::map<std::string, BrowserEngineMaker> loaded;
  std::lock_guard guard(lock);
  if (auto found = loaded.find(path); found != loaded.end()) return found->second;
  // Local: the module's symbols stay its own; the toolkit and the Windows
  // layer it shares with the program are the program's copies already.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    if (why) *why = dlerror();
    return nullptr;
  }
  auto maker = reinterpret_cast<BrowserEngineMaker>(dlsym(module, kBrowserEngineMakerSymbol));
  if (!maker) {
    if (why) *why = path + ": no " + kBrowserEngineMakerSymbol;
    dlclose(module);
    return nullptr;
  }
  loaded.emplace(path, maker);
  return maker;
}

}  // namespace web
