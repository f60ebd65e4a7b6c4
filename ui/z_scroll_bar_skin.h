// The program's standard scroll-bar look: thumb and track images from the
// skin's "App/ScrollBar/" folder, no arrow buttons. Applied to bars that
// already exist (a container's bar after EnableScrollBar); a null bar is
// left alone.
#pragma once

#include <string>

#include "platform/toolkit/scroll_bar.h"

// "<program folder>/skin/Images1/App/ScrollBar/".
std::string ScrollBarImageFolder();

void SkinVScrollBar(CScrollBarUI* bar);
void SkinHScrollBar(CScrollBarUI* bar);
// The same with the images taken from another folder (ending in '/').
void SkinVScrollBar(CScrollBarUI* bar, const std::string& folder);
void SkinHScrollBar(CScrollBarUI* bar, const std::string& folder);
