// Pictures of our controls and windows as the GTK host shows them on the
// test display (Xvfb in CI), kept under $BRELO_TEST_ARTIFACTS for a person
// to look at. The tests that call these also check a few pixels, so a
// window that shows nothing fails instead of leaving a blank picture.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>
#include <string>

#include "platform/toolkit/testing/window_driver.h"

namespace uitest {

// Readies the display and the GTK host with the rendered skin as resource
// path; empty when ready, else why not.
std::string OpenSnapshotDisplay();

// Opens a top-level window of the client size whose tree `build` makes,
// shows it, runs `prepare` (clicks, scrolling, data) once it is on the
// screen, keeps a screenshot as <artifactName>.png and hands the picture to
// `check` (window coordinates), then closes the window. Answers "" or what
// failed.
std::string SnapshotWindow(const std::string& artifactName, int width, int height,
                           toolkit::testing::TestWindow::Builder build,
                           std::function<void(toolkit::testing::TestWindow&)> prepare = {},
                           std::function<std::string(GdkPixbuf*)> check = {});

// The same for a window that is already shown (a dialog inside its modal
// loop, a popup): settles the display, keeps <artifactName>.png and hands the
// picture to `check`. Answers "" or what failed.
std::string SnapshotShownWindow(CWindowWnd& window, const std::string& artifactName,
                                std::function<std::string(GdkPixbuf*)> check = {});

// 0xRRGGBB at (x, y) of a picture.
unsigned PixelAt(GdkPixbuf* shot, int x, int y);

}  // namespace uitest
