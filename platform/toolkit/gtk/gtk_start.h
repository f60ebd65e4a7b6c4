// How GTK starts, apart from the host that InstallGtkHost adds: a program
// that measures against the toolkit's start (a plain GTK window as the
// yardstick) starts GTK with the very settings the measured one gives it.
#pragma once

namespace toolkit_gtk {

// A program whose own windows are all drawn with Cairo needs neither of
// GTK's two costliest starting steps for its first window; the user's
// GDK_GL and GTK_THEME still win.
struct GtkStart {
  // GDK looks for OpenGL, loading the GL driver (tens of megabytes, tens of
  // milliseconds) to choose visuals for GL drawing.
  bool probeGl = true;
  // GTK's theme (the desktop's CSS, some 20 ms to parse) styles only GTK's
  // own widgets: dialogs, menus, web views. Deferred, it loads once the
  // first window of the host has painted, before any of those can show.
  bool themeAfterFirstPaint = false;
};

// Initialises GTK as `start` says unless its display is open already
// (gtk_init_check); false when no display can be opened. Call it on the
// main thread before the program starts threads: what it sets in the
// environment for GTK's start it takes out again, so that programs started
// later inherit the environment as the user gave it.
bool StartGtk(const GtkStart& start);

}  // namespace toolkit_gtk
