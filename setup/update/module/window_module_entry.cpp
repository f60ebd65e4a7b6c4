// The entry of libbrelo_update_window.so: everything `update` does once it
// knows it shows its window. The module keeps its own copy of the brand
// record, read from the program's linked-in resource.
#include <cstdio>

#include "platform/toolkit/gtk/gtk_host.h"
#include "setup/update/download_task.h"
#include "setup/update/update_obj.h"
#include "setup/update/window/update_app.h"
#include "setup/update/window/update_window.h"
#include "shell/project_module_controller.h"
#include "ui/script/ui_script.h"

extern "C" __attribute__((visibility("default"))) int BreloRunUpdateWindowFlow() {
  CProjectModuleController::GetInstance()->Load(CProjectModuleController::kUpdaterResourceId);
  update::ZDownLoadTask::SetOverwriteQuestion(&update::AskWithMessageBox);
  // Before the prompts, which are GTK's boxes.
  if (!toolkit_gtk::InstallGtkHost()) {
    std::fprintf(stderr, "update: no display\n");
    return 1;
  }
  // A variable of its own: `brelo`, which starts this program, hands its
  // environment on, and brelo's script is not meant for these windows.
  // Before the prompts, so a script answers them too.
  uiscript::StartFromEnvironment(uiscript::Verbs(), "BRELO_UPDATE_UI_SCRIPT");
  if (!update::WaitForRunningPrograms()) return 0;
  if (!update::InstallUpdateSkin()) std::fprintf(stderr, "update: the program carries no skin\n");
  update::RunUpdateWindow();
  // A flow still running (the window may close first) ends before we do.
  update::GetUpdateObj().Stop();
  return 0;
}
