// uninstall: takes the install it lies in off the computer, after asking
// the teacher. Exit code 0 when done or declined, 1 when something stayed.
// Runs the UI script named by BRELO_UI_SCRIPT (tests, the demo).
#include <clocale>
#include <cstdio>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/win/shell_folders.h"
#include "shell/project_module_controller.h"
#include "standins/uninstall/uninstall_flow.h"
#include "ui/script/ui_script.h"

namespace {

constexpr unsigned kBrandResourceId = 179;

}  // namespace

int main() {
  if (!std::setlocale(LC_ALL, "zh_CN.UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");
  CProjectModuleController::GetInstance()->Load(kBrandResourceId);
  if (!toolkit_gtk::InstallGtkHost({.probeGl = false})) {
    std::fprintf(stderr, "uninstall: no display to ask on\n");
    return uninstall::kExitFailed;
  }
  uiscript::StartFromEnvironment(uiscript::Verbs());
  uninstall::FlowOptions options;
  options.folder = win::ProgramFolder();
  options.names = uninstall::InstallNames::FromBrand();
  return uninstall::RunUninstall(options);
}
