// Opening the window flow's module; see window_module.h.
#include "setup/update/window_module.h"

#include "platform/win/delay_load.h"
#include "shell/project_module_controller.h"

namespace update {

WindowFlowEntry LoadWindowFlow(std::string* why) {
  static win::DelayLoadedLibrary module(GetModulePath() + kWindowModule);
  WindowFlowEntry entry = nullptr;
  if (!module.Resolve(kWindowFlowSymbol, entry) && why) *why = module.LastError();
  return entry;
}

}  // namespace update
