/*
 * Drives GTK test windows through the X server: it opens and checks the test display, runs test
 * scripts from GLib's main loop, synthesizes pointer and key input with XTest, and reads window
 * geometry and screen pixels back. AnswerMessageBoxes ties these together: a RunEvery source polls
 * ShownMessageBox, waits with Settle, reads the box's text and may picture it, then clicks the
 * button found through DialogButtonCentre and WindowRect. Every X call goes through the display
 * GDK opened, so that display must exist before input is sent.
 */
#include "platform/toolkit/gtk/tests/x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/window.h"

namespace xinput {

bool InstallGtkHostOnTestDisplay() {
  // Five tries 200 ms apart, so a refused connection is retried for about a second before the
  // display counts as missing.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (toolkit_gtk::InstallGtkHost()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

std::string OpenTestDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "no X display: this test needs one (.ci/lib.sh brelo_start_xvfb)";
  if (!InstallGtkHostOnTestDisplay()) return std::string("GTK could not open the display ") + display;
  // Unavailable looks at GDK's default display, so it runs only after the host install has
  // succeeded.
  std::string why = Unavailable();
  if (!why.empty()) return "this test synthesizes input through X, but " + why;
  return {};
}

guint RunEvery(guint intervalMs, std::function<bool()> step) {
  using Step = std::function<bool()>;
  // The step is owned by the source on the heap: a true answer ends the source, and GLib then
  // calls drop to delete it, as it also does when the caller removes the source by its id.
  auto run = [](gpointer data) -> gboolean {
    return (*static_cast<Step*>(data))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
  };
  auto drop = [](gpointer data) { delete static_cast<Step*>(data); };
  return g_timeout_add_full(G_PRIORITY_DEFAULT, intervalMs, run, new Step(std::move(step)), drop);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  // Microseconds on the monotonic clock: a timeoutMs of 5000 puts the deadline 5,000,000 µs ahead.
  gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    // The iteration does not block; when it dispatched nothing, a 2 ms sleep keeps the wait for
    // done from spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

guint CloseAfter(CWindowWnd& window, guint timeoutMs) {
  // The window is held only by its address, so the source must be removed first if the window can
  // be destroyed before timeoutMs.
  return g_timeout_add(timeoutMs, [](gpointer data) -> gboolean {
    static_cast<CWindowWnd*>(data)->Close(0);
    return G_SOURCE_REMOVE;
  }, &window);
}

bool Viewable(GtkWidget* widget) {
  return widget && gtk_widget_get_mapped(widget) && gdk_window_is_viewable(gtk_widget_get_window(widget));
}

bool Viewable(CWindowWnd& window) {
  auto* host = dynamic_cast<GtkWindowHost*>(window.GetHost());
  return Viewable(host ? host->Widget() : nullptr);
}

GtkWidget* ShownMessageBox() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  // Every shown message dialog is visited; the last one in GTK's toplevel list wins.
  for (GList* item = windows; item; item = item->next) {
    auto* widget = static_cast<GtkWidget*>(item->data);
    if (GTK_IS_MESSAGE_DIALOG(widget) && Viewable(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

POINT DialogButtonCentre(GtkWidget* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  int x = 0, y = 0;
  // The button's origin in the dialog's coordinates is added to the dialog's root position from
  // the server, plus half the button's size: a dialog at (100, 200) with an 80x30 button at (10,
  // 20) gives (150, 235).
  gtk_widget_translate_coordinates(button, dialog, 0, 0, &x, &y);
  RECT window = WindowRect(gtk_widget_get_window(dialog));
  return {window.left + x + gtk_widget_get_allocated_width(button) / 2,
          window.top + y + gtk_widget_get_allocated_height(button) / 2};
}

std::shared_ptr<MessageBoxAnswers> AnswerMessageBoxes(std::vector<int> responses, std::string firstPicture) {
  auto answers = std::make_shared<MessageBoxAnswers>();
  GtkWidget* answered = nullptr;
  // answered persists across calls in the mutable lambda, so a box still on screen after its click
  // is not answered twice; the shared answers stay readable by the caller after the source ends.
  answers->source = RunEvery(100, [answers, responses, firstPicture, answered]() mutable {
    GtkWidget* box = ShownMessageBox();
    if (!box || box == answered) return false;
    // Lets the box map and draw before its text is read and its picture taken.
    Settle();
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    answers->texts.push_back(text ? text : "");
    g_free(text);
    if (answers->texts.size() == 1 && !firstPicture.empty()) {
      if (GdkPixbuf* shot = Screenshot(WindowRect(gtk_widget_get_window(box)))) {
        SavePng(shot, firstPicture);
        g_object_unref(shot);
      }
    }
    answered = box;
    // The n-th box seen gets responses[n-1]; once every response has been used the step answers
    // true and the source ends.
    Click(DialogButtonCentre(box, responses[answers->texts.size() - 1]));
    return answers->texts.size() == responses.size();
  });
  return answers;
}

GdkPixbuf* Screenshot(const RECT& rc) {
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rc.left, rc.top, rc.Width(), rc.Height());
}

guint32 PixelOf(GdkPixbuf* shot, int x, int y) {
  // Reads the first three one-byte samples of the pixel as red, green and blue; the rowstride
  // steps whole rows and n_channels steps single pixels.
  const guchar* p =
      gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
  return (guint32{p[0]} << 16) | (guint32{p[1]} << 8) | p[2];
}

int InkIn(GdkPixbuf* shot, RECT rc) {
  int ink = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if ((PixelOf(shot, x, y) & 0xff) < 0x90) ++ink;
  return ink;
}

bool SavePng(GdkPixbuf* shot, const std::string& path) {
  // The picture is written beside the target and then renamed over it, so path never holds a
  // half-written picture.
  std::string temporary = path + ".part";
  if (!gdk_pixbuf_save(shot, temporary.c_str(), "png", nullptr, nullptr)) return false;
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void Settle() {
  gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  // Each round is a server round trip and then 20 ms of main loop; a round that dispatched
  // anything resets the count, so at least three quiet rounds (about 60 ms) pass, and at most 5 s.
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
  // Screen -1 is the pointer's current screen; XFlush sends the request at once instead of leaving
  // it in Xlib's buffer.
  XTestFakeMotionEvent(X(), -1, screen.x, screen.y, CurrentTime);
  XFlush(X());
}

void Button(unsigned button, bool down) {
  XTestFakeButtonEvent(X(), button, down ? True : False, CurrentTime);
  XFlush(X());
}

void Click(POINT screen) {
  MoveTo(screen);
  Button(1, true);
  Button(1, false);
}

void Key(guint keyval, bool down) {
  // GDK key values are X keysyms, so they map straight to the server's keycode.
  XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), keyval), down ? True : False, CurrentTime);
  XFlush(X());
}

void Sync() { XSync(X(), False); }

RECT WindowRect(GdkWindow* window) {
  Window xid = GDK_WINDOW_XID(window);
  XWindowAttributes attributes;
  // An empty rectangle when the server no longer knows the window.
  if (!XGetWindowAttributes(X(), xid, &attributes)) return {};
  int x = 0, y = 0;
  Window child;
  // The window's origin is translated into root coordinates; its width and height come from the
  // attributes.
  XTranslateCoordinates(X(), xid, DefaultRootWindow(X()), 0, 0, &x, &y, &child);
  return {x, y, x + attributes.width, y + attributes.height};
}

SIZE ScreenSize() { return {DisplayWidth(X(), DefaultScreen(X())), DisplayHeight(X(), DefaultScreen(X()))}; }

}  // namespace xinput
