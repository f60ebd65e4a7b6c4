// Which drives are removable: block devices described from copies of sysfs
// trees, and drives played through BRELO_REMOVABLE_DRIVES.
#include "shell/usb_storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "platform/win/shell_folders.h"
#include "testing/test_env.h"

namespace {

// Sets the variable for one scope and unsets it on destruction, also when an ASSERT leaves the
// test early.
class ScopedDrives {
 public:
  explicit ScopedDrives(const std::string& value) { setenv(kRemovableDrivesVariable, value.c_str(), 1); }
  ~ScopedDrives() { unsetenv(kRemovableDrivesVariable); }
};

// One sysfs copy to build, and the values DescribeSysfsBlockDevice must report for it.
struct FakeDevice {
  const char* what;
  const char* diskPath;       // below the fake sysfs root
  const char* removable;      // content of <disk>/removable; null: no such file
  const char* scsiType;       // content of <disk>/device/type; null: none
  bool queryPartition;        // ask for <disk>/<name>1 instead of the disk
  StorageDeviceDescription expected;
};

StorageDeviceDescription Described(std::uint8_t type, std::uint8_t removable, std::uint32_t bus) {
  StorageDeviceDescription d;
  d.deviceType = type;
  d.removableMedia = removable;
  d.busType = bus;
  return d;
}

// The bus comes from the path segments: usb to USB, ata to SATA, mmc to SD, nvme to NVMe, fw to
// 1394. The device type follows device/type (5 for the optical drive), or is 0 with no such file.
// Media is removable only when the removable file holds 1.
TEST(UsbStorage, DescribesBlockDevicesFromSysfs) {
  const FakeDevice devices[] = {
      {"USB stick, asked for its partition",
       "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "1", "0", true,
       Described(0, 1, kBusTypeUsb)},
      {"USB hard disk that reports fixed media",
       "devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc", "0", "0", false,
       Described(0, 0, kBusTypeUsb)},
      {"optical drive on USB", "devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/host8/block/sr0", "1", "5",
       false, Described(5, 1, kBusTypeUsb)},
      {"SATA disk", "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0", "0", true,
       Described(0, 0, kBusTypeSata)},
      {"SD card in a built-in reader", "devices/platform/sdhci/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "0",
       nullptr, true, Described(0, 0, kBusTypeSd)},
      {"NVMe disk", "devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "0", nullptr, false,
       Described(0, 0, kBusTypeNvme)},
      {"FireWire disk", "devices/pci0000:00/0000:00:1c.0/fw1/fw1.0/host9/block/sdd", "0", "0", false,
       Described(0, 0, kBusType1394)},
  };
  for (const FakeDevice& device : devices) {
    SCOPED_TRACE(device.what);
    // The copy lies in a folder whose name looks like a bus: only the device's
    // place below the tree's "devices" names it.
    const std::string disk = testenv::MakeTempDir("usb1-fw1-mmc-nvme-ata1-sys") + "/" + device.diskPath;
    // This creates the whole chain, including the device subfolder, even for rows without a type
    // file.
    ASSERT_TRUE(win::MakeFolders(disk + "/device"));
    testenv::WriteFile(disk + "/removable", std::string(device.removable) + "\n");
    if (device.scsiType) testenv::WriteFile(disk + "/device/type", std::string(device.scsiType) + "\n");
    std::string query = disk;
    if (device.queryPartition) {
      // For example, ".../block/sdb" gives ".../block/sdb/sdb1" with a partition file. The
      // expected values are then read from the parent disk's files.
      query = disk + "/" + disk.substr(disk.rfind('/') + 1) + "1";
      ASSERT_TRUE(win::MakeFolders(query));
      testenv::WriteFile(query + "/partition", "1\n");
    }
    StorageDeviceDescription described;
    // Set to 99 so that a reported 0 can be told from a field left untouched.
    described.deviceType = 99;
    ASSERT_TRUE(DescribeSysfsBlockDevice(query, described));
    EXPECT_EQ(described.deviceType, device.expected.deviceType);
    EXPECT_EQ(described.removableMedia, device.expected.removableMedia);
    EXPECT_EQ(described.busType, device.expected.busType);
  }
}

// A plain folder, a missing path and an empty path are all refused; the drive root of an empty
// path is empty.
TEST(UsbStorage, FolderThatIsNoBlockDeviceIsNotDescribed) {
  const std::string folder = testenv::MakeTempDir("notablock");
  StorageDeviceDescription described;
  EXPECT_FALSE(DescribeSysfsBlockDevice(folder, described));
  EXPECT_FALSE(DescribeSysfsBlockDevice(folder + "/missing", described));
  EXPECT_FALSE(GetStorageInfo("", described));
  EXPECT_FALSE(GetStorageInfo(folder + "/missing", described));
  EXPECT_FALSE(IsRemovableDrive(""));
  EXPECT_EQ(GetDriveRoot(""), "");
}

TEST(UsbStorage, ListedFoldersAreRemovableUsbDisks) {
  const std::string stick = testenv::MakeTempDir("stick");
  const std::string card = testenv::MakeTempDir("card");
  const std::string fixed = testenv::MakeTempDir("fixed");
  // The deep folder tests a path inside the drive. The "x" sibling has a name that starts like the
  // stick's.
  ASSERT_TRUE(win::MakeFolders(stick + "/Brelo/bin"));
  ASSERT_TRUE(win::MakeFolders(stick + "x"));
  // A relative entry, a missing folder, an empty entry and a doubled one are
  // left out; a trailing '/' is not part of the drive's name.
  ScopedDrives drives("relative/folder:" + stick + "/:" + testenv::Root() + "/gone::" + card + ":" + stick);

  struct Case {
    std::string path;
    bool removable;
    std::string root;
  };
  // A path maps to its listed drive only at a '/' boundary and only when it exists. A trailing '/'
  // on the query is dropped: card + "/" gives the root card.
  const Case cases[] = {
      {stick + "/Brelo/bin", true, stick},
      {stick, true, stick},
      {card + "/", true, card},
      {stick + "x", false, ""},  // a neighbour whose name begins like the drive's
      {fixed, false, ""},
      {stick + "/missing", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsRemovableDrive(c.path), c.removable);
    if (c.removable) {
      EXPECT_EQ(GetDriveRoot(c.path), c.root);
      StorageDeviceDescription described;
      // A listed drive is described as removable media on the USB bus.
      ASSERT_TRUE(GetStorageInfo(c.path, described));
      EXPECT_EQ(described.removableMedia, 1);
      EXPECT_EQ(described.busType, kBusTypeUsb);
    }
  }

  // Listed order follows the first appearance in the variable: stick, then card. The duplicate
  // stick does not move it. FindUsbDrive gives the first entry.
  std::vector<std::string> listed = ListRemovableDrives();
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed[0], stick);
  EXPECT_EQ(listed[1], card);
  std::string found;
  ASSERT_TRUE(FindUsbDrive(found));
  EXPECT_EQ(found, stick);
}

// With outer and inner both listed, a path under inner gets inner as its root, and outer itself
// gets outer. A missing path under outer gets no root at all.
TEST(UsbStorage, NestedListedFoldersGiveTheInnermostDrive) {
  const std::string outer = testenv::MakeTempDir("outer");
  const std::string inner = outer + "/inner";
  ASSERT_TRUE(win::MakeFolders(inner + "/data"));
  ScopedDrives drives(outer + ":" + inner);
  EXPECT_EQ(GetDriveRoot(inner + "/data"), inner);
  EXPECT_EQ(GetDriveRoot(outer + "/other"), "");  // missing path
  EXPECT_EQ(GetDriveRoot(outer), outer);
}

// The link resolves to the listed folder, so the root reported is the listed name, not the link's
// path.
TEST(UsbStorage, ListedDriveReachedThroughALinkIsFound) {
  const std::string stick = testenv::MakeTempDir("stick");
  const std::string link = testenv::Root() + "/link-to-stick";
  ASSERT_EQ(symlink(stick.c_str(), link.c_str()), 0);
  ScopedDrives drives(stick);
  EXPECT_TRUE(IsRemovableDrive(link));
  EXPECT_EQ(GetDriveRoot(link), stick);
}

}  // namespace
