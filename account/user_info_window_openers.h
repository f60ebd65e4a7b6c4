// The windows the teacher's own page opens (phone change, change password,
// service choice) and the program's restart after a password change. They
// are reached through this one table so that the page's tests answer them
// without a person, without modal loops and without starting a second
// program; the program uses the defaults. UI thread only.
#pragma once

#include <functional>

#include "platform/win/types.h"

struct UserInfoWindowOpeners {
  // Each window's modal result: 1 when it changed something, 2 otherwise.
  std::function<UINT(HWND parent)> changeMobile;
  std::function<UINT(HWND parent)> changePassword;
  std::function<UINT(HWND parent)> selectService;
  // Closes the main window and starts the program again; the new instance
  // waits for this one's single-instance lock.
  std::function<void(HWND mainWindow)> restartProgram;
};

// The process's table; tests replace members and put the defaults back
// with ResetUserInfoWindowOpeners.
UserInfoWindowOpeners& GetUserInfoWindowOpeners();
void ResetUserInfoWindowOpeners();
