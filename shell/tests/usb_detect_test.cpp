// Drive notifications: ZUsbDetect's reading of WM_DEVICECHANGE, and the
// watcher that sends it to registered windows when drives played through
// BRELO_REMOVABLE_DRIVES come and go.
#include "shell/usb_detect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "platform/win/message.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "testing/test_env.h"

namespace {

// Records each notification as "+drive" or "-drive" in the order it came, so a whole sequence can
// be checked with one comparison.
class Recorder : public ZUsbDetect {
 public:
  void OnUsbArrived(const std::string& drive) override { events.push_back("+" + drive); }
  void OnUsbRemoved(const std::string& drive) override { events.push_back("-" + drive); }
  std::vector<std::string> events;
};

// Each case sends a volume broadcast naming two drives. Only an arrival or a complete removal of a
// volume that has neither DBTF_NET nor DBTF_MEDIA set is expected to produce events, one per drive
// in listed order. The result must be 1 in every case, including those that report nothing.
TEST(UsbDetect, OnlyPhysicalVolumeEventsReachTheNotifications) {
  struct Case {
    const char* what;
    WPARAM event;
    DWORD devicetype;
    std::uint16_t flags;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"arrival of two drives", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0, {"+/media/a", "+/media/b"}},
      {"removal", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, 0, {"-/media/a", "-/media/b"}},
      {"network volume", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DBTF_NET, {}},
      {"media change", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DBTF_MEDIA, {}},
      {"not a volume", DBT_DEVICEARRIVAL, 5, 0, {}},
      {"other event", 0x8001, DBT_DEVTYP_VOLUME, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DevBroadcastVolume volume;
    volume.devicetype = c.devicetype;
    volume.flags = c.flags;
    volume.drives = {"/media/a", "/media/b"};
    Recorder recorder;
    // The broadcast travels by address in the LPARAM, as a WM_DEVICECHANGE message carries it.
    EXPECT_EQ(recorder.OnDeviceChange(c.event, reinterpret_cast<LPARAM>(&volume)), 1);
    EXPECT_EQ(recorder.events, c.expected);
  }
  // An arrival with a null LPARAM must report no drive and still answer 1.
  Recorder recorder;
  EXPECT_EQ(recorder.OnDeviceChange(DBT_DEVICEARRIVAL, 0), 1);
  EXPECT_TRUE(recorder.events.empty());
}

// A window whose procedure hands WM_DEVICECHANGE to a recorder, as the main
// frame does.
class DriveWatcherTest : public testing::Test {
 protected:
  // The stick folder exists from the start. The card's folder under the slot does not exist yet,
  // so the card is listed but absent until a test creates it.
  void SetUp() override {
    stick_ = testenv::MakeTempDir("stick");
    card_ = testenv::MakeTempDir("slot") + "/card";  // the folder comes later
    SetDrives(stick_ + ":" + card_);
    RescanDrives();  // the watcher may remember drives of an earlier test
    // WM_DEVICECHANGE goes to recorder_ and its result is returned; every other message answers 0.
    hwnd_ = win::CreateMessageWindow({"UsbTestWindow", "", nullptr}, [this](HWND, UINT msg, WPARAM w, LPARAM l) {
      return msg == WM_DEVICECHANGE ? recorder_.OnDeviceChange(w, l) : 0;
    });
    ASSERT_TRUE(hwnd_);
  }
  // Tests that destroy the window themselves set hwnd_ to null, so it is destroyed only once.
  // Unsetting the variable keeps these drives out of later tests.
  void TearDown() override {
    if (hwnd_) win::DestroyWindow(hwnd_);
    unsetenv(kRemovableDrivesVariable);
  }
  // The overwrite flag is 1, so each call replaces the whole list.
  static void SetDrives(const std::string& value) { setenv(kRemovableDrivesVariable, value.c_str(), 1); }

