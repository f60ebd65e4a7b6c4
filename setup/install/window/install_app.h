// The installer's start-up after the brand is loaded: the running-program
// prompts and the wizard.
#pragma once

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

}  // namespace install
