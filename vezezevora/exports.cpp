// The exported entry points of libmarksight.so; everything else in the
// library is hidden.
#include "vezezevora/marksight.h"

#include <new>

#include "vezezevora/vezezevora_h.h"

CVezezeVoraI* CreateAnswerCdObject() { return new (std::nothrow) CVezezeVoraH(); }

int ReleaseAnswerCdObject(void* object) {
  delete static_cast<CVezezeVoraI*>(object);
  return 0;
}
