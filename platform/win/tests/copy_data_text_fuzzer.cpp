// Feeds arbitrary blocks to the copy-data reader: it may not read past the
// block, its text is always UTF-8, and where the strict converter accepts
// the same units both agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win/codepage.h"
#include "platform/win/copy_data_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  COPYDATASTRUCT block;
  block.cbData = static_cast<DWORD>(size);
  block.lpData = size ? data : nullptr;
  const std::string text = win::CopyDataText(&block);
  if (!win::IsValidUtf8(text)) std::abort();
  if (auto strict = win::Utf16LeBytesToUtf8(data, size & ~std::size_t{1})) {
    if (*strict != text) std::abort();
  }
  return 0;
}
