// Removable drives from the mount table (GIO's reading of it) and sysfs.
#include "shell/usb_storage.h"

#include <gio/gunixmounts.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace {

// One row of the mount table as ReadMountTable copies it; null paths from GIO become empty
// strings, and systemInternal marks mounts GIO counts as part of the system, which
// ListRemovableDrives skips.
struct MountEntry {
  std::string mountPath;
  std::string devicePath;
  bool systemInternal = false;
};

struct ListedDrive {
  std::string listed;  // as the variable names it, without trailing '/'
  std::string real;    // its real location
};

// Resolves links, '.' and '..'; an empty result means the path does not exist or cannot be
// resolved, and every caller treats empty as failure.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first line of a small sysfs file, without its line end.
std::string ReadFirstLine(const std::string& path) {
  // A missing or unreadable file leaves the line empty, which DescribeSysfsBlockDevice takes as
  // "not a block device".
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Keeps a lone '/' intact, so '///' becomes '/' and '/mnt/usb//' becomes '/mnt/usb'.
std::string TrimTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// True when path is folder itself or lies inside it.
bool IsInside(const std::string& path, const std::string& folder) {
  // The root holds every absolute path; otherwise the character after the prefix must be '/', so
  // '/mnt/usbkey' is not inside '/mnt/usb'.
  if (folder == "/") return !path.empty() && path.front() == '/';
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

// Reads the variable afresh on each call and splits it at ':'; entries that are empty, relative or
// not existing folders are dropped, and a folder whose real path is already listed is kept once.
// Example: '/tmp/a/:/tmp/a:rel' yields one drive, listed as '/tmp/a'.
std::vector<ListedDrive> ListedDrives() {
  std::vector<ListedDrive> drives;
  const char* value = std::getenv(kRemovableDrivesVariable);
  if (!value) return drives;
  std::string list = value;
  std::size_t start = 0;
  // The <= lets a trailing or lone empty entry be visited; after the last entry, start passes the
  // size and the loop ends.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = TrimTrailingSlashes(list.substr(start, end - start));
    start = end + 1;
    if (entry.empty() || entry.front() != '/' || !IsFolder(entry)) continue;
    std::string real = RealPath(entry);
    bool known = false;
    for (const ListedDrive& drive : drives) known = known || drive.real == real;
    if (!real.empty() && !known) drives.push_back({entry, real});
  }
  return drives;
}

// The listed drive holding path (the innermost one when listed folders nest).
std::optional<ListedDrive> ListedDriveOf(const std::string& path) {
  std::string real = RealPath(path);
  if (real.empty()) return std::nullopt;
  std::optional<ListedDrive> best;
  // Comparison is on real paths, so a path reached through a link into a listed folder still
  // belongs to it; among nesting folders the longer real path wins.
  for (const ListedDrive& drive : ListedDrives()) {
    if (IsInside(real, drive.real) && (!best || drive.real.size() > best->real.size())) best = drive;
  }
  return best;
}

std::vector<MountEntry> ReadMountTable() {
  std::vector<MountEntry> entries;
  // g_unix_mounts_get hands back a list the caller frees; each entry is copied into plain strings
  // before the list and its entries are freed below.
  GList* mounts = g_unix_mounts_get(nullptr);
  for (GList* item = mounts; item; item = item->next) {
    auto* mount = static_cast<GUnixMountEntry*>(item->data);
    const char* mountPath = g_unix_mount_get_mount_path(mount);
    const char* devicePath = g_unix_mount_get_device_path(mount);
    entries.push_back({mountPath ? mountPath : "", devicePath ? devicePath : "",
                       g_unix_mount_is_system_internal(mount) != FALSE});
  }
  g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
  return entries;
}

// The innermost mount holding a real path; of mounts stacked on one folder
// the last one is the one seen.
std::optional<MountEntry> MountOf(const std::string& realPath) {
  std::optional<MountEntry> best;
  for (const MountEntry& entry : ReadMountTable()) {
    // Example: for '/media/k/usb/file' with mounts '/', '/media/k' and '/media/k/usb', only the
    // last has the longest matching path and is kept.
    if (!IsInside(realPath, entry.mountPath)) continue;
    if (!best || entry.mountPath.size() >= best->mountPath.size()) best = entry;
  }
  return best;
}

bool DescribeMountDevice(const std::string& devicePath, StorageDeviceDescription& description) {
  // Only device nodes under /dev can be described; mounts whose source is not a device path, such
  // as tmpfs or network shares, fail here.
  if (devicePath.compare(0, 5, "/dev/") != 0) return false;
  std::string device = RealPath(devicePath);  // links in /dev/disk, /dev/mapper
  std::size_t slash = device.rfind('/');
  if (slash == std::string::npos || slash + 1 == device.size()) return false;
  // The resolved node's last name is the block device's name in sysfs: /dev/disk/by-label/KEY
  // resolving to /dev/sdb1 gives /sys/class/block/sdb1.
  return DescribeSysfsBlockDevice("/sys/class/block/" + device.substr(slash + 1), description);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The bus from the device's place in the sysfs tree; a USB ancestor wins, as
// a card reader or disk plugged in by USB is a USB device whatever it holds.
// Only the folders below the tree's "devices" count: where the tree itself
// lies (a copy of it in a folder named "usb...") says nothing of the bus.
std::uint32_t BusTypeFromSysfsPath(const std::string& realPath) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < realPath.size();) {
    std::size_t end = realPath.find('/', start);
    if (end == std::string::npos) end = realPath.size();
    if (end > start) parts.push_back(realPath.substr(start, end - start));
    start = end + 1;
  }
  // Searches from the end so the last 'devices' component is the cut point and everything up to it
  // is dropped; without one, every part is kept.
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (parts[i] == "devices") {
      parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
  auto any = [&](auto test) {
    for (const std::string& part : parts) {
      if (test(part)) return true;
    }
    return false;
  };
  auto digitAt = [](const std::string& part, std::size_t index) {
    return part.size() > index && part[index] >= '0' && part[index] <= '9';
  };
  // The tests run in this order, so the first matching kind anywhere in the chain decides: a chain
  // holding both 'usb2' and 'ata1' is USB. 'fw' and 'ata' need a digit next so names like 'fwnode'
  // or 'atapi' do not match.
  if (any([](const std::string& p) { return StartsWith(p, "usb"); })) return kBusTypeUsb;
  if (any([&](const std::string& p) { return StartsWith(p, "firewire") || (StartsWith(p, "fw") && digitAt(p, 2)); }))
    return kBusType1394;
  if (any([](const std::string& p) { return StartsWith(p, "mmc"); })) return kBusTypeSd;
  if (any([](const std::string& p) { return StartsWith(p, "nvme"); })) return kBusTypeNvme;
  if (any([](const std::string& p) { return StartsWith(p, "virtio"); })) return kBusTypeVirtual;
  if (any([&](const std::string& p) { return StartsWith(p, "ata") && digitAt(p, 3); })) return kBusTypeSata;
  return kBusTypeUnknown;
}

bool IsHotPlugBus(std::uint32_t busType) {
  return busType == kBusTypeUsb || busType == kBusType1394 || busType == kBusTypeSd || busType == kBusTypeMmc;
}

// Either sysfs's removable flag or a hot-plug bus suffices, so a USB hard disk with fixed media
// still counts.
bool IsRemovable(const StorageDeviceDescription& description) {
  return description.removableMedia == 1 || IsHotPlugBus(description.busType);
}

// The fixed description every folder from the variable gets: a removable direct-access disk on
// USB, which IsUsbDiskWithRemovableMedia accepts.
StorageDeviceDescription ListedDriveDescription() {
  StorageDeviceDescription description;
  description.deviceType = kDeviceTypeDisk;
  description.removableMedia = 1;
  description.busType = kBusTypeUsb;
  return description;
}

bool IsUsbDiskWithRemovableMedia(const StorageDeviceDescription& description) {
  return description.deviceType == kDeviceTypeDisk && description.removableMedia == 1 &&
         description.busType == kBusTypeUsb;
}

}  // namespace

