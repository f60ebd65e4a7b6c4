/*
 * Loads the components named in a list file, keeps a name-to-object service registry, and owns the
 * event manager it registers there. Init creates the event manager once, then reads and parses the
 * list. For each enabled entry it opens the library, creates the component with CreateObject and
 * calls its Init, keeping the record only when Init succeeds. Uninit reverses this in three passes
 * (every Uninit, then every Release, then every dlclose), then takes the event manager out of the
 * registry and releases it. FirstService and NextService share one cursor, which any removal of
 * the entry it points at resets.
 */
#include "browser/components/plugbay/plugbay.h"

#include <cerrno>
#include <exception>

#include <dlfcn.h>

#include "browser/components/plugbay/component_list.h"
#include "browser/components/plugbay/event_manager.h"
#include "browser/components/public/component_path.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/logger.h"

namespace {

constexpr char kEventManagerName[] = "EventManager";

// The pointer is taken by reference so that the single reference is dropped once and the member
// reads null afterwards. A later call, such as the destructor after Uninit, then does nothing.
void ReleaseEventManager(EventManager*& manager) {
  if (!manager) return;
  static_cast<IEventManager*>(manager)->Release();
  manager = nullptr;
}

}  // namespace

Plugbay::~Plugbay() { ReleaseEventManager(m_eventManager); }

Dorvik::HRESULT Plugbay::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  if (iid == Dorvik::IID_IUnknown || iid == IID_IPlugbay) {
    *object = static_cast<IPlugbay*>(this);
    return Dorvik::S_OK;
  }
  return Dorvik::E_NOINTERFACE;
}

void Plugbay::Init(const std::string& configFileName) {
  if (configFileName.empty()) DORVIK_THROW(ArgumentExceptionImpl, "参数configFileName不能为空");

  // Only the first Init creates and registers the manager; a repeated Init reuses it, so the name
  // is registered once.
  if (!m_eventManager) {
    m_eventManager = new ComObject<EventManager>();
    RegisterService(kEventManagerName, static_cast<IEventManager*>(m_eventManager));
  }

  std::string text;
  std::vector<ComponentListEntry> entries;
  // The status starts as kMalformed so that an unreadable file reports the same invalid-path error
  // as an unparseable one.
  ComponentListStatus status = ComponentListStatus::kMalformed;
  if (ReadComponentListFile(configFileName, text)) status = ParseComponentList(text, entries);
  if (status == ComponentListStatus::kMalformed) {
    DORVIK_THROW(ArgumentExceptionImpl,
                 Dorvik::FormatMessageArgs("参数configFileName指定的路径\"{0}\"无效", {configFileName}));
  }
  if (status == ComponentListStatus::kWrongRoot) DORVIK_THROW(ExceptionImpl, "无效的XML文件");

  // Components start in list order. An exception from one entry leaves the components already
  // started in m_components.
  for (const ComponentListEntry& entry : entries) {
    if (!entry.enabled) continue;
    ComponentRecord record;
    LoadComponentModule(entry.file, &record);
    try {
      record.object->Init(this, entry.arguments);
    } catch (...) {
      // A component that failed to start is not kept: release it, then let
      // its library go (dlopen counts, so a library other records loaded
      // stays), and pass the exception on.
      record.object->Release();
      dlclose(record.module);
      throw;
    }
    m_components.push_back(record);
  }
}

