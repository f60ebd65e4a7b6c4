// The program's course: the question, the wait while the teacher's program
// runs, the removal, and what failed said in a box that offers to try again.
#pragma once

#include <functional>
#include <string>

#include "standins/uninstall/remove_install.h"

namespace uninstall {

// The exit codes: done, or the teacher declined (nothing touched); failed.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;

struct FlowOptions {
  std::string folder;  // the install: the program's own folder
  InstallNames names;
  // Whether a named object is held; by default whether some process holds it.
  std::function<bool(const std::string& name)> isRunning;
};

// Asks "确定要卸载<brand>吗？"; while the program's instance lock is held asks
// to close it (Retry, Cancel); removes; when something stays, names it and
// offers to try again. Through desktop::ShowStandardMessageBox, on the UI
// thread. The exit code.
int RunUninstall(FlowOptions options);

}  // namespace uninstall
