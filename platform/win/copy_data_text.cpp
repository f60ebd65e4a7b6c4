#include "platform/win/copy_data_text.h"

#include <cstddef>
#include <cstdint>

#include "platform/win/codepage.h"

namespace win {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string CopyDataText(const COPYDATASTRUCT* block) {
  if (!block || !block->lpData) return {};
  // Byte by byte: the sender's data need not be aligned for char16_t.
  const auto* bytes = static_cast<const std::uint8_t*>(block->lpData);
  const std::size_t units = block->cbData / 2;
  auto unitAt = [bytes](std::size_t i) {
    return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  };
  // Code points, a lone surrogate kept as it is: WideToUtf8 makes it U+FFFD.
  std::wstring points;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unitAt(i);
    if (u == 0) break;
    if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      const char16_t low = unitAt(++i);
      points += static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
    } else {
      points += static_cast<wchar_t>(u);
    }
  }
  return WideToUtf8(points);
}

std::string CopyDataText(LPARAM copyData) {
  return CopyDataText(reinterpret_cast<const COPYDATASTRUCT*>(copyData));
}

}  // namespace win
