// Feeds arbitrary text to the update description reader: it must never
// crash, and a description it accepts must not call its own newest version
// an update.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "setup/update/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  update::sUpdateInfo info;
  const int result = update::ParseUpdateDescription(std::string_view(reinterpret_cast<const char*>(data), size), info);
  if (result != 0 && result != 1) std::abort();
  if (result == 1 && !info.Version.empty() && update::CompareVersions(info, info.Version) != update::kNoUpdate) {
    std::abort();
  }
  return 0;
}
