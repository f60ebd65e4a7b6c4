// Feeds arbitrary version texts (installed, Version and LowestVersion, one a
// line) to the version reader and the comparison: no undefined behaviour on
// huge parts, a result of 0, 1 or 2, never an update to a version that is not
// higher, and never one in both directions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/update/update_check.h"

namespace {

std::string NextLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string line(text.substr(0, end));
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string installed = NextLine(text);
  update::sUpdateInfo info;
  info.Version = NextLine(text);
  info.LowestVersion = NextLine(text);

  const int result = update::CompareVersions(info, installed);
  if (result < update::kNoUpdate || result > update::kForcedUpdate) std::abort();
  if (installed.empty() && result != update::kNoUpdate) std::abort();
  const bool lower = update::ParseVersion(installed) < update::ParseVersion(info.Version);
  if ((result != update::kNoUpdate) != (lower && !installed.empty())) std::abort();
  if (update::CompareVersions(info, info.Version) != update::kNoUpdate) std::abort();
  if (result != update::kNoUpdate && !info.Version.empty()) {
    update::sUpdateInfo reverse;
    reverse.Version = installed;
    reverse.LowestVersion = installed;
    if (update::CompareVersions(reverse, info.Version) != update::kNoUpdate) std::abort();
  }
  return 0;
}
