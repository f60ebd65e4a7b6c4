#include "shell/helpers_windows.h"

#include <vector>

#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

int SendToTree(HWND hwnd, const SendToProcessInfo& info) {
  if (hwnd == info.skip || !win::IsWindow(hwnd)) return 0;
  win::SendMessage(hwnd, info.msg, info.wParam, info.lParam);
  int sent = 1;
  // Asked after the send: a window that closed has no children left to reach.
  for (HWND child : win::GetChildren(hwnd)) sent += SendToTree(child, info);
  return sent;
}

}  // namespace

int SendToProcessWindows(const SendToProcessInfo& info) {
  if (info.processId <= 0) return 0;
  int sent = 0;
  for (const win::WindowInfo& window : win::EnumTopLevelWindows()) {
    if (window.pid == info.processId) sent += SendToTree(window.hwnd, info);
  }
  return sent;
}
