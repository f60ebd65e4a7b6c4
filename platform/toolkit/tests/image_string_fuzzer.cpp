// Feeds arbitrary text to the image-string parser and, for what it
// accepts, to the nine-slice geometry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/toolkit/image_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto info = toolkit::ParseImageString(text)) {
    RECT source = info->source.value_or(RECT{0, 0, 64, 64});
    RECT dest = info->dest.value_or(RECT{0, 0, 100, 40});
    auto pieces = toolkit::NineSlice(source, info->corner, dest, info->hole);
    if (pieces.size() > 9) __builtin_trap();
  }
  return 0;
}
