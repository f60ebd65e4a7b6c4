#include "platform/toolkit/gtk/window_picture.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/toolkit/gtk/gtk_host.h"

namespace toolkit_gtk {

bool SaveWindowPicture(HWND window, const std::string& path, std::string& why) {
  GtkWindowHost* host = GtkWindowHost::FromHandle(window);
  GdkWindow* native = host && host->Widget() ? gtk_widget_get_window(host->Widget()) : nullptr;
  if (!native || !gdk_window_is_viewable(native)) {
    why = "the window is not on the screen";
    return false;
  }
  // What was last drawn must have reached the X server before it is read.
  gdk_display_sync(gdk_window_get_display(native));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  int x = 0, y = 0;
  gdk_window_get_origin(native, &x, &y);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, gdk_window_get_width(native),
                                               gdk_window_get_height(native));
  if (!shot) {
    why = "the screen could not be read";
    return false;
  }
  std::string temporary = path + ".part";
  bool saved = gdk_pixbuf_save(shot, temporary.c_str(), "png", nullptr, nullptr) &&
               std::rename(temporary.c_str(), path.c_str()) == 0;
  g_object_unref(shot);
  if (!saved) {
    std::remove(temporary.c_str());
    why = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace toolkit_gtk
