// The frame that carries one message between processes over a Unix-domain
// socket: a fixed little-endian header and, for WM_COPYDATA, its bytes.
// The receiver checks every field before use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace win {

enum class FrameKind : std::uint16_t { Post = 1, Send = 2, Reply = 3, Control = 4 };

// Control frames: msg holds the operation.
enum class ControlOp : std::uint32_t { ShowWindow = 1, SetForeground = 2 };

struct FrameHeader {
  FrameKind kind = FrameKind::Post;
  std::uint64_t target = 0;  // HWND value
  std::uint32_t msg = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
  std::uint64_t dataTag = 0;  // COPYDATASTRUCT::dwData
  std::uint32_t payloadSize = 0;
  std::uint32_t senderPid = 0;
};

inline constexpr std::size_t kFrameHeaderSize = 52;
inline constexpr std::uint32_t kMaxFramePayload = 64u << 20;

std::array<std::uint8_t, kFrameHeaderSize> EncodeFrameHeader(const FrameHeader& header);
// Exactly kFrameHeaderSize bytes; nullopt for a wrong magic, version, kind or
// a payload over the limit.
std::optional<FrameHeader> DecodeFrameHeader(const std::uint8_t* data, std::size_t size);

}  // namespace win