  std::string stick_, card_;
  HWND hwnd_ = nullptr;
  Recorder recorder_;
};

// The sequence is: the stick is present at registration (no event), the card folder appears
// (+card), the stick goes away (-stick), and the list is emptied (-card). Events are checked right
// after each rescan on this thread.
TEST_F(DriveWatcherTest, ReportsDrivesThatComeAndGo) {
  RegisterUsbNotify(hwnd_);
  RescanDrives();
  EXPECT_TRUE(recorder_.events.empty()) << "a drive present at registration does not arrive";

  // Creating the folder makes an already listed entry exist, which counts as an arrival.
  ASSERT_EQ(mkdir(card_.c_str(), 0700), 0);
  RescanDrives();
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"+" + card_});

  recorder_.events.clear();
  // The stick is both deleted and dropped from the list; only one removal event is expected.
  ASSERT_EQ(rmdir(stick_.c_str()), 0);
  SetDrives(card_);
  RescanDrives();
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"-" + stick_});

  recorder_.events.clear();
  // An empty value lists no drives, so the card is expected to leave even though its folder still
  // exists.
  SetDrives("");
  RescanDrives();
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"-" + card_});
  UnregisterUsbNotify(hwnd_);
}

// The card's arrival and later removal would each be an event. First the window is no longer
// registered; then it is registered but destroyed.
TEST_F(DriveWatcherTest, UnregisteredOrDestroyedWindowsHearNothing) {
  RegisterUsbNotify(hwnd_);
  UnregisterUsbNotify(hwnd_);
  ASSERT_EQ(mkdir(card_.c_str(), 0700), 0);
  RescanDrives();
  EXPECT_TRUE(recorder_.events.empty());

  RegisterUsbNotify(hwnd_);
  win::DestroyWindow(hwnd_);
  // Cleared so that TearDown does not destroy the window a second time.
  hwnd_ = nullptr;
  ASSERT_EQ(rmdir(card_.c_str()), 0);
  RescanDrives();
  EXPECT_TRUE(recorder_.events.empty());
}

// The first window is registered and then destroyed, and a new window is registered in its place.
// Only the new window's handler records which thread ran it.
TEST_F(DriveWatcherTest, RescanOnAnotherThreadReachesTheWindowOnItsOwn) {
  RegisterUsbNotify(hwnd_);
  ASSERT_EQ(mkdir(card_.c_str(), 0700), 0);
  std::thread::id handledOn;
  win::DestroyWindow(hwnd_);
  hwnd_ = win::CreateMessageWindow({"UsbTestWindow", "", nullptr}, [&](HWND, UINT msg, WPARAM w, LPARAM l) {
    if (msg != WM_DEVICECHANGE) return LRESULT{0};
    handledOn = std::this_thread::get_id();
    return recorder_.OnDeviceChange(w, l);
  });
  RegisterUsbNotify(hwnd_);

  // The rescan runs on a worker while this thread pumps its messages; the handler is expected to
  // run here, on the thread that owns the window.
  std::thread worker(RescanDrives);
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return !recorder_.events.empty(); }, 5000));
  worker.join();
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"+" + card_});
  EXPECT_EQ(handledOn, std::this_thread::get_id());
}

// The first answer is expected to hold after the list is cleared: both calls still report the
// program folder.
TEST(UsbWorkRoot, ProgramOnAListedDriveWorksThereForTheWholeRun) {
  // The test program's own folder plays the removable drive; nothing is
  // written there.
  const std::string programFolder = GetModuleDirectory();
  setenv(kRemovableDrivesVariable, programFolder.c_str(), 1);
  EXPECT_TRUE(IsRunFromRemovableDisk());
  EXPECT_EQ(GetWorkRoot(), programFolder);

  unsetenv(kRemovableDrivesVariable);
  EXPECT_TRUE(IsRunFromRemovableDisk());
  EXPECT_EQ(GetWorkRoot(), programFolder);
}

}  // namespace
