// The library's one export.
#include "browser/components/plugbay/plugbay.h"

// Hands out a new Plugbay as IPlugbay for that one interface ID. A null argument or any other ID
// returns an error and creates nothing.
extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
  if (!(*iid == IID_IPlugbay)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IPlugbay*>(new ComObject<Plugbay>());
  return Dorvik::S_OK;
}
