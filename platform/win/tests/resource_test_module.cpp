// Test library: reports the resource embedded in itself, as a component
// library looks up its own resources.
#include <cstddef>

#include "platform/win/resource.h"

extern "C" __attribute__((visibility("default"))) const char* ResourceTestModuleFind(std::size_t* size) {
  auto bytes = win::FindResource("text", "module");
  if (!bytes) return nullptr;
  *size = bytes->size();
  return bytes->data();
}
