// The green title row the About and adviser windows share: the title, a
// flexible space and the white close button "btnClose".
#pragma once

#include <string>

#include "platform/toolkit/ui.h"

inline constexpr DWORD kHelpWindowTitleColor = 0xff19b200;
inline constexpr int kHelpWindowShadowSize = 27;
inline constexpr char kHelpWindowShadowImage[] = "App/window/aboutShadow.png";

// resourcePath ends with '/'; font is the title's font index.
CControlUI* BuildHelpWindowTitleRow(const std::string& resourcePath, const std::string& title, int font);
