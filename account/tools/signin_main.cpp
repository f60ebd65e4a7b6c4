// brelo-signin: opens the sign-in window alone, in the GTK host, so the
// sign-in can be seen and tried before the main frame exists. Exit code 0
// after a successful sign-in (the signed-in user id is printed), 1 when the
// window was closed, 2 when there is no display or no skin.
//
// Images come from <program folder>/skin/Images1/, or from the build tree's
// skin folder beside the program's folder. BRELO_SERVICE_ADDRESS sends the
// service connections elsewhere (a stand-in service), as for the program.
#include <cstdio>
#include <filesystem>
#include <string>

#include "account/login_dlg.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "ui/shadow_window.h"
#include "userdata/server_state_query_agent.h"
#include "userdata/user_obj.h"

namespace {

std::string FindSkinImages() {
  const std::string program = GetModuleDirectory();
  for (const std::string& candidate : {program + "/skin/Images1/", program + "/../skin/Images1/"}) {
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return std::filesystem::weakly_canonical(candidate).string() + "/";
  }
  return {};
}

}  // namespace

int main() {
  if (!toolkit_gtk::InstallGtkHost({.probeGl = false, .themeAfterFirstPaint = true})) {
    std::fprintf(stderr, "brelo-signin: no display\n");
    return 2;
  }
  Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
  const std::string skin = FindSkinImages();
  if (skin.empty()) {
    std::fprintf(stderr, "brelo-signin: no skin/Images1 beside %s\n", GetModuleDirectory().c_str());
    return 2;
  }
  CPaintManagerUI::SetResourcePath(skin);
  CProjectModuleController::GetInstance()->Load();

  int result = 0;
  {
    ZLoginDlg dlg;
    result = dlg.DoModal();
  }
  ZUserObj& user = GetUserObj();
  if (result == 1) std::printf("signed in: %d\n", static_cast<int>(user.GetUserId()));
  user.KillUnreadMsgTimer();
  // Workers the sign-in started end before the process does.
  user.StopWorkThread();
  StopServerStateQueryAgent();
  return result == 1 ? 0 : 1;
}
