// A picture of a toolkit window as the screen shows it, and its icon as the
// X server holds it, for the stand-in programs and UI scripts that keep one
// on request (and the tests, which look at them). Needs the GTK host and an X display; main thread only.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace toolkit_gtk {

// Writes what the screen shows where `window` is as a PNG file at `path`,
// whole or not at all. False, with the reason in `why`, when the window has
// no GTK host or is not on the screen, or the file cannot be written.
bool SaveWindowPicture(HWND window, const std::string& path, std::string& why);

// Counts the paints of the program's windows from now on, for
// SaveRepaintedWindowPicture; takes the GTK host's paint observer.
void WatchPaints();

// SaveWindowPicture once `window` has painted after `sinceUs` (GLib's
// monotonic clock), so that the picture shows what changed before it was
// asked for; until then false, the reason in `why` and a paint asked for.
bool SaveRepaintedWindowPicture(HWND window, const std::string& path, long long sinceUs, std::string& why);

// Writes the largest picture of the icon the X server holds for `window`
// (its _NET_WM_ICON, as a desktop's task bar reads it) as a PNG file at
// `path`, whole or not at all. False, with the reason in `why`, when the
// window is not on the screen, has no icon or the file cannot be written.
bool SaveWindowIcon(HWND window, const std::string& path, std::string& why);

}  // namespace toolkit_gtk