void Plugbay::LoadComponentModule(const std::string& fileName, ComponentRecord* record) {
  if (fileName.empty()) DORVIK_THROW(ArgumentExceptionImpl, "fileName不能为空");
  if (!record) DORVIK_THROW(ArgumentNullExceptionImpl, "component");

  std::string path = Dorvik::ResolveComponentPath(fileName);
  // errno is cleared so that a nonzero value afterwards comes from this load. When it stays zero,
  // or no path resolved, ENOENT is reported instead.
  errno = 0;
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    int code = errno ? errno : ENOENT;
    const char* reason = path.empty() ? "no path" : dlerror();
    Logger::Instance().LogError("component %s (%s) not loaded: %s", fileName.c_str(), path.c_str(),
                                reason ? reason : "");
    DORVIK_THROW_SYSTEM_CODE(Dorvik::FormatMessageArgs("加载组件失败，路径：{0}", {fileName}), code);
  }

  // Clears any stale error so that the dlerror after dlsym describes this lookup.
  dlerror();
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(module, "CreateObject"));
  if (!create) {
    const char* reason = dlerror();
    Logger::Instance().LogError("component %s has no CreateObject: %s", fileName.c_str(), reason ? reason : "");
    dlclose(module);
    DORVIK_THROW_SYSTEM_CODE(Dorvik::FormatMessageArgs("获取{0}模块的CreateObject导出函数失败", {fileName}), ENOENT);
  }

  void* object = nullptr;
  // A failed or null creation unloads the library again before throwing, so nothing stays loaded.
  if (create(&IID_IComponent, &object) != Dorvik::S_OK || !object) {
    dlclose(module);
    DORVIK_THROW(ExceptionImpl, "创建IComponent失败");
  }

  record->fileName = fileName;
  record->module = module;
  record->object = static_cast<IComponent*>(object);
}

void Plugbay::Uninit() {
  for (const ComponentRecord& record : m_components) {
    // Checked before anything is torn down, so a null object throws while every component is still
    // loaded and listed.
    if (!record.object) DORVIK_THROW(NullExceptionImpl, "Component.object");
  }
  // Every component is told, then released, before any library goes: an
  // object of a later component may hold a reference into an earlier
  // library. The first exception of a component's Uninit passes on once
  // everything is unloaded.
  std::vector<ComponentRecord> components;
  // Swapping empties the member first, so a second Uninit finds nothing to tear down.
  components.swap(m_components);
  std::exception_ptr failure;
  for (const ComponentRecord& record : components) {
    try {
      record.object->Uninit(this);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  for (const ComponentRecord& record : components) record.object->Release();
  for (const ComponentRecord& record : components) {
    if (record.module) dlclose(record.module);
  }
  // The registry would otherwise name a released object.
  auto events = m_services.find(kEventManagerName);
  // The entry is removed only if it still names this manager; another object registered under that
  // name is left alone.
  if (m_eventManager && events != m_services.end() && events->second == static_cast<IEventManager*>(m_eventManager)) {
    // The shared cursor would dangle after erase, so it is parked at end, where NextService
    // returns null.
    if (m_cursor == events) m_cursor = m_services.end();
    m_services.erase(events);
  }
  ReleaseEventManager(m_eventManager);
  if (failure) std::rethrow_exception(failure);
}

bool Plugbay::RegisterService(const std::string& name, Dorvik::IUnknown* object) {
  if (name.empty()) DORVIK_THROW(ArgumentExceptionImpl, "name不能为空");
  if (!object) DORVIK_THROW(ArgumentNullExceptionImpl, "serviceObject不能为Null");
  // emplace keeps an existing entry, so a taken name returns false and the old object stays. No
  // reference is taken on the new object.
  return m_services.emplace(name, object).second;
}

bool Plugbay::UnregisterService(const std::string& name) {
  if (name.empty()) DORVIK_THROW(ArgumentExceptionImpl, "name不能为空");
  auto it = m_services.find(name);
  if (it == m_services.end()) return false;
  if (m_cursor == it) m_cursor = m_services.end();
  m_services.erase(it);
  return true;
}

Dorvik::IUnknown* Plugbay::GetService(const std::string& name) {
  if (name.empty()) DORVIK_THROW(ArgumentExceptionImpl, "name不能为空");
  auto it = m_services.find(name);
  return it == m_services.end() ? nullptr : it->second;
}

Dorvik::IUnknown* Plugbay::FirstService() {
  m_cursor = m_services.begin();
  return m_cursor == m_services.end() ? nullptr : m_cursor->second;
}

// Returns null before any FirstService call, because the cursor starts at end, and keeps returning
// null once the walk has passed the last entry.
Dorvik::IUnknown* Plugbay::NextService() {
  if (m_cursor == m_services.end()) return nullptr;
  ++m_cursor;
  return m_cursor == m_services.end() ? nullptr : m_cursor->second;
}
