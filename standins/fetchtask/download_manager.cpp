// Stand-in for the outside download manager program. Started with no
// arguments it opens the window "DKDownloadMain" / "Pelionet下载管理器" and
// lists what the web-logic component hands it until the window is closed.
//
// It appends one line per message to the file named by BRELO_DOWNLOADMGR_LOG
// (standard error without it): "start", then "handoff ...", "progress ...",
// "done ..." or "refused <what>: <why>". With BRELO_DOWNLOADMGR_SHOT set and
// a display, a picture of the window is written there a moment after the
// rows last changed, once the window has painted them, and "shot <path>" is
// logged.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/window_picture.h"
#include "platform/win/message.h"
#include "standins/fetchtask/download_manager_window.h"

namespace {

constexpr guint kShotDelayMs = 400;
// A window that never paints the change gets no picture.
constexpr gint64 kPaintWaitUs = 30 * G_USEC_PER_SEC;

void Record(const std::string& line) {
  const char* path = std::getenv("BRELO_DOWNLOADMGR_LOG");
  FILE* out = path && *path ? std::fopen(path, "a") : stderr;
  if (!out) return;
  std::fprintf(out, "%s\n", line.c_str());
  if (out != stderr) std::fclose(out);
}

struct ShotPlan {
  fetchtask::DownloadManagerWindow* window = nullptr;
  std::string path;
  guint source = 0;
  gint64 changedAt = 0;
};

// Asked again at each delay until the window has painted the last change.
gboolean ShootNow(gpointer data) {
  auto* plan = static_cast<ShotPlan*>(data);
  std::string why;
  if (toolkit_gtk::SaveRepaintedWindowPicture(plan->window->GetHWND(), plan->path, plan->changedAt, why)) {
    Record("shot " + plan->path);
  } else if (g_get_monotonic_time() - plan->changedAt < kPaintWaitUs) {
    return G_SOURCE_CONTINUE;
  } else {
    Record("error no shot: " + why);
  }
  plan->source = 0;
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
    toolkit_gtk::WatchPaints();
    window.SetChangedHook([&plan] {
      if (plan.source) g_source_remove(plan.source);
      plan.changedAt = g_get_monotonic_time();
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
