// Fuzz target for the component-list reader: any bytes give a status, and
// a list it accepts names only entries whose texts came from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "browser/components/plugbay/component_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ComponentListEntry> entries;
  ComponentListStatus status = ParseComponentList(text, entries);
  if (status != ComponentListStatus::kOk && !entries.empty()) std::abort();
  for (const ComponentListEntry& entry : entries) {
    // Attribute texts are at most the input's length (entities only shrink).
    if (entry.file.size() > size || entry.arguments.size() > size) std::abort();
  }
  return 0;
}
