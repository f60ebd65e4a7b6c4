// Feeds arbitrary text to the file list reader: it must never crash, every
// item it keeps has an MD5, and the total is the sum of the items' sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "setup/update/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<update::sUpdateFileItem> items;
  std::int64_t total = 0;
  const int result = update::ParseFileList(std::string_view(reinterpret_cast<const char*>(data), size), items, total);
  if (result == 0 && !items.empty()) std::abort();
  std::int64_t sum = 0;
  for (const update::sUpdateFileItem& item : items) {
    if (item.MD5.empty()) std::abort();
    sum += item.Size;
  }
  if (sum != total) std::abort();
  return 0;
}
