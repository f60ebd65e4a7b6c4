// Fuzz target: splitting any text is safe, and the words it gives survive
// joining and splitting again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  win::SplitCommandText(text);
  auto words = win::SplitArgumentText(text);
  if (win::SplitArgumentText(win::JoinArguments(words)) != words) std::abort();
  return 0;
}
