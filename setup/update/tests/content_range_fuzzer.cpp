// Feeds arbitrary bytes to the Content-Range reader: it may not crash, what
// it accepts must be a consistent range, and the range written back in its
// plain form must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/update/download_task.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<update::ContentRange> range = update::ParseContentRange(text);
  if (!range) return 0;
  std::string length = range->length < 0 ? "*" : std::to_string(range->length);
  std::string plain;
  if (range->first < 0) {
    if (range->first != -1 || range->last != -1 || range->length < 0) std::abort();
    plain = "bytes */" + length;
  } else {
    if (range->last < range->first) std::abort();
    if (range->length >= 0 && range->last >= range->length) std::abort();
    plain = "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" + length;
  }
  std::optional<update::ContentRange> again = update::ParseContentRange(plain);
  if (!again || again->first != range->first || again->last != range->last || again->length != range->length)
    std::abort();
  return 0;
}
