// Input synthesized in the X server (XTest) and what the server knows of a
// window, for the GTK host's tests. Kept apart because Xlib's macros (None,
// Bool, Status, ...) collide with names of the toolkit and of GoogleTest.
#pragma once

#include <gdk/gdk.h>

#include <string>

#include "platform/toolkit/ui_defs.h"

namespace xinput {

// Empty when GDK runs on X with the XTEST extension; else why not.
std::string Unavailable();

// Installs the GTK host on the test display. A connection to a loaded X
// server is now and then refused for a moment, so a few tries are made
// before the tests call the display missing.
bool InstallGtkHostOnTestDisplay();

// Lets everything sent to the X server come back and be handled: rounds of a
// server round trip and 20 ms of the main loop, until three in a row found
// nothing to do (a loaded machine just takes more rounds), at most 5 s.
void Settle();

void MoveTo(POINT screen);
void Button(unsigned button, bool down);  // 1 left, 3 right, 4/5 wheel
void Key(guint keyval, bool down);        // GDK key values are X key symbols
// Waits until the server has handled every request sent so far.
void Sync();

// Where the server has a window, in root coordinates.
RECT WindowRect(GdkWindow* window);
SIZE ScreenSize();

}  // namespace xinput
