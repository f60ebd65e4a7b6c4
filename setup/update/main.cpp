// update: asked by `brelo` with a command word, it answers by exit code
// alone (44 yes, 33 no). Otherwise it restarts from its private work
// folder, waits until `brelo` and the browser are closed, and shows its
// window, from which the user starts the update. The window runs the UI
// script named by BRELO_UPDATE_UI_SCRIPT (tests, the demo).
#include <csignal>
#include <cstdio>
#include <string>

#include "setup/update/command_words.h"
#include "setup/update/relaunch.h"
#include "setup/update/window_module.h"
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

  // Opened before the relaunch, so the copy takes the module and every
  // library it loaded along.
  std::string why;
  update::WindowFlowEntry runWindowFlow = update::LoadWindowFlow(&why);
  if (!runWindowFlow) {
    std::fprintf(stderr, "update: the window cannot be loaded: %s\n", why.c_str());
    return 1;
  }
  if (update::RelaunchFromTemp() == update::Relaunch::kStarted) return 0;
  return runWindowFlow();
}
