// update: asked by `brelo` with a command word, it answers by exit code
// alone (44 yes, 33 no). Otherwise it restarts from its private work
// folder, waits until `brelo` and the browser are closed, and shows its
// window, from which the user starts the update.
#include <csignal>
#include <cstdio>

#include "platform/toolkit/gtk/gtk_host.h"
#include "setup/update/command_words.h"
#include "setup/update/relaunch.h"
#include "setup/update/update_obj.h"
#include "setup/update/window/update_app.h"
#include "setup/update/window/update_window.h"
#include "shell/project_module_controller.h"

int main(int argc, char** argv) {
  // A file-size limit fails the write (the download says 3) instead of
  // killing the program halfway through an update.
  std::signal(SIGXFSZ, SIG_IGN);
  CProjectModuleController::GetInstance()->Load(CProjectModuleController::kUpdaterResourceId);

  const update::CommandWord word = update::FindCommandWord(update::JoinCommandLine(argc, argv));
  // The questions need no window, no display and no copy: `brelo` asks
  // them while it runs.
  if (word == update::CommandWord::kIsNeedForceUpdate || word == update::CommandWord::kIsHasNewVersion)
    return update::AnswerQuery(word);

  if (update::RelaunchFromTemp() == update::Relaunch::kStarted) return 0;

  // Before the prompts, which are GTK's boxes.
  if (!toolkit_gtk::InstallGtkHost()) {
    std::fprintf(stderr, "update: no display\n");
    return 1;
  }
  if (!update::WaitForRunningPrograms()) return 0;
  if (!update::InstallUpdateSkin()) std::fprintf(stderr, "update: the program carries no skin\n");
  update::RunUpdateWindow();
  // A flow still running (the window may close first) ends before we do.
  update::GetUpdateObj().Stop();
  return 0;
}
