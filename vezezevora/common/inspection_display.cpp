// Default inspection displays: on-screen windows through the display module
// (libmarksight_display.so, OpenCV's highgui) when an X display can be
// reached, nothing otherwise.
#include "vezezevora/common/inspection_display.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "vezezevora/display/inspection_windows.h"

namespace {

class NoDisplay : public InspectionDisplay {
 public:
  void Show(const std::string&, const cv::Mat&) override {}
  int WaitKey() override { return -1; }
  void CloseAll() override {}
};

// The module's calls, or none of them when it is missing or incomplete.
struct WindowCalls {
  MarksightShowImage show = nullptr;
  MarksightWaitKey waitKey = nullptr;
  MarksightCloseWindows closeAll = nullptr;
};

// The module lies beside the binary that holds this code (libmarksight.so,
// or a program linking the library statically). It stays loaded: highgui's
// threads may run until the process ends.
WindowCalls LoadDisplayModule() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LoadDisplayModule), &self) == 0 || self.dli_fname == nullptr) return {};
  std::string path = self.dli_fname;
  path = path.substr(0, path.find_last_of('/') + 1) + MARKSIGHT_DISPLAY_MODULE;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return {};
  WindowCalls calls{reinterpret_cast<MarksightShowImage>(dlsym(module, MARKSIGHT_SHOW_IMAGE)),
                    reinterpret_cast<MarksightWaitKey>(dlsym(module, MARKSIGHT_WAIT_KEY)),
                    reinterpret_cast<MarksightCloseWindows>(dlsym(module, MARKSIGHT_CLOSE_WINDOWS))};
  if (!calls.show || !calls.waitKey || !calls.closeAll) return {};
  return calls;
}

const WindowCalls& DisplayModule() {
  static const WindowCalls calls = LoadDisplayModule();
  return calls;
}

// Without the module it shows nothing, as NoDisplay does.
class ScreenDisplay : public InspectionDisplay {
 public:
  void Show(const std::string& window, const cv::Mat& image) override {
    if (image.empty() || !DisplayModule().show) return;
    DisplayModule().show(window.c_str(), image.rows, image.cols, image.type(), image.data, image.step[0]);
  }
  int WaitKey() override { return DisplayModule().waitKey ? DisplayModule().waitKey() : -1; }
  void CloseAll() override {
    if (DisplayModule().closeAll) DisplayModule().closeAll();
  }
};

// OpenCV's windows abort the whole process when $DISPLAY names a display
// that cannot be reached, so the library connects once itself first. The X
// client library is opened at run time: it is there whenever windows can be
// shown at all, and the library needs no link to it otherwise.
bool XDisplayReachable() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool reachable = false;
  if (connect && hasError && disconnect) {
    void* connection = connect(display, nullptr);
    reachable = connection != nullptr && hasError(connection) == 0;
    if (connection != nullptr) disconnect(connection);
  }
  dlclose(xcb);
  return reachable;
}

std::shared_ptr<InspectionDisplay> MakeDefaultDisplay() {
  if (InspectionWindowsAvailable()) return std::make_shared<ScreenDisplay>();
  return std::make_shared<NoDisplay>();
}

std::mutex displayMutex;
std::shared_ptr<InspectionDisplay> installedDisplay;

}  // namespace

bool InspectionWindowsAvailable() {
  const char* setting = std::getenv("MARKSIGHT_INSPECTION");
  bool switchedOff = setting != nullptr && std::strcmp(setting, "off") == 0;
  return !switchedOff && XDisplayReachable();
}

// The display is fetched under the lock and used outside it, so a window that
// waits for a key does not block another thread installing a display.
std::shared_ptr<InspectionDisplay> CurrentInspectionDisplay() {
  std::lock_guard<std::mutex> lock(displayMutex);
  if (!installedDisplay) installedDisplay = MakeDefaultDisplay();
  return installedDisplay;
}

std::shared_ptr<InspectionDisplay> InstallInspectionDisplay(std::shared_ptr<InspectionDisplay> display) {
  std::lock_guard<std::mutex> lock(displayMutex);
  std::shared_ptr<InspectionDisplay> previous = installedDisplay;
  installedDisplay = display ? std::move(display) : MakeDefaultDisplay();
  return previous;
}

void ShowInspectionImage(const std::string& window, const cv::Mat& image) {
  CurrentInspectionDisplay()->Show(window, image);
}

int WaitInspectionKey() { return CurrentInspectionDisplay()->WaitKey(); }

void CloseInspectionWindows() { CurrentInspectionDisplay()->CloseAll(); }
