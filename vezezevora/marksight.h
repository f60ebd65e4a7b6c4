// The two functions libmarksight.so exports: make a recognition object and
// free it.
#pragma once

#include "vezezevora/vezezevora_i.h"

#define MARKSIGHT_EXPORT __attribute__((visibility("default")))

extern "C" {
// A new object, or null when it could not be allocated.
MARKSIGHT_EXPORT CVezezeVoraI* CreateAnswerCdObject();
// Deletes an object made by CreateAnswerCdObject; null is fine. Returns 0.
MARKSIGHT_EXPORT int ReleaseAnswerCdObject(void* object);
}
