/*
 * Implements a component that registers itself as the "Portico" service and as a script object
 * with the object manager. It can also load an init script from the file its arguments name. Init
 * takes an event manager reference, reads the script and registers; Uninit removes the service and
 * drops the event manager. Execute answers "add" and raises "onadd" through the object manager,
 * but only once SetObjectManager has supplied one.
 */
#include "browser/components/portico/portico.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>

#include "browser/components/public/component_services.h"
#include "browser/components/public/component_path.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/logger.h"

Portico::~Portico() {
  if (m_objectManager) m_objectManager->Release();
  if (m_eventManager) m_eventManager->Release();
}

Dorvik::HRESULT Portico::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
    *object = static_cast<IComponent*>(this);
  } else if (iid == IID_ICefV8Object) {
    *object = static_cast<ICefV8Object*>(this);
  } else {
    return Dorvik::E_NOINTERFACE;
  }
  return Dorvik::S_OK;
}

bool Portico::IsExistFile(const std::string& fileName) {
  try {
    if (fileName.empty()) DORVIK_THROW(ArgumentNullExceptionImpl, "IsExistFile 参数filename不能为空 ");
    struct stat info;
    // A successful stat means the name exists, as a file or a folder. ENOENT and ENOTDIR mean it
    // does not, and any other errno throws, only to be caught below and turned into false.
    if (stat(fileName.c_str(), &info) == 0) return true;
    if (errno != ENOENT && errno != ENOTDIR) DORVIK_THROW_SYSTEM("FindFirstFile failed! ");
    return false;
  } catch (const Dorvik::Exception&) {
    return false;
  }
}

void Portico::Init(IPlugbay* manager, const std::string& arguments) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Init 参数manager不能为空 ");
  // The new reference is acquired before the old one is released, so a repeated Init swaps one for
  // the other.
  IEventManager* eventManager = Dorvik::AcquireEventManager(manager);
  if (m_eventManager) m_eventManager->Release();
  m_eventManager = eventManager;

  if (!arguments.empty()) {
    std::string path = Dorvik::ResolveComponentPath(arguments);
    std::ifstream file;
    // When the file is missing the stream stays closed and the warning is logged; m_initScript
    // keeps whatever it already held.
    if (IsExistFile(path)) file.open(path, std::ios::binary);
    if (file.is_open()) {
      m_initScript.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
      Logger::Instance().LogWarn("external object javascript file not exists, %s", path.c_str());
    }
  }

  Dorvik::RegisterWithObjectManager(manager, static_cast<ICefV8Object*>(this));
  manager->RegisterService("Portico", static_cast<IComponent*>(this));
  m_manager = manager;
}

void Portico::Uninit(IPlugbay* manager) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Uninit 参数manager不能为空 ");
  // Unregisters through the manager saved by Init rather than the argument. Before Init, or after
  // an earlier Uninit, there is none.
  if (m_manager) m_manager->UnregisterService("Portico");
  m_manager = nullptr;
  if (m_eventManager) m_eventManager->Release();
  m_eventManager = nullptr;
}

bool Portico::GetFunctionNames(std::vector<std::string>& names) {
  names.push_back("add");
  return !names.empty();
}

bool Portico::GetEventNames(std::vector<std::string>& names) {
  names.push_back("onadd");
  return !names.empty();
}

bool Portico::Execute(const std::string& name, const web::V8ValueList& arguments, web::RefPtr<web::V8Value>& result) {
  if (name != "add") return false;
  // A missing or null argument counts as 0. Example: add(2147483647, 1) sums to 2147483648 as
  // unsigned, which becomes -2147483648 as int32.
  auto operand = [&](std::size_t i) -> std::uint32_t {
    return i < arguments.size() && arguments[i] ? static_cast<std::uint32_t>(arguments[i]->GetIntValue()) : 0u;
  };
  // Unsigned, so that the sum wraps instead of overflowing.
  result = web::V8Value::CreateInt(static_cast<std::int32_t>(operand(0) + operand(1)));
  if (m_objectManager) {
    V8ValueHolderList values{std::make_shared<V8ValueHolder>(std::int32_t{1}),
                             std::make_shared<V8ValueHolder>(std::int32_t{2})};
    m_objectManager->FireEvent(this, "onadd", values);
  }
  return true;
}

void Portico::SetObjectManager(IBindery* manager) {
  // AddRef comes before Release so that passing the current manager again never drops its last
  // reference.
  if (manager) manager->AddRef();
  if (m_objectManager) m_objectManager->Release();
  m_objectManager = manager;
}
