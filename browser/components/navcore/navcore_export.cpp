// The library's one export.
#include "browser/components/navcore/navcore.h"

// extern "C" keeps the name unmangled so dlsym finds it as "CreateObject", and default visibility
// keeps it exported.
extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
  if (!(*iid == IID_IComponent)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IComponent*>(new ComObject<Navcore>());
  return Dorvik::S_OK;
}
