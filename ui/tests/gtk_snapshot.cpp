/*
 * Readies the test display and toolkit for screenshots, then shows a window, lets the caller
 * prepare it, saves a PNG artifact and runs a pixel check on the picture. OpenSnapshotDisplay has
 * to succeed before either snapshot function is used. SnapshotWindow creates its own window and
 * closes it on every path after creation; SnapshotShownWindow only captures a window the caller
 * already shows. Failures come back as text pieces ending in "; " so several can be joined into
 * one message.
 */
#include "ui/tests/gtk_snapshot.h"

#include <gtk/gtk.h>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/testing/artifacts.h"
#include "testing/tree_paths.h"
#include "ui/shadow_window.h"

namespace uitest {

std::string OpenSnapshotDisplay() {
  std::string why = xinput::OpenTestDisplay();
  // An empty string means the display is open; otherwise its reason is returned and neither the
  // probe nor the resource path is set.
  if (!why.empty()) return why;
  Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  return "";
}

std::string SnapshotShownWindow(CWindowWnd& window, const std::string& artifactName,
                                std::function<std::string(GdkPixbuf*)> check) {
  xinput::Settle();
  // The capture covers the window's screen rectangle, so the check reads pixels in window
  // coordinates.
  GdkPixbuf* shot = xinput::Screenshot(window.GetWindowRect());
  if (!shot) return artifactName + ": no screenshot; ";
  std::string failure;
  // A failed save is recorded, but the check still runs on the picture.
  if (!xinput::SavePng(shot, toolkit::testing::ArtifactPath(artifactName + ".png")))
    failure += artifactName + ": screenshot not saved; ";
  if (check) failure += check(shot);
  // The picture is released once the check returns, so the check must not keep the pointer.
  g_object_unref(shot);
  return failure;
}

std::string SnapshotWindow(const std::string& artifactName, int width, int height,
                           toolkit::testing::TestWindow::Builder build,
                           std::function<void(toolkit::testing::TestWindow&)> prepare,
                           std::function<std::string(GdkPixbuf*)> check) {
  toolkit::testing::TestWindow window(std::move(build), "SnapshotWindow");
  if (!window.CreateSized(width, height)) return artifactName + ": window not created; ";
  window.CenterWindow();
  window.ShowWindow(true, false);
  // Polls for at most 250 settles; the condition is tested again below to tell success from a
  // timeout.
  for (int i = 0; i < 250 && !xinput::Viewable(window); ++i) xinput::Settle();
  if (!xinput::Viewable(window)) {
    window.Close(0);
    return artifactName + ": window never showed; ";
  }
  if (prepare) prepare(window);
  std::string failure = SnapshotShownWindow(window, artifactName, std::move(check));
  window.Close(0);
  // Lets the close be processed before returning.
  xinput::Settle();
  return failure;
}

unsigned PixelAt(GdkPixbuf* shot, int x, int y) { return xinput::PixelOf(shot, x, y); }

}  // namespace uitest
