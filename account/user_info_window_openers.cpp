#include "account/user_info_window_openers.h"

#include "platform/win/message.h"
#include "shell/restart.h"

namespace {

UserInfoWindowOpeners MakeDefaults() {
  UserInfoWindowOpeners open;
  // TODO(merge): the phone change, change-password and service-choice
  // windows are built beside this page; until they are merged in, each
  // answers "nothing changed".
  open.changeMobile = [](HWND) -> UINT { return 2; };
  open.changePassword = [](HWND) -> UINT { return 2; };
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
