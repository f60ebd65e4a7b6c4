// The drive watcher behind RegisterUsbNotify: one per process, fed by GIO's
// mount monitor and by explicit rescans.
#include "shell/usb_detect.h"

#include <gio/gunixmounts.h>

#include <algorithm>
#include <mutex>

#include "platform/win/message.h"
#include "shell/usb_storage.h"

namespace {

std::vector<std::string> Missing(const std::vector<std::string>& from, const std::vector<std::string>& in) {
  std::vector<std::string> missing;
  for (const std::string& drive : from) {
    if (std::find(in.begin(), in.end(), drive) == in.end()) missing.push_back(drive);
  }
  return missing;
}

void Notify(HWND hwnd, WPARAM event, const std::vector<std::string>& drives) {
  if (drives.empty()) return;
  DevBroadcastVolume volume;
  volume.drives = drives;
  win::SendMessage(hwnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

class DriveWatcher {
 public:
  // Never destroyed: the mount monitor may still report while the process
  // exits.
  static DriveWatcher& Instance() {
    static DriveWatcher* watcher = new DriveWatcher;
    return *watcher;
  }

  void Register(HWND hwnd) {
    bool startMonitor = false;
    {
      std::lock_guard guard(lock_);
      if (!started_) {
        drives_ = ListRemovableDrives();
        started_ = true;
        startMonitor = true;
      }
      if (std::find(windows_.begin(), windows_.end(), hwnd) == windows_.end()) windows_.push_back(hwnd);
    }
    if (startMonitor) StartMonitor();
  }

  void Unregister(HWND hwnd) {
    std::lock_guard guard(lock_);
    std::erase(windows_, hwnd);
  }

  // Sends outside the lock, so a window may register or unregister from its
  // handler.
  void Rescan() {
    std::vector<std::string> arrived, removed;
    std::vector<HWND> windows;
    {
      // Looking under the lock keeps two rescans from reporting out of order.
      std::lock_guard guard(lock_);
      std::vector<std::string> now = ListRemovableDrives();
      arrived = Missing(now, drives_);
      removed = Missing(drives_, now);
      drives_ = now;
      windows = windows_;
    }
    for (HWND hwnd : windows) {
      if (!win::IsWindow(hwnd)) {
        Unregister(hwnd);
        continue;
      }
      Notify(hwnd, DBT_DEVICEREMOVECOMPLETE, removed);
      Notify(hwnd, DBT_DEVICEARRIVAL, arrived);
    }
  }

 private:
  void StartMonitor() {
    monitor_ = g_unix_mount_monitor_get();
    g_signal_connect(monitor_, "mounts-changed", G_CALLBACK(+[](GUnixMountMonitor*, gpointer) {
                       DriveWatcher::Instance().Rescan();
                     }),
                     nullptr);
  }

  std::mutex lock_;
  bool started_ = false;
  std::vector<std::string> drives_;  // removable drives at the last look
  std::vector<HWND> windows_;
  GUnixMountMonitor* monitor_ = nullptr;
};

}  // namespace

LRESULT ZUsbDetect::OnDeviceChange(WPARAM event, LPARAM data) {
  const auto* volume = reinterpret_cast<const DevBroadcastVolume*>(data);
  if (!volume || volume->devicetype != DBT_DEVTYP_VOLUME || volume->flags != 0) return 1;
  if (event == DBT_DEVICEARRIVAL) {
    for (const std::string& drive : volume->drives) OnUsbArrived(drive);
  } else if (event == DBT_DEVICEREMOVECOMPLETE) {
    for (const std::string& drive : volume->drives) OnUsbRemoved(drive);
  }
  return 1;
}

void RegisterUsbNotify(HWND hwnd) { DriveWatcher::Instance().Register(hwnd); }

void UnregisterUsbNotify(HWND hwnd) { DriveWatcher::Instance().Unregister(hwnd); }

void RescanDrives() { DriveWatcher::Instance().Rescan(); }
