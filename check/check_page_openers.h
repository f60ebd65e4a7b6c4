// The windows the checking pages open over the main window: message boxes,
// menus, the comment window and the copy prompt. They go through one table
// so that tests can answer them without running their modal loops; the
// program uses the real windows. Toasts go through ShowAutoMessage
// (ui/auto_msg_box.h). UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/toolkit/ui_defs.h"
#include "platform/win/types.h"

class CommentsWnd;
class ZMenuUI;

struct CheckPageOpeners {
  // ZMessageBoxDlg, closing itself after ms when ms is not 0; 1 for OK,
  // 2 otherwise.
  std::function<UINT(HWND parent, const std::string& title, const std::string& text, UINT flags, UINT ms)>
      messageBox;
  // The copy prompt (CSynchronousPromptWnd) run modally in the given form;
  // 1 or 2.
  std::function<UINT(HWND parent, int mode)> prompt;
  // The filled menu popped up modally at a screen point, kept on screen;
  // its choice is posted to resultWindow as 0xB08.
  std::function<void(HWND resultWindow, ZMenuUI& menu, POINT at)> menu;
  // The filled comment window run modally as a popup of parent, centred,
  // with its shadow; 1 when a comment was sent.
  std::function<UINT(HWND parent, CommentsWnd& window)> comments;
};

// The process's table; tests replace members and put the defaults back with
// ResetCheckPageOpeners.
CheckPageOpeners& GetCheckPageOpeners();
void ResetCheckPageOpeners();
