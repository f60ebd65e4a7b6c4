// The windows the class page and its panels open over the main window: the
// create-class and add-student windows, the modify-class window, the
// delete-student question, the message box and the two kinds of toast.
// They are reached through this one table so that the page's tests answer
// them without a person and without running their modal loops; the
// program uses the defaults. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/types.h"

struct ClassWindowOpeners {
  // The create-class window with its close button shown; it reports a
  // created class through 3025, so its result is not used.
  std::function<UINT(HWND parent)> createClass;
  // The add-student window for a class; it reports an added student
  // through 3026.
  std::function<UINT(std::int32_t classId, HWND parent)> addStudent;
  // 1 when the class was changed, 2 otherwise.
  std::function<UINT(std::int32_t classId, HWND parent)> modifyClass;
  // 1 when the teacher typed the code back, 2 when cancelled.
  std::function<UINT(const std::string& question, HWND parent)> confirmDelete;
  // ZMessageBoxDlg: 1 for OK, 2 otherwise.
  std::function<UINT(HWND parent, const std::string& title, const std::string& text, UINT flags)> messageBox;
  // The class windows' toast (CMessageWnd). The program's self-closing
  // notice goes through ShowAutoMessage (ui/auto_msg_box.h).
  std::function<void(HWND parent, const std::string& text, UINT ms)> toast;
};

// The process's table; tests replace members and put the defaults back
// with ResetClassWindowOpeners.
ClassWindowOpeners& GetClassWindowOpeners();
void ResetClassWindowOpeners();
