// Stand-in for the outside download manager program. Started with no
// arguments it opens the window "DKDownloadMain" / "Pelionet下载管理器" and
// lists what the web-logic component hands it until the window is closed.
//
// It appends one line per message to the file named by BRELO_DOWNLOADMGR_LOG
// (standard error without it): "start", then "handoff ...", "progress ...",
// "done ..." or "refused <what>: <why>". With BRELO_DOWNLOADMGR_SHOT set and
// a display, a picture of the window is written there a moment after the
// rows last changed, and "shot <path>" is logged.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/win/message.h"
#include "standins/fetchtask/download_manager_window.h"

namespace {

constexpr guint kShotDelayMs = 400;

void Record(const std::string& line) {
  const char* path = std::getenv("BRELO_DOWNLOADMGR_LOG");
  FILE* out = path && *path ? std::fopen(path, "a") : stderr;
  if (!out) return;
  std::fprintf(out, "%s\n", line.c_str());
  if (out != stderr) std::fclose(out);
}

// What the screen shows where the window is; written whole or not at all.
bool TakeScreenshot(HWND window, const std::string& path, std::string& why) {
  GtkWindowHost* host = GtkWindowHost::FromHandle(window);
  GdkWindow* native = host && host->Widget() ? gtk_widget_get_window(host->Widget()) : nullptr;
  if (!native || !gdk_window_is_viewable(native)) {
    why = "the window is not on the screen";
    return false;
  }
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

struct ShotPlan {
  fetchtask::DownloadManagerWindow* window = nullptr;
  std::string path;
  guint source = 0;
};

gboolean ShootNow(gpointer data) {
  auto* plan = static_cast<ShotPlan*>(data);
  plan->source = 0;
  std::string why;
  if (TakeScreenshot(plan->window->GetHWND(), plan->path, why)) Record("shot " + plan->path);
  else Record("error no shot: " + why);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  Record("start");
  // Without a display the window still takes messages.
  const bool onScreen = toolkit_gtk::InstallGtkHost();

  fetchtask::DownloadManagerWindow window(Record);
  ShotPlan plan;
  const char* shotPath = std::getenv("BRELO_DOWNLOADMGR_SHOT");
  if (onScreen && shotPath && *shotPath) {
    plan.window = &window;
    plan.path = shotPath;
    window.SetChangedHook([&plan] {
      if (plan.source) g_source_remove(plan.source);
      plan.source = g_timeout_add(kShotDelayMs, ShootNow, &plan);
    });
  }
  if (!window.Open()) {
    Record("error the window cannot be made");
    return 1;
  }
  int code = win::RunMessageLoop();
  if (plan.source) g_source_remove(plan.source);
  return code;
}
