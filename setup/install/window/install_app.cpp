#include "setup/install/window/install_app.h"

#include <cstdio>
#include <utility>

#include "setup/install/install_obj.h"
#include "setup/install/install_payload.h"
#include "setup/install/window/install_window.h"
#include "shell/project_module_controller.h"

namespace install {

bool WaitForRunningPrograms(update::ProbeOptions options) {
  char text[512];
  std::snprintf(text, sizeof text, "请关闭%s程序后再安装!", CProjectModuleController::GetInstance()->brandname.c_str());
  // The installer is started by the user, not by a quitting `brelo`: no
  // grace before the first box.
  options.firstGrace = std::chrono::milliseconds(0);
  return update::WaitForRunningPrograms({ZMainFrame::Title(), text, "请关闭Pelio浏览器后再安装!"}, std::move(options));
}

ZMainFrame::Hooks ZMainFrame::DefaultHooks() {
  Hooks hooks = PathHooks(GetInstallObj().GetPayloadBytesNeeded());
  hooks.start = [](const InstallChoice& choice, HWND window) {
    ZInstallObj& worker = GetInstallObj();
    worker.m_nDesktopShortcut = choice.desktopShortcut;
    worker.m_nQuickLaunch = choice.quickLaunch;
    worker.m_nAutoRun = choice.autoRun;
    return worker.Start(choice.folder, window);
  };
  hooks.lastFailure = [] { return GetInstallObj().LastFailure(); };
  return hooks;
}

int RunInstallWindow() {
  ZMainFrame frame;
  if (!frame.Create(nullptr, ZMainFrame::Title(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) {
    std::fprintf(stderr, "vestrainstall: the window cannot be made\n");
    return 1;
  }
  frame.CenterWindow();
  frame.AttachWindowShadow();
  return frame.ShowModal() == 1 ? 1 : 0;
}

void ShowInstallError(const std::string& text) {
  ZNoticeBox box;
  box.Show(nullptr, text, true);
}

int RunInstaller() {
  if (OwnPayload().state == PayloadState::kDamaged) {
    std::fprintf(stderr, "vestrainstall: the payload is cut or damaged\n");
    ShowInstallError("安装程序已损坏，请重新下载后再安装。");
    return 1;
  }
  if (!WaitForRunningPrograms()) return 0;
  const int code = RunInstallWindow();
  // A wizard closed midway leaves the installation to finish before the exit.
  ZInstallObj& worker = GetInstallObj();
  worker.Finish();
  const std::string failure = worker.LastFailure();
  if (failure.empty()) return code;
  // The wizard shows a failure itself and ends with 1; closed before that,
  // nobody has been told.
  if (code == 0) ShowInstallError("安装失败：" + failure);
  return 1;
}

}  // namespace install
