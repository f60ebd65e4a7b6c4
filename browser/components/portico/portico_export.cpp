// The library's one export.
#include "browser/components/portico/portico.h"

// Creates a new Portico as IComponent only for that interface ID. A null argument or another ID
// returns an error without creating anything.
extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
  if (!(*iid == IID_IComponent)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IComponent*>(new ComObject<Portico>());
  return Dorvik::S_OK;
}
