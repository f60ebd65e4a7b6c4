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

// The report pages' bars, from the skin's "report/" pictures under the
// toolkit's resource path: a vertical bar 15 wide (track corner 2,5,2,5,
// thumb 7,5,7,5), a horizontal one 10 high (corners 5,1,5,1); no arrows.
void SkinReportScrollBar(CScrollBarUI* bar);