bool DescribeSysfsBlockDevice(const std::string& sysfsDevicePath, StorageDeviceDescription& description) {
  // Resolving the sysfs link yields the device's place under /sys/devices, which
  // BusTypeFromSysfsPath reads.
  std::string real = RealPath(sysfsDevicePath);
  if (real.empty()) return false;
  std::string disk = real;
  // A partition's folder holds a 'partition' file and sits inside its disk's folder; removable and
  // device/type live on the disk, so .../block/sdb/sdb1 reads from .../block/sdb.
  if (Exists(real + "/partition")) disk = real.substr(0, real.rfind('/'));
  std::string removable = ReadFirstLine(disk + "/removable");
  if (removable.empty()) return false;  // not a block device's folder

  StorageDeviceDescription result;
  // Any value other than exactly "1" counts as fixed media; without a device/type file deviceType
  // keeps kDeviceTypeDisk.
  result.removableMedia = removable == "1" ? 1 : 0;
  std::string type = ReadFirstLine(disk + "/device/type");  // SCSI devices only
  if (!type.empty()) result.deviceType = static_cast<std::uint8_t>(std::strtoul(type.c_str(), nullptr, 10));
  result.busType = BusTypeFromSysfsPath(real);
  // The output is written only on success, so a failed call leaves the caller's description
  // untouched.
  description = result;
  return true;
}

