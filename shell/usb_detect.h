// ZUsbDetect: how the main window learns that a removable drive came or went.
//
// RegisterUsbNotify(hwnd) puts the window on the drive watcher's list. The
// watcher compares the removable drives (shell/usb_storage.h) with those of
// its last look and sends the window WM_DEVICECHANGE for the difference:
// wParam DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE, lParam a
// DevBroadcastVolume* that is valid during the call. The window passes the
// message to ZUsbDetect::OnDeviceChange, which calls OnUsbArrived or
// OnUsbRemoved once per drive. A drive is named by its mount point.
//
// The watcher looks again whenever GIO's mount monitor reports a change (it
// is attached to the thread-default GLib context of the thread that
// registered first, so the reports come while that thread's message loop
// runs) and whenever RescanDrives() is called. Drives played through
// BRELO_REMOVABLE_DRIVES come and go with their folders and the variable's
// value; nothing watches those, so tests call RescanDrives() after a change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

// WM_DEVICECHANGE events and the volume record that goes with them.
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr DWORD DBT_DEVTYP_VOLUME = 2;
inline constexpr std::uint16_t DBTF_MEDIA = 0x0001;  // media changed in a drive that stays
inline constexpr std::uint16_t DBTF_NET = 0x0002;    // a network volume

struct DevBroadcastVolume {
  DWORD devicetype = DBT_DEVTYP_VOLUME;
  std::uint16_t flags = 0;
  // Mount points of the drives the event is about, in the order they were
  // found; where Windows set bits of a drive-letter mask.
  std::vector<std::string> drives;
};

class ZUsbDetect {
 public:
  virtual ~ZUsbDetect() = default;

  virtual void OnUsbArrived(const std::string& drive) = 0;
  virtual void OnUsbRemoved(const std::string& drive) = 0;

  // Handles only physical volumes (type DBT_DEVTYP_VOLUME, no flags);
  // anything else, or a null record, calls nothing. Returns 1 as the
  // message's answer.
  LRESULT OnDeviceChange(WPARAM event, LPARAM data);
};

// Adds the window to the watcher's list; a destroyed window drops off by
// itself. The first registration takes the drives present then as the
// starting point, so they do not arrive.
void RegisterUsbNotify(HWND hwnd);
void UnregisterUsbNotify(HWND hwnd);

// Looks at the drives now and notifies the registered windows of the change.
// Any thread; the message reaches each window on its own thread.
void RescanDrives();
