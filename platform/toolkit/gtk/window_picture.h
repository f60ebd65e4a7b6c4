// A picture of a toolkit window as the screen shows it, for the stand-in
// programs that keep one on request (and their process tests, which look at
// it). Needs the GTK host and an X display; main thread only.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace toolkit_gtk {

// Writes what the screen shows where `window` is as a PNG file at `path`,
// whole or not at all. False, with the reason in `why`, when the window has
// no GTK host or is not on the screen, or the file cannot be written.
bool SaveWindowPicture(HWND window, const std::string& path, std::string& why);

}  // namespace toolkit_gtk
