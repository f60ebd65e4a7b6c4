#include "account/user_info_window_openers.h"

#include "account/set_password_dlg.h"
#include "account/update_mobile_wnd.h"
#include "platform/win/message.h"
#include "shell/restart.h"

namespace {

UserInfoWindowOpeners MakeDefaults() {
  UserInfoWindowOpeners open;
  open.changeMobile = [](HWND parent) -> UINT {
    CUpdateMobileWnd window;
    return window.DoModal(parent);
  };
  open.changePassword = [](HWND parent) -> UINT {
    SetPassword dialog;
    return dialog.DoModal(parent);
  };
  // TODO(merge): the service choice is built beside this page.
  open.selectService = [](HWND) -> UINT { return 2; };
  open.restartProgram = [](HWND mainWindow) {
    // The close is posted, so the new instance starts while this one still
    // holds its lock; the restart tells it to wait for the lock.
    win::PostMessage(mainWindow, WM_CLOSE, 0, 0);
    StartRestartedInstance();
  };
  return open;
}

}  // namespace

UserInfoWindowOpeners& GetUserInfoWindowOpeners() {
  static UserInfoWindowOpeners openers = MakeDefaults();
  return openers;
}

void ResetUserInfoWindowOpeners() { GetUserInfoWindowOpeners() = MakeDefaults(); }
