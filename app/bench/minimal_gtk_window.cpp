// The yardstick of brelo_start_bench: a plain GTK window of the sign-in
// window's size, GTK started with the settings brelo gives it, timed as
// brelo's UI script times its windows, from this program's initialisation
// (its libraries loaded) to the end of the first draw. Prints
// "painted <ms>" and leaves.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>

#include "app/vestra_app.h"
#include "platform/toolkit/gtk/gtk_start.h"

namespace {

const auto g_start = std::chrono::steady_clock::now();

gboolean AfterFirstDraw(GtkWidget*, cairo_t*, gpointer) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  std::printf("painted %lld\n", static_cast<long long>(ms));
  std::fflush(stdout);
  gtk_main_quit();
  return FALSE;
}

}  // namespace

int main() {
  // Without brelo's settings the two starts differ by GDK's GL probe (half
  // of this window's time) and the theme's parse.
  if (!toolkit_gtk::StartGtk(CVestraUIApp::kGtkStart)) {
    std::fprintf(stderr, "minimal_gtk_window: no display\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 560);
  g_signal_connect_after(window, "draw", G_CALLBACK(AfterFirstDraw), nullptr);
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
