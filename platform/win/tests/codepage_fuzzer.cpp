// Feeds arbitrary bytes to the converters: nothing may crash or read past the
// buffer, and whatever converts must convert back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (auto utf8 = win::Utf16LeBytesToUtf8(data, size)) {
    auto back = win::Utf8ToUtf16LeBytes(*utf8);
    if (!back || bytes.substr(0, back->size()) != *back) std::abort();
  }
  bool valid = win::IsValidUtf8(bytes);
  auto units = win::Utf8ToUtf16(bytes);
  if (valid != units.has_value()) std::abort();
  if (units && win::Utf16ToUtf8(*units) != bytes) std::abort();
  if (auto fromGbk = win::GbkToUtf8(bytes)) {
    if (!win::IsValidUtf8(*fromGbk)) std::abort();
  }
  return 0;
}
