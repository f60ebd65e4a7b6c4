// What the X server knows of another process's dialogs (the host's modal
// boxes are GTK's own, outside the window table). Kept apart from the tests
// because Xlib's macros collide with GoogleTest's names. Needs GDK open on
// X (xinput::OpenTestDisplay).
#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/toolkit/ui_defs.h"

namespace tasklanetest {

struct XDialog {
  unsigned long id = 0;  // the X window
  RECT rect{};           // in root coordinates
};

// The viewable top-level windows of process pid that call themselves
// dialogs (_NET_WM_WINDOW_TYPE_DIALOG).
std::vector<XDialog> DialogsOf(pid_t pid);

// Gives the window the keyboard focus, as a window manager would on a click.
void FocusDialog(const XDialog& dialog);

}  // namespace tasklanetest
