// The modes of the primary screen, as the screen-resolution choice lists
// them, read through XRandR on a connection of its own to $DISPLAY. The
// primary output is the one XRandR names primary, else the first connected
// output that has modes. X keeps one colour depth for the whole screen, so
// every mode carries the pixel size of the default depth (32 bits for depth
// 24).
#pragma once

#include <string>
#include <vector>

namespace desktop {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  bool operator==(const DisplayMode&) const = default;
};

struct DisplayModeList {
  // The primary output's current size; the whole screen's size when no
  // output is active (or XRandR is missing).
  int screenWidth = 0;
  int screenHeight = 0;
  // The primary output's modes in XRandR's order, duplicates included
  // (modes differing only in refresh rate). Without XRandR, the screen's
  // own size as its one mode.
  std::vector<DisplayMode> modes;
};

// False, with a reason, when no display can be opened (no $DISPLAY, or the
// server refused); the list is then empty.
bool ListDisplayModes(DisplayModeList& list, std::string* error = nullptr);

// Switches the primary output (as ListDisplayModes picks it) to a mode of
// width x height, growing or shrinking the screen around it; other outputs
// keep their modes and places. The colour depth stays: X keeps one for the
// screen's life. Asking for the size in force changes nothing and
// succeeds. False, with a reason, without a display, without XRandR 1.2,
// when the output has no such mode, or when the server refuses.
bool SetDisplayMode(int width, int height, std::string* error = nullptr);

}  // namespace desktop
