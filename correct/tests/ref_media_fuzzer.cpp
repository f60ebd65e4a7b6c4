// Feeds arbitrary bytes to the media address search. Besides not crashing,
// every address it collects must be non-empty and stand in the text as it
// was found, and the search must give the same set when run again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "correct/ref_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  MediaUrlSet urls;
  if (CollectMediaUrls(text, urls) != 1) std::abort();
  for (const std::string& url : urls) {
    if (url.empty() || text.find(url) == std::string_view::npos) std::abort();
    std::string name = GetUrlFileName(url);
    if (IsPlainMediaFileName(name) && (name == "." || name == ".." || name.find('/') != std::string::npos)) {
      std::abort();
    }
  }
  MediaUrlSet again;
  CollectMediaUrls(text, again);
  if (again != urls) std::abort();
  return 0;
}
