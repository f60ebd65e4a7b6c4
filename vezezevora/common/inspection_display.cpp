// Default inspection displays: on-screen windows through OpenCV's highgui
// when an X display can be reached, nothing otherwise.
#include "vezezevora/common/inspection_display.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <opencv2/highgui.hpp>

namespace {

class NoDisplay : public InspectionDisplay {
 public:
  void Show(const std::string&, const cv::Mat&) override {}
  int WaitKey() override { return -1; }
  void CloseAll() override {}
};

class ScreenDisplay : public InspectionDisplay {
 public:
  void Show(const std::string& window, const cv::Mat& image) override {
    if (!image.empty()) cv::imshow(window, image);
  }
  int WaitKey() override { return cv::waitKey(0); }
  void CloseAll() override { cv::destroyAllWindows(); }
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
