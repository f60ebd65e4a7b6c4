#include "platform/desktop/display_modes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace desktop {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ResourcesFree {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputInfoFree {
  void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct CrtcInfoFree {
  void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
using ResourcesPtr = std::unique_ptr<XRRScreenResources, ResourcesFree>;
using OutputInfoPtr = std::unique_ptr<XRROutputInfo, OutputInfoFree>;

// Bits per pixel of the screen's default depth (32 for depth 24).
int BitsPerPixel(Display* display, int screen) {
  const int depth = DefaultDepth(display, screen);
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = depth;
  for (int i = 0; formats && i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return bits;
}

OutputInfoPtr PrimaryOutput(Display* display, Window root, XRRScreenResources* resources) {
  const RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary != None) {
    OutputInfoPtr info(XRRGetOutputInfo(display, resources, primary));
    if (info && info->connection == RR_Connected && info->nmode > 0) return info;
  }
  for (int i = 0; i < resources->noutput; ++i) {
    OutputInfoPtr info(XRRGetOutputInfo(display, resources, resources->outputs[i]));
    if (info && info->connection == RR_Connected && info->nmode > 0) return info;
  }
  return nullptr;
}

// The output's modes; false when the server offers none through XRandR.
bool ReadRandrModes(Display* display, int screen, int bitsPerPixel, DisplayModeList& list) {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
      major < 1 || (major == 1 && minor < 3))
    return false;
  const Window root = RootWindow(display, screen);
  // The current resources need no probing of the outputs; a server that has
  // not probed them yet answers without outputs, and then it is asked to.
  ResourcesPtr resources(XRRGetScreenResourcesCurrent(display, root));
  OutputInfoPtr output = resources ? PrimaryOutput(display, root, resources.get()) : nullptr;
  if (!output) {
    resources.reset(XRRGetScreenResources(display, root));
    output = resources ? PrimaryOutput(display, root, resources.get()) : nullptr;
  }
  if (!output) return false;
  for (int i = 0; i < output->nmode; ++i) {
    for (int m = 0; m < resources->nmode; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id != output->modes[i]) continue;
      list.modes.push_back({static_cast<int>(mode.width), static_cast<int>(mode.height), bitsPerPixel});
      break;
    }
  }
  if (output->crtc != None) {
    std::unique_ptr<XRRCrtcInfo, CrtcInfoFree> crtc(XRRGetCrtcInfo(display, resources.get(), output->crtc));
    if (crtc && crtc->width > 0 && crtc->height > 0) {
      list.screenWidth = static_cast<int>(crtc->width);
      list.screenHeight = static_cast<int>(crtc->height);
    }
  }
  return !list.modes.empty();
}

}  // namespace

bool ListDisplayModes(DisplayModeList& list, std::string* error) {
  list = {};
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  // A server whose last client has just left resets and refuses new
  // connections for a moment; it is asked again before giving up.
  const char* name = std::getenv("DISPLAY");
  for (int attempt = 0; !display && name && *name && attempt < 5; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display.reset(XOpenDisplay(nullptr));
  }
  if (!display) {
    if (error) *error = "no X display can be opened";
    return false;
  }
  const int screen = DefaultScreen(display.get());
  const int bits = BitsPerPixel(display.get(), screen);
  const int width = DisplayWidth(display.get(), screen);
  const int height = DisplayHeight(display.get(), screen);
  if (!ReadRandrModes(display.get(), screen, bits, list)) {
    list.modes.clear();
    list.modes.push_back({width, height, bits});
  }
  if (list.screenWidth <= 0 || list.screenHeight <= 0) {
    list.screenWidth = width;
    list.screenHeight = height;
  }
  return true;
}

}  // namespace desktop
