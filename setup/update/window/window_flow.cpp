// The window with the real check and worker. Apart from the window, so
// that tests which give their own hooks link without the network parts.
#include <cstdio>

#include "setup/update/update_obj.h"
#include "setup/update/window/update_app.h"
#include "setup/update/window/update_window.h"

namespace update {

ZMainFrame::Hooks ZMainFrame::DefaultHooks() {
  Hooks hooks;
  hooks.check = [](sUpdateInfo& info) {
    std::string installed;
    return CheckForUpdate(info, installed);
  };
  hooks.startWorker = [](HWND window) { GetUpdateObj().Start(window); };
  hooks.failureText = [] { return GetUpdateObj().FailureText(); };
  return hooks;
}

int RunUpdateWindow() {
  ZMainFrame frame;
  if (!frame.Create(nullptr, ZMainFrame::Title(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) {
    std::fprintf(stderr, "update: the window cannot be made\n");
    return 1;
  }
  frame.CenterWindow();
  frame.AttachWindowShadow();
  return static_cast<int>(frame.ShowModal());
}

}  // namespace update
