// The installer's start-up after the brand is loaded: the running-program
// prompts and the wizard.
#pragma once

#include <string>

#include "setup/update/window/update_app.h"

namespace install {

// While `brelo` or the browser runs, a Retry/Cancel box asks the user to
// close it ("请关闭%s程序后再安装!"); false when the user cancelled.
bool WaitForRunningPrograms(update::ProbeOptions options = {});

// The wizard centred, with its shadow, run modally with the process's
// worker; the skin must be installed (update::InstallUpdateSkin, which
// reads the program's own ZIPRES/178). The process's exit code: 0, or 1
// after a failed install.
int RunInstallWindow();

// The wizard's error box without the wizard, until "确定": for what is
// found before it opens or after it closed. The skin must be installed.
void ShowInstallError(const std::string& text);

// The program's course after the brand and the skin: a damaged payload is
// named and gives 1 before anything else; then the running-program prompts,
// the wizard, the wait for its worker, and a failure it could not show
// (the wizard was closed mid-install) in a box. The exit code.
int RunInstaller();

}  // namespace install
