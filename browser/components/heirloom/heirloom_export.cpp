// The library's one export.
#include "browser/components/heirloom/heirloom.h"

// Makes a new Heirloom only for IID_IComponent. Once object is known to be non-null, *object is
// cleared before the iid checks, so every later failure leaves it null.
extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!object) return Dorvik::E_INVALIDARG;
  *object = nullptr;
  if (!iid) return Dorvik::E_INVALIDARG;
  if (!(*iid == IID_IComponent)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IComponent*>(new ComObject<Heirloom>());
  return Dorvik::S_OK;
}
