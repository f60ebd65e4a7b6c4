// Window state that the toolkit drives and other processes can see: text,
// class, properties, parent, visibility and activation order; finding and
// enumerating the top-level windows of all of the user's processes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace win {

struct WindowInfo {
  HWND hwnd = nullptr;
  int pid = 0;
  std::string className;
  std::string title;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  std::uint64_t activation = 0;  // larger: activated more recently
  std::map<std::string, std::intptr_t> props;
};

int ProcessIdOfWindow(HWND hwnd);  // 0 for an invalid handle
bool IsLocalWindow(HWND hwnd);

bool SetWindowText(HWND hwnd, const std::string& text);
std::string GetWindowText(HWND hwnd);
std::string GetClassName(HWND hwnd);
HWND GetParent(HWND hwnd);
std::vector<HWND> GetChildren(HWND hwnd);
// Makes a local window a child of another local window of the same thread
// (null: top-level again). False, nothing changed, when a handle is not
// such a window or the new parent is the window itself or one of its
// descendants. Only the table changes: a
// toolkit window moves its surface with CWindowWnd::SetParent.
bool SetParent(HWND hwnd, HWND newParent);

// Properties of top-level windows are visible to other processes.
bool SetProp(HWND hwnd, const std::string& name, std::intptr_t value);
std::intptr_t GetProp(HWND hwnd, const std::string& name);  // 0 when absent
bool RemoveProp(HWND hwnd, const std::string& name);

// Show state: flags here, applied to a real window by the toolkit through
// its state hook. For a window of another process the request is sent there.
bool ShowWindow(HWND hwnd, int showCmd);
// Shown, and every ancestor shown too.
bool IsWindowVisible(HWND hwnd);
// The window's own show flag, whatever its ancestors.
bool HasVisibleFlag(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// Called on the owner thread after the show state changed (the SW_ value)
// or the window was brought to the front (kStateActivate).
inline constexpr int kStateActivate = -1;
using WindowStateHook = std::function<void(HWND, int showCmd)>;
void SetWindowStateHook(HWND hwnd, WindowStateHook hook);

// Top-level windows of every process of this user, most recently activated
// first.
std::vector<WindowInfo> EnumTopLevelWindows();
std::optional<WindowInfo> GetWindowInfo(HWND hwnd);
// Null className or title matches any; otherwise the text must be equal.
HWND FindWindow(const char* className, const char* title);

}  // namespace win
