// The program's icon in the desktop's notification area. Two kinds of tray
// exist on Linux desktops and the icon picks one when it is added:
//
// - Where a StatusNotifier host runs (a watcher owns its name on the session
//   bus), an indicator: the desktop shows the icon and, on any click, a menu
//   the program hands over in advance. The indicator cannot report clicks,
//   so its menu carries the rows of the program's tray menu plus
//   "显示主窗口"; a row posts (menu message, menu id, row id) to the window,
//   as the toolkit's popup menu would, and "显示主窗口" posts the callback
//   message with a left press, as a left click of the other kind would.
// - Elsewhere a status icon in the X notification area: a left click posts
//   the callback message with 513 (left button down), a right click with
//   516 (right button down); the window then shows itself or pops its own
//   menu up at the pointer.
//
// The callback message carries the icon id in wParam and the mouse message
// in lParam. GTK must be open; everything runs on the UI thread, whose
// message queue is GLib's default main context.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct _GObject;
struct _GtkWidget;

namespace desktop {

inline constexpr UINT kTrayLeftButtonDown = 513;
inline constexpr UINT kTrayRightButtonDown = 516;
// Longest tooltip, in characters; longer tips are cut.
inline constexpr std::size_t kTrayTipMaxChars = 127;
// The indicator's row that brings the window back.
inline constexpr char kTrayShowWindowText[] = "显示主窗口";

enum class TrayKind { kStatusIcon, kIndicator };

// Who receives the icon's events and what the icon looks like.
struct TrayIconData {
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uCallbackMessage = 0;
  std::string iconPath;  // a picture file
  std::string tip;
};

// One row of the indicator's menu.
struct TrayMenuRow {
  std::string text;
  UINT id = 0;
};

// Whether a StatusNotifier watcher owns its name on the session bus. Never
// starts a bus: without a session bus address or socket the answer is no.
bool IsStatusNotifierWatcherRunning();
// The indicator where a watcher runs, else the status icon.
TrayKind ChooseTrayKind();

// The tip cut to kTrayTipMaxChars characters (never inside a character).
std::string CutTrayTip(const std::string& tip);

class TrayIcon {
 public:
  TrayIcon();
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Shows the icon; an icon already shown is replaced. False when GTK is
  // not open, no window was given or the indicator's library is missing
  // (said once on stderr); a refused icon leaves the shown one as it was.
  bool Add(const TrayIconData& data, TrayKind kind);
  bool Add(const TrayIconData& data) { return Add(data, ChooseTrayKind()); }
  // Takes the icon away; nothing happens when none is shown.
  void Remove();
  bool IsAdded() const;
  TrayKind Kind() const;

  // Cut to kTrayTipMaxChars characters.
  void SetTip(const std::string& tip);
  std::string GetTip() const;

  // The indicator's menu: the rows in order, then "显示主窗口". Kept for an
  // indicator added later; ignored by the status icon.
  void SetMenuRows(const std::vector<TrayMenuRow>& rows, UINT menuMessage, UINT menuId);

  // The native objects, for tests: the GtkStatusIcon (status icon) and the
  // GtkMenu handed to the indicator; null when the other kind is shown.
  _GObject* NativeStatusIcon() const;
  _GtkWidget* NativeIndicatorMenu() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide icon of the main window.
TrayIcon& ProcessTrayIcon();
// Removes the process-wide icon.
void RemoveTrayIcon();
// Sets the process-wide icon's tip (cut to 127 characters).
void SetTrayTip(const std::string& text);

}  // namespace desktop
