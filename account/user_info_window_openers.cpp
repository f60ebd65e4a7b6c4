#include "account/user_info_window_openers.h"

#include "account/select_brand_wnd.h"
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
  open.selectService = [](HWND parent) -> UINT { return SelectBrandWnd::DoModal(parent); };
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
