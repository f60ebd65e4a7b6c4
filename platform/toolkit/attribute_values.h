// Parsing the values of control attributes and image strings: colours
// ("#AARRGGBB" or "0xAARRGGBB"), rectangles ("l,t,r,b"), sizes ("cx,cy"),
// integers and flags. Values come from code, but a malformed one is
// refused (nullopt) rather than half-read, so a typo shows as a missing
// setting, never as a crash.
#pragma once

#include <optional>
#include <string_view>

#include "platform/toolkit/ui_defs.h"

namespace toolkit {

std::optional<DWORD> ParseColor(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
std::optional<RECT> ParseRect(std::string_view text);
std::optional<SIZE> ParseSize(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);

std::string_view TrimBlanks(std::string_view text);

}  // namespace toolkit
