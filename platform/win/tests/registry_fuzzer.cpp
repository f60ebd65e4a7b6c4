// Feeds arbitrary bytes to the registry file parser. Whatever it accepts must
// write back to a text that reads as the same registry, and write the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  win::RegistryData parsed;
  if (win::RegistryData::Parse(bytes, parsed) != win::RegStatus::kOk) return 0;
  std::string written = parsed.Serialize();
  win::RegistryData reread;
  if (win::RegistryData::Parse(written, reread) != win::RegStatus::kOk) std::abort();
  if (!(reread == parsed) || reread.Serialize() != written) std::abort();
  return 0;
}
