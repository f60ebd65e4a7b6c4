// Arbitrary bytes as a received command block: nothing may crash or read
// past the payload, and whatever decodes must encode back to a block that
// decodes to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "browser/components/public/host_command_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto block = hostcmd::Decode(data, size);
  if (!block) return 0;
  auto bytes = hostcmd::Encode(*block);
  if (!bytes) std::abort();
  auto again = hostcmd::Decode(bytes->data(), bytes->size());
  if (!again || !(*again == *block)) std::abort();
  return 0;
}
