// Which drives are removable. A drive is a mount point; its storage
// description comes from the block device behind it, as sysfs shows it:
// removable media, the bus it hangs on (USB, FireWire, SD), the SCSI device
// type. A drive counts as removable when its media is removable or its bus
// is hot-pluggable, as udisks decides it.
//
// BRELO_REMOVABLE_DRIVES, a ':'-separated list of absolute folder paths,
// names folders that count as removable USB disks (direct-access disk,
// removable media, USB bus), each one a drive with the folder as its mount
// point, for as long as the folder exists. Tests play plugged-in drives with
// it; it is read at every call, and its drives come before the real ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kRemovableDrivesVariable[] = "BRELO_REMOVABLE_DRIVES";

// Bus types of a storage description (the values Windows reports).
inline constexpr std::uint32_t kBusTypeUnknown = 0x0;
inline constexpr std::uint32_t kBusTypeScsi = 0x1;
inline constexpr std::uint32_t kBusType1394 = 0x4;
inline constexpr std::uint32_t kBusTypeUsb = 0x7;
inline constexpr std::uint32_t kBusTypeSata = 0xB;
inline constexpr std::uint32_t kBusTypeSd = 0xC;
inline constexpr std::uint32_t kBusTypeMmc = 0xD;
inline constexpr std::uint32_t kBusTypeVirtual = 0xE;
inline constexpr std::uint32_t kBusTypeNvme = 0x11;

inline constexpr std::uint8_t kDeviceTypeDisk = 0;  // SCSI direct-access

struct StorageDeviceDescription {
  std::uint8_t deviceType = kDeviceTypeDisk;
  std::uint8_t deviceTypeModifier = 0;
  std::uint8_t removableMedia = 0;  // 1: removable
  std::uint8_t commandQueueing = 0;
  std::uint32_t busType = kBusTypeUnknown;
};

// The description of the drive that holds path (which must exist). False for
// an empty path, a path on a file system without a block device (tmpfs,
// network, overlay) or a device sysfs cannot describe.
bool GetStorageInfo(const std::string& path, StorageDeviceDescription& description);

// The description of a block device from its sysfs folder (a disk such as
// .../block/sdb, or one of its partitions); separate so that it can be tried
// on a copy of a sysfs tree.
bool DescribeSysfsBlockDevice(const std::string& sysfsDevicePath, StorageDeviceDescription& description);

// True when path lies on a removable or hot-plugged drive; false on any
// failure and for an empty path.
bool IsRemovableDrive(const std::string& path);

// The mount point of the drive that holds path: the listed folder for a
// drive named by BRELO_REMOVABLE_DRIVES, else the mount table's innermost
// mount containing the path's real location. Empty when path does not exist.
std::string GetDriveRoot(const std::string& path);

// The mount points of the removable drives present now, listed ones first.
std::vector<std::string> ListRemovableDrives();

// The first drive that is a USB disk with removable media, in the order of
// ListRemovableDrives; false when there is none. A USB hard disk that reports
// fixed media and a card reader on another bus do not qualify.
bool FindUsbDrive(std::string& drive);
