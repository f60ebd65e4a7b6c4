#include "platform/win/ipc_frame.h"

namespace win {

namespace {

constexpr std::uint32_t kMagic = 0x4D575242;  // "BRWM"
constexpr std::uint16_t kVersion = 1;

template <typename T>
void Put(std::uint8_t*& out, T value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) *out++ = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T>
T Get(const std::uint8_t*& in) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(*in++) << (8 * i);
  return static_cast<T>(bits);
}

}  // namespace

std::array<std::uint8_t, kFrameHeaderSize> EncodeFrameHeader(const FrameHeader& header) {
  std::array<std::uint8_t, kFrameHeaderSize> bytes{};
  std::uint8_t* out = bytes.data();
  Put<std::uint32_t>(out, kMagic);
  Put<std::uint16_t>(out, kVersion);
  Put<std::uint16_t>(out, static_cast<std::uint16_t>(header.kind));
  Put<std::uint64_t>(out, header.target);
  Put<std::uint32_t>(out, header.msg);
  Put<std::uint64_t>(out, header.wParam);
  Put<std::int64_t>(out, header.lParam);
  Put<std::uint64_t>(out, header.dataTag);
  Put<std::uint32_t>(out, header.payloadSize);
  Put<std::uint32_t>(out, header.senderPid);
  return bytes;
}

std::optional<FrameHeader> DecodeFrameHeader(const std::uint8_t* data, std::size_t size) {
  if (!data || size != kFrameHeaderSize) return std::nullopt;
  const std::uint8_t* in = data;
  if (Get<std::uint32_t>(in) != kMagic || Get<std::uint16_t>(in) != kVersion) return std::nullopt;
  auto kind = Get<std::uint16_t>(in);
  if (kind < 1 || kind > 4) return std::nullopt;
  FrameHeader header;
  header.kind = static_cast<FrameKind>(kind);
  header.target = Get<std::uint64_t>(in);
  header.msg = Get<std::uint32_t>(in);
  header.wParam = Get<std::uint64_t>(in);
  header.lParam = Get<std::int64_t>(in);
  header.dataTag = Get<std::uint64_t>(in);
  header.payloadSize = Get<std::uint32_t>(in);
  header.senderPid = Get<std::uint32_t>(in);
  if (header.payloadSize > kMaxFramePayload) return std::nullopt;
  return header;
}

}  // namespace win
