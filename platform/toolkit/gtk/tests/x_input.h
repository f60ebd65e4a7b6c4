// Input synthesized in the X server (XTest), what the server knows of a
// window, and the screen pictures the tests of windows in the GTK host take.
// Kept apart because Xlib's macros (None, Bool, Status, ...) collide with
// names of the toolkit and of GoogleTest.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/ui_defs.h"

class CWindowWnd;

namespace xinput {

// Empty when GDK runs on X with the XTEST extension; else why not.
std::string Unavailable();

// Installs the GTK host on the test display. A connection to a loaded X
// server is now and then refused for a moment, so a few tries are made
// before the tests call the display missing.
bool InstallGtkHostOnTestDisplay();

// Readies a test that works windows through X: $DISPLAY is set, the GTK host
// is installed on it and the server synthesizes input. Empty when ready, else
// why not.
std::string OpenTestDisplay();

// Calls step from the main loop every intervalMs until it answers true (a
// test's script for a window that runs its own modal loop). Answers the
// source's id, for removing a script that never finished.
guint RunEvery(guint intervalMs, std::function<bool()> step);

// Runs GLib's default main loop (GTK's events and this thread's messages)
// until done() answers true; false when timeoutMs pass first.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Closes the window with 0 once timeoutMs have passed, unless the source is
// removed first: a window that never closes fails its test instead of
// hanging it.
guint CloseAfter(CWindowWnd& window, guint timeoutMs);

// Mapped and viewable: the server shows the widget, or the window's GTK host.
bool Viewable(GtkWidget* widget);
bool Viewable(CWindowWnd& window);

// The shown GTK message box of this process, if any (the last one listed).
GtkWidget* ShownMessageBox();
// The middle of a dialog's button for a response, in root coordinates.
POINT DialogButtonCentre(GtkWidget* dialog, int response);

// Answers the message boxes this process shows, one after another, each
// once, with the responses in order, keeping each box's text; the first box
// is pictured into firstPicture unless it is empty. The source ends itself
// after the last answer; a test that ends sooner removes it.
struct MessageBoxAnswers {
  guint source = 0;
  std::vector<std::string> texts;
};
std::shared_ptr<MessageBoxAnswers> AnswerMessageBoxes(std::vector<int> responses, std::string firstPicture);

// Lets everything sent to the X server come back and be handled: rounds of a
// server round trip and 20 ms of the main loop, until three in a row found
// nothing to do (a loaded machine just takes more rounds), at most 5 s.
void Settle();

void MoveTo(POINT screen);
void Button(unsigned button, bool down);  // 1 left, 3 right, 4/5 wheel
// Moves to the root point and presses and releases the left button there.
void Click(POINT screen);
void Key(guint keyval, bool down);        // GDK key values are X key symbols
// Waits until the server has handled every request sent so far.
void Sync();

// Where the server has a window, in root coordinates.
RECT WindowRect(GdkWindow* window);
SIZE ScreenSize();

// What the screen shows in a root rectangle (null when it cannot be read);
// the caller unrefs it.
GdkPixbuf* Screenshot(const RECT& rc);
// 0xRRGGBB of the picture at (x, y).
guint32 PixelOf(GdkPixbuf* shot, int x, int y);
// Pixels of the rectangle whose blue channel is much darker than white:
// drawn text or glyphs on a light ground.
int InkIn(GdkPixbuf* shot, RECT rc);
// Saves the picture as a PNG file whole or not at all.
bool SavePng(GdkPixbuf* shot, const std::string& path);

}  // namespace xinput
