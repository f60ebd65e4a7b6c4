// The two records the web-logic component gives the download manager
// window. Between processes they travel as WM_COPYDATA (dwData is the
// message number) in the wire form below, little-endian, texts UTF-16LE:
//   hand-off: u8 flag, u8[3] 0, i32 total, i32 start, u64 host window,
//             u32 url units, u32 path units, then the two texts;
//   progress: five i32: 2047, speed, percent, received, start.
// In the host process, 11040 carries a pointer to a DownloadHandOff.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/types.h"

namespace navcore {

struct DownloadHandOff {
  bool flag = false;
  std::string url;       // UTF-8
  std::string savePath;  // UTF-8
  std::int32_t totalBytes = 0;
  std::int32_t startTime = 0;
  HWND hostWindow = nullptr;
};

struct DownloadProgress {
  std::int32_t message = 2047;
  std::int32_t speed = 0;
  std::int32_t percent = -1;
  std::int32_t receivedBytes = 0;
  std::int32_t startTime = 0;
};

// nullopt when a text is not valid UTF-8 or holds a NUL (the decoder
// refuses those, so the two stay inverse).
std::optional<std::string> EncodeHandOff(const DownloadHandOff& record);
std::string EncodeProgress(const DownloadProgress& record);

// Strict: the size must match the counts exactly, the texts must be valid
// UTF-16, the padding zero, and a progress record must begin with 2047.
std::optional<DownloadHandOff> DecodeHandOff(const void* data, std::size_t size);
std::optional<DownloadProgress> DecodeProgress(const void* data, std::size_t size);

}  // namespace navcore
