// vestrainstall: the one file that carries the product. It waits until
// `brelo` and the browser are closed, then shows the wizard, whose worker
// unpacks the product into the folder the teacher chose, registers it and
// makes its menu, desktop and log-in entries. Exit code 0, or 1 when the
// installation failed or the file is cut or damaged (named in a box). Runs the UI script named by BRELO_UI_SCRIPT (tests,
// the demo).
#include <csignal>
#include <cstdio>

#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "setup/install/window/install_app.h"
#include "setup/update/window/update_window.h"
#include "shell/project_module_controller.h"
#include "ui/script/ui_script.h"

int main() {
  // A file-size limit fails the write (the install says what failed)
  // instead of killing the program halfway through.
  std::signal(SIGXFSZ, SIG_IGN);
  CProjectModuleController::GetInstance()->Load(CProjectModuleController::kInstallerResourceId);
  // Before the prompts, which are GTK's boxes.
  if (!toolkit_gtk::InstallGtkHost()) {
    std::fprintf(stderr, "vestrainstall: no display\n");
    return 1;
  }
  desktop::SetDialogOwnerLookup(toolkit_gtk::NativeWindowOf);
  // Before the prompts, so a script answers them too.
  uiscript::StartFromEnvironment(uiscript::Verbs());
  if (!update::InstallUpdateSkin()) std::fprintf(stderr, "vestrainstall: the program carries no skin\n");
  return install::RunInstaller();
}