bool GetStorageInfo(const std::string& path, StorageDeviceDescription& description) {
  if (path.empty()) return false;
  // Listed drives are checked first, so a folder from the variable reports the fixed USB
  // description even when it lies on a fixed disk.
  if (ListedDriveOf(path)) {
    description = ListedDriveDescription();
    return true;
  }
  std::string real = RealPath(path);
  if (real.empty()) return false;
  std::optional<MountEntry> mount = MountOf(real);
  return mount && DescribeMountDevice(mount->devicePath, description);
}

bool IsRemovableDrive(const std::string& path) {
  StorageDeviceDescription description;
  return GetStorageInfo(path, description) && IsRemovable(description);
}

std::string GetDriveRoot(const std::string& path) {
  if (path.empty()) return {};
  // A listed drive is returned in its listed spelling, not as its real path.
  if (std::optional<ListedDrive> listed = ListedDriveOf(path)) return listed->listed;
  std::string real = RealPath(path);
  if (real.empty()) return {};
  std::optional<MountEntry> mount = MountOf(real);
  return mount ? mount->mountPath : std::string();
}

std::vector<std::string> ListRemovableDrives() {
  std::vector<std::string> drives;
  for (const ListedDrive& drive : ListedDrives()) drives.push_back(drive.listed);
  // Mounts are kept only when sysfs describes their device as removable, and a mount point equal
  // to a listed folder is not added twice.
  for (const MountEntry& entry : ReadMountTable()) {
    if (entry.systemInternal) continue;
    StorageDeviceDescription description;
    if (!DescribeMountDevice(entry.devicePath, description) || !IsRemovable(description)) continue;
    bool known = false;
    for (const std::string& drive : drives) known = known || drive == entry.mountPath;
    if (!known) drives.push_back(entry.mountPath);
  }
  return drives;
}

bool FindUsbDrive(std::string& drive) {
  // Each candidate is described again through GetStorageInfo; since a listed drive always gets the
  // USB removable-disk description, the first listed drive wins whenever any is listed.
  for (const std::string& candidate : ListRemovableDrives()) {
    StorageDeviceDescription description;
    if (GetStorageInfo(candidate, description) && IsUsbDiskWithRemovableMedia(description)) {
      drive = candidate;
      return true;
    }
  }
  return false;
}
