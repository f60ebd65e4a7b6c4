/*
 * Finds another process's viewable dialog windows on the X display that GDK has open, and gives
 * one of them the keyboard focus. DialogsOf walks the root window's children and keeps one only
 * when PropertyOf finds its _NET_WM_PID equal to pid and its _NET_WM_WINDOW_TYPE equal to the
 * dialog atom. Both functions send their requests inside a GDK error trap, so X errors in between
 * are discarded.
 */
#include "browser/host/tests/x_dialogs.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace tasklanetest {
namespace {

Display* X() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The first item of a 32-bit property; 0 when the window has none.
unsigned long PropertyOf(Window window, const char* name, Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long value = 0;
  // Asks for one item only; Xlib hands format-32 data back as longs, hence the unsigned long read.
  if (XGetWindowProperty(X(), window, XInternAtom(X(), name, False), 0, 1, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count == 1) {
    value = *reinterpret_cast<unsigned long*>(data);
  }
  if (data) XFree(data);
  return value;
}

}  // namespace

std::vector<XDialog> DialogsOf(pid_t pid) {
  std::vector<XDialog> dialogs;
  // A display that is not X11 has no Xlib display to ask, so the list stays empty.
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return dialogs;
  const Atom dialogType = XInternAtom(X(), "_NET_WM_WINDOW_TYPE_DIALOG", False);
  // Windows of other processes come and go between the requests below: an
  // error for one that went is expected, not GDK's reason to end the test.
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A failed query leaves count at 0, so the loop is skipped.
  if (!XQueryTree(X(), DefaultRootWindow(X()), &root, &parent, &children, &count)) count = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(X(), children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (PropertyOf(children[i], "_NET_WM_PID", XA_CARDINAL) != static_cast<unsigned long>(pid)) continue;
    if (PropertyOf(children[i], "_NET_WM_WINDOW_TYPE", XA_ATOM) != dialogType) continue;
    dialogs.push_back({children[i],
                       {attributes.x, attributes.y, attributes.x + attributes.width, attributes.y + attributes.height}});
  }
  if (children) XFree(children);
  gdk_x11_display_error_trap_pop_ignored(display);
  return dialogs;
}

void FocusDialog(const XDialog& dialog) {
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  // XSync makes the server handle the request, so an error for a window that has gone arrives
  // before the trap is popped.
  XSetInputFocus(X(), dialog.id, RevertToParent, CurrentTime);
  XSync(X(), False);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace tasklanetest
