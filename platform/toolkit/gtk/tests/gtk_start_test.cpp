// How the GTK host starts for a program whose own windows are all drawn
// by the toolkit: GTK's widgets keep the desktop's theme, loaded once the
// first window has painted, and the environment is as the user gave it.
// A process of its own: GTK starts once per process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"

namespace {

int g_paints = 0;
void CountPaint(HWND) { ++g_paints; }

int HeightInAWindow(GtkWidget* widget) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_widget_show(widget);  // a hidden widget asks for no room
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(widget, &minimum, &natural);
  gtk_widget_destroy(window);
  return natural;
}

// What the theme puts around a button's text: nothing in the empty theme;
// padding, border and a minimum height in a desktop's theme.
int ButtonFrameHeight() {
  return HeightInAWindow(gtk_button_new_with_label("确定")) - HeightInAWindow(gtk_label_new("确定"));
}

TEST(GtkStart, TheDesktopThemeComesAfterTheFirstPaintAndTheEnvironmentStaysTheUsers) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display && *display) << "needs an X display (Xvfb in CI)";
  unsetenv("GTK_THEME");
  setenv("GDK_GL", "disable", 1);  // the user's choice, which the host keeps
  ASSERT_TRUE(toolkit_gtk::InstallGtkHost({.probeGl = false, .themeAfterFirstPaint = true}));
  EXPECT_EQ(std::getenv("GTK_THEME"), nullptr);
  ASSERT_NE(std::getenv("GDK_GL"), nullptr);
  EXPECT_STREQ(std::getenv("GDK_GL"), "disable");

  // Before any window painted, GTK's widgets have the empty theme.
  EXPECT_EQ(ButtonFrameHeight(), 0);

  toolkit_gtk::SetPaintObserver(CountPaint);
  toolkit::testing::TestWindow window([](CPaintManagerUI&) { return new CControlUI; }, "GtkStartWindow");
  ASSERT_NE(window.CreateSized(120, 80), nullptr);
  window.ShowWindow(true, false);
  ASSERT_TRUE(xinput::PumpUntil([] { return g_paints > 0; })) << "the window never painted";
  EXPECT_TRUE(xinput::PumpUntil([] { return ButtonFrameHeight() >= 8; }))
      << "the desktop's theme did not follow the first paint (" << ButtonFrameHeight() << " px around a button's text)";
  toolkit_gtk::SetPaintObserver(nullptr);
  window.Close();
}

}  // namespace
