// Windows of other processes: the directory files they publish and the
// sockets their messages travel through. Internal to platform/win.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/ipc_frame.h"
#include "platform/win/window.h"

namespace win::ipc {

// Rewrites this process's directory file from its top-level windows, and
// starts the process's message endpoint on first use.
void PublishWindows();

std::vector<WindowInfo> RemoteWindows();
std::optional<WindowInfo> RemoteWindow(HWND hwnd);

bool RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// WM_COPYDATA: lParam points to a COPYDATASTRUCT whose bytes are sent.
bool RemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);
bool RemoteControl(HWND hwnd, ControlOp op, WPARAM wParam);

// Messages that may come from another process: their parameters are plain
// integers (every message from WM_USER up that is not declared a pointer
// message, and a few system messages).
bool IsIntegerMessage(UINT msg);

struct Stats {
  std::atomic<std::uint64_t> framesRefused{0};
  std::atomic<std::uint64_t> framesAccepted{0};
  // Of the refused: declared pointer messages, posted or sent.
  std::atomic<std::uint64_t> pointerMessagesRefused{0};
  // Of the refused: connections whose header was not whole in time.
  std::atomic<std::uint64_t> headersLate{0};
  // Connections closed unread because their process already held as many
  // unfinished ones as it may.
  std::atomic<std::uint64_t> connectionsDropped{0};
};
Stats& GetStats();

// The folder of the directory files and sockets.
std::string WindowsFolder();

// Tests: runs in a sender after each connection it makes, before its frame
// is written, as if the thread were held up there by a busy machine. Set
// before the threads that send start; null by default.
void SetConnectedHookForTesting(void (*hook)());

}  // namespace win::ipc
