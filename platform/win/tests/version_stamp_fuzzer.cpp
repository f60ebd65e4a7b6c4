// Feeds arbitrary bytes to the ELF version-note reader: it must never read
// out of bounds, and a version it returns must be a short one-line text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/version_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto version = win::ParseVersionStamp(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!version) return 0;
  if (version->empty() || version->size() > 255) std::abort();
  for (unsigned char c : *version) {
    if (c < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
