// Feeds arbitrary bytes to the two readers of another process's input: the
// frame header decoder and the window directory parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/ipc_frame.h"
#include "platform/win/window_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= win::kFrameHeaderSize) {
    if (auto header = win::DecodeFrameHeader(data, win::kFrameHeaderSize))
      if (header->payloadSize > win::kMaxFramePayload) __builtin_trap();
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  if (auto directory = win::ParseWindowDirectory(text)) {
    // What parses must format back into something that parses the same.
    auto again = win::ParseWindowDirectory(win::FormatWindowDirectory(*directory));
    if (!again || again->windows.size() != directory->windows.size()) __builtin_trap();
  }
  return 0;
}
