// The library's one export.
#include "standins/fetchtask/fetchtask.h"

// Exported unmangled as CreateObject so a loader can find it with dlsym; every call is passed on
// to FetchtaskCreateObject unchanged.
extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  return FetchtaskCreateObject(iid, object);
}
