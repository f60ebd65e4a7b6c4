#include "platform/toolkit/gtk/tests/x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <thread>

#include "platform/toolkit/gtk/gtk_host.h"

namespace xinput {

bool InstallGtkHostOnTestDisplay() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (toolkit_gtk::InstallGtkHost()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

void Settle() {
  gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  for (int quiet = 0; quiet < 3 && g_get_monotonic_time() < deadline;) {
    Sync();
    bool busy = false;
    gint64 roundEnd = g_get_monotonic_time() + 20000;
    while (g_get_monotonic_time() < roundEnd) {
      if (g_main_context_iteration(nullptr, FALSE))
        busy = true;
      else
        g_usleep(1000);
    }
    quiet = busy ? 0 : quiet + 1;
  }
}


namespace {

Display* X() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

}  // namespace

std::string Unavailable() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return "GDK has no display";
  if (!GDK_IS_X11_DISPLAY(display)) return "GDK does not run on X";
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(X(), &event, &error, &major, &minor)) return "the X server has no XTEST extension";
  return {};
}

void MoveTo(POINT screen) {
  XTestFakeMotionEvent(X(), -1, screen.x, screen.y, CurrentTime);
  XFlush(X());
}

void Button(unsigned button, bool down) {
  XTestFakeButtonEvent(X(), button, down ? True : False, CurrentTime);
  XFlush(X());
}

void Key(guint keyval, bool down) {
  XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), keyval), down ? True : False, CurrentTime);
  XFlush(X());
}

void Sync() { XSync(X(), False); }

RECT WindowRect(GdkWindow* window) {
  Window xid = GDK_WINDOW_XID(window);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(X(), xid, &attributes)) return {};
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(X(), xid, DefaultRootWindow(X()), 0, 0, &x, &y, &child);
  return {x, y, x + attributes.width, y + attributes.height};
}

SIZE ScreenSize() { return {DisplayWidth(X(), DefaultScreen(X())), DisplayHeight(X(), DefaultScreen(X()))}; }

}  // namespace xinput
