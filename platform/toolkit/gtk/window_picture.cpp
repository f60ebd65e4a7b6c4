/*
 * Reads back from the X server how a shown toolkit window looks: its pixels on the root window, or
 * the largest picture in its _NET_WM_ICON property, each saved as a PNG through a temporary file
 * renamed into place. ShownWindow first resolves the HWND to a viewable GDK window and fills why
 * when it cannot. WatchPaints installs an observer that stamps each window's last paint in
 * LastPaints; SaveRepaintedWindowPicture checks that stamp before it takes a picture, and asks for
 * a paint when the stamp is older.
 */
#include "platform/toolkit/gtk/window_picture.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <vector>

#include "platform/toolkit/gtk/gtk_host.h"

namespace toolkit_gtk {

namespace {

GdkWindow* ShownWindow(HWND window, std::string& why) {
  GtkWindowHost* host = GtkWindowHost::FromHandle(window);
  GdkWindow* native = host && host->Widget() ? gtk_widget_get_window(host->Widget()) : nullptr;
  if (native && gdk_window_is_viewable(native)) return native;
  why = "the window is not on the screen";
  return nullptr;
}

bool SavePng(GdkPixbuf* picture, const std::string& path, std::string& why) {
  std::string temporary = path + ".part";
  bool saved = gdk_pixbuf_save(picture, temporary.c_str(), "png", nullptr, nullptr) &&
               std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!saved) {
    // A failed save or rename leaves no .part file behind.
    std::remove(temporary.c_str());
    why = "cannot write " + path;
  }
  return saved;
}

// _NET_WM_ICON is a run of pictures, each its width, its height and then
// width x height ARGB pixels (one CARDINAL each, a long in memory). The
// largest that the data holds whole, as straight (not premultiplied) RGBA.
GdkPixbuf* LargestIcon(const long* items, std::size_t count) {
  std::size_t best = 0, bestWidth = 0, bestHeight = 0;
  // The walk ends at the first entry that has a zero side, is over 4096 on a side or runs past the
  // data, keeping the best entry found before it. With count 10 and a 2x2 first entry, the walk
  // moves to 6 and reads the next width and height from items[6] and items[7].
  for (std::size_t at = 0; at + 2 <= count;) {
    const auto width = static_cast<std::size_t>(static_cast<unsigned long>(items[at]));
    const auto height = static_cast<std::size_t>(static_cast<unsigned long>(items[at + 1]));
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || width * height > count - at - 2) break;
    // Only a strictly larger area wins, so of two entries with equal areas the first is kept.
    if (width * height > bestWidth * bestHeight) best = at, bestWidth = width, bestHeight = height;
    at += 2 + width * height;
  }
  if (bestWidth == 0) return nullptr;
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(bestWidth),
                                      static_cast<int>(bestHeight));
  const int stride = gdk_pixbuf_get_rowstride(picture);
  guchar* pixels = gdk_pixbuf_get_pixels(picture);
  const long* argb = items + best + 2;
  for (std::size_t y = 0; y < bestHeight; ++y) {
    for (std::size_t x = 0; x < bestWidth; ++x) {
      const auto value = static_cast<unsigned long>(argb[y * bestWidth + x]);
      guchar* p = pixels + y * stride + x * 4;
      p[0] = static_cast<guchar>(value >> 16);
      p[1] = static_cast<guchar>(value >> 8);
      p[2] = static_cast<guchar>(value);
      // An ARGB word such as 0x80FF0000 becomes the bytes FF 00 00 80: red, green, blue, then
      // alpha.
      p[3] = static_cast<guchar>(value >> 24);
    }
  }
  return picture;
}

// Each window's last paint time, in µs of GLib's monotonic clock.
std::map<HWND, long long>& LastPaints() {
  // Never destroyed: windows may still paint while the program exits.
  static auto* paints = new std::map<HWND, long long>;
  return *paints;
}

}  // namespace

bool SaveWindowIcon(HWND window, const std::string& path, std::string& why) {
  GdkWindow* native = ShownWindow(window, why);
  if (!native) return false;
  // The icon property is read from the toplevel window.
  GdkWindow* top = gdk_window_get_toplevel(native);
  // The sync first lets a property set moments ago reach the server before it is read.
  gdk_display_sync(gdk_window_get_display(top));
  GdkAtom type = nullptr;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  // Read back from the server: what a desktop would show, not what GTK keeps.
  // At most 16 MiB; GDK answers nothing at all for a limit near G_MAXLONG.
  if (!gdk_property_get(top, gdk_atom_intern_static_string("_NET_WM_ICON"), GDK_NONE, 0, 1 << 24, FALSE, &type,
                        &format, &length, &data) ||
      format != 32) {
    g_free(data);
    why = "the window has no icon";
    return false;
  }
  // length counts bytes, so dividing by sizeof(long) gives the number of items LargestIcon walks.
  GdkPixbuf* picture = LargestIcon(reinterpret_cast<const long*>(data), static_cast<std::size_t>(length) / sizeof(long));
  g_free(data);
  if (!picture) {
    why = "the window's icon holds no whole picture";
    return false;
  }
  bool saved = SavePng(picture, path, why);
  g_object_unref(picture);
  return saved;
}

bool SaveWindowPicture(HWND window, const std::string& path, std::string& why) {
  GdkWindow* native = ShownWindow(window, why);
  if (!native) return false;
  // What was last drawn must have reached the X server before it is read.
  gdk_display_sync(gdk_window_get_display(native));
  // Drains pending main-loop work without blocking, so what the sync brought back is handled
  // before the screen is read.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  int x = 0, y = 0;
  // The origin is in root coordinates; the shot covers the window's own width and height on the
  // root window.
  gdk_window_get_origin(native, &x, &y);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, gdk_window_get_width(native),
                                               gdk_window_get_height(native));
  if (!shot) {
    why = "the screen could not be read";
    return false;
  }
  bool saved = SavePng(shot, path, why);
  g_object_unref(shot);
  return saved;
}

void WatchPaints() {
  SetPaintObserver([](HWND window) { LastPaints()[window] = g_get_monotonic_time(); });
}

bool SaveRepaintedWindowPicture(HWND window, const std::string& path, long long sinceUs, std::string& why) {
  const auto painted = LastPaints().find(window);
  // A paint at or after sinceUs counts: with sinceUs 1000, a stamp of 900 queues a redraw and
  // answers false, and a later call after a paint at 1200 saves the picture.
  if (painted != LastPaints().end() && painted->second >= sinceUs) return SaveWindowPicture(window, path, why);
  GtkWindowHost* host = GtkWindowHost::FromHandle(window);
  // The queued draw lets the caller retry once the window has painted; without WatchPaints no
  // stamp is ever recorded, so this keeps answering false.
  if (host && host->Widget()) gtk_widget_queue_draw(host->Widget());
  why = "the window has not painted since the picture was asked for";
  return false;
}

}  // namespace toolkit_gtk
