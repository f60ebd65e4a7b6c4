// The yardstick of brelo_start_bench: a plain GTK window of the sign-in
// window's size, timed as brelo's UI script times its windows, from this
// program's initialisation (its libraries loaded) to the end of the first
// draw. Prints "painted <ms>" and leaves.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>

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

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 560);
  g_signal_connect_after(window, "draw", G_CALLBACK(AfterFirstDraw), nullptr);
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
