/*
 * Finds the built test components and program folder beside the test executable, loads
 * libplugbay.so to make managers through its exported CreateObject, and checks whether a library
 * is mapped.
 */
#include "browser/components/tests/component_test_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "testing/test_env.h"

namespace componenttest {

std::string TestComponentDir() { return testenv::ExecutableDir() + "/test-components"; }

std::string ProgramDir() { return testenv::ExecutableDir() + "/../../bin/vuRaduviv"; }

Dorvik::HRESULT Journal::QueryInterface(Dorvik::REFIID iid, void** object) {
  if (!object) return Dorvik::E_INVALIDARG;
  if (iid == Dorvik::IID_IUnknown || iid == IID_ITestJournal) {
    *object = static_cast<ITestJournal*>(this);
    return Dorvik::S_OK;
  }
  *object = nullptr;
  return Dorvik::E_NOINTERFACE;
}

PlugbayLibrary::PlugbayLibrary() {
  // RTLD_NOW resolves every symbol at once, so an unresolved one fails here.
  m_module = dlopen((ProgramDir() + "/libplugbay.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_module) {
    // The failure is recorded but the test continues; createObject stays null, so NewManager
    // returns null.
    ADD_FAILURE() << dlerror();
    return;
  }
  createObject = reinterpret_cast<CreateObjectFunction>(dlsym(m_module, "CreateObject"));
  EXPECT_NE(createObject, nullptr);
}

PlugbayLibrary::~PlugbayLibrary() {
  // Code of objects made through the library goes when it is unmapped, so they must not outlive
  // this.
  if (m_module) dlclose(m_module);
}

IPlugbay* PlugbayLibrary::NewManager(Journal* journal) {
  void* object = nullptr;
  if (!createObject || createObject(&IID_IPlugbay, &object) != Dorvik::S_OK) return nullptr;
  auto* manager = static_cast<IPlugbay*>(object);
  if (journal) manager->RegisterService("Journal", journal);
  return manager;
}

std::string WriteList(const std::string& text, const std::string& name) {
  std::string path = testenv::MakeTempDir("list") + "/" + name;
  testenv::WriteFile(path, text);
  return path;
}

bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD never loads; it returns a handle only for a library already mapped, raising its
  // count, hence the dlclose.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!module) return false;
  dlclose(module);
  return true;
}

}  // namespace componenttest
