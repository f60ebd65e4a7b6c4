#include "platform/desktop/display_modes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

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
using CrtcInfoPtr = std::unique_ptr<XRRCrtcInfo, CrtcInfoFree>;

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

struct ChosenOutput {
  RROutput id = None;
  OutputInfoPtr info;
};

ChosenOutput PrimaryOutput(Display* display, Window root, XRRScreenResources* resources) {
  const RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary != None) {
    OutputInfoPtr info(XRRGetOutputInfo(display, resources, primary));
    if (info && info->connection == RR_Connected && info->nmode > 0) return {primary, std::move(info)};
  }
  for (int i = 0; i < resources->noutput; ++i) {
    OutputInfoPtr info(XRRGetOutputInfo(display, resources, resources->outputs[i]));
    if (info && info->connection == RR_Connected && info->nmode > 0) return {resources->outputs[i], std::move(info)};
  }
  return {};
}

bool HasRandr13(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 3));
}

// The screen's resources with its primary output. The current resources
// need no probing of the outputs; a server that has not probed them yet
// answers without outputs, and then it is asked to.
bool ReadPrimary(Display* display, Window root, ResourcesPtr& resources, ChosenOutput& output) {
  resources.reset(XRRGetScreenResourcesCurrent(display, root));
  output = resources ? PrimaryOutput(display, root, resources.get()) : ChosenOutput{};
  if (!output.info) {
    resources.reset(XRRGetScreenResources(display, root));
    output = resources ? PrimaryOutput(display, root, resources.get()) : ChosenOutput{};
  }
  return output.info != nullptr;
}

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay() {
  DisplayPtr display(XOpenDisplay(nullptr));
  // A server whose last client has just left resets and refuses new
  // connections for a moment; it is asked again before giving up.
  const char* name = std::getenv("DISPLAY");
  for (int attempt = 0; !display && name && *name && attempt < 5; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display.reset(XOpenDisplay(nullptr));
  }
  return display;
}

// The output's modes; false when the server offers none through XRandR.
bool ReadRandrModes(Display* display, int screen, int bitsPerPixel, DisplayModeList& list) {
  if (!HasRandr13(display)) return false;
  const Window root = RootWindow(display, screen);
  ResourcesPtr resources;
  ChosenOutput chosen;
  if (!ReadPrimary(display, root, resources, chosen)) return false;
  const XRROutputInfo* output = chosen.info.get();
  for (int i = 0; i < output->nmode; ++i) {
    for (int m = 0; m < resources->nmode; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id != output->modes[i]) continue;
      list.modes.push_back({static_cast<int>(mode.width), static_cast<int>(mode.height), bitsPerPixel});
      break;
    }
  }
  if (output->crtc != None) {
    CrtcInfoPtr crtc(XRRGetCrtcInfo(display, resources.get(), output->crtc));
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
  DisplayPtr display = OpenDisplay();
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

namespace {

// X reports a refused request through the process's error handler, whose
// default ends the program. While a change is made, errors of our own
// connection are noted instead; other connections' go to the handler that
// was there. Xlib has one handler per process, so changes take turns.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : lock_(Mutex()), display_(display) {
    XSync(display_, False);
    trapped_ = display_;
    failed_ = false;
    previous_ = XSetErrorHandler(&ErrorTrap::Handle);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trapped_ = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether the server refused anything sent so far.
  bool Failed() {
    XSync(display_, False);
    return failed_;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static int Handle(Display* display, XErrorEvent* event) {
    if (display == trapped_) {
      failed_ = true;
      return 0;
    }
    return previous_ ? previous_(display, event) : 0;
  }

  std::lock_guard<std::mutex> lock_;
  Display* display_;
  static inline Display* trapped_ = nullptr;
  static inline bool failed_ = false;
  static inline int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Millimetres for a new screen size at the density the screen has now
// (96 dpi when the server does not say).
int Millimetres(int pixels, int nowPixels, int nowMillimetres) {
  if (nowPixels <= 0 || nowMillimetres <= 0) return static_cast<int>(pixels * 25.4 / 96.0 + 0.5);
  return static_cast<int>(static_cast<long long>(pixels) * nowMillimetres / nowPixels);
}

}  // namespace

bool SetDisplayMode(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) return Fail(error, "no display mode is " + SizeText(width, height));
  DisplayPtr display = OpenDisplay();
  if (!display) return Fail(error, "no X display can be opened");
  Display* dpy = display.get();
  if (!HasRandr13(dpy)) return Fail(error, "the X server offers no XRandR 1.3, so its modes cannot be changed");
  const int screen = DefaultScreen(dpy);
  const Window root = RootWindow(dpy, screen);
  ResourcesPtr resources;
  ChosenOutput output;
  if (!ReadPrimary(dpy, root, resources, output)) return Fail(error, "no output of the X server is connected");

  // The output lists its preferred and fastest modes of a size first.
  RRMode mode = None;
  for (int i = 0; i < output.info->nmode && mode == None; ++i) {
    for (int m = 0; m < resources->nmode; ++m) {
      const XRRModeInfo& info = resources->modes[m];
      if (info.id == output.info->modes[i] && static_cast<int>(info.width) == width &&
          static_cast<int>(info.height) == height) {
        mode = info.id;
        break;
      }
    }
  }
  if (mode == None) return Fail(error, "the output " + std::string(output.info->name) + " has no mode " + SizeText(width, height));

  // The output's own CRTC, or a free one it can use when it is switched off.
  RRCrtc crtcId = output.info->crtc;
  CrtcInfoPtr crtc;
  if (crtcId != None) crtc.reset(XRRGetCrtcInfo(dpy, resources.get(), crtcId));
  for (int i = 0; !crtc && i < output.info->ncrtc; ++i) {
    CrtcInfoPtr candidate(XRRGetCrtcInfo(dpy, resources.get(), output.info->crtcs[i]));
    if (candidate && candidate->noutput == 0) {
      crtcId = output.info->crtcs[i];
      crtc = std::move(candidate);
    }
  }
  if (!crtc) return Fail(error, "no CRTC can drive the output " + std::string(output.info->name));
  if (crtc->mode == mode) return true;

  // A quarter turn lays the mode across the screen the other way.
  const bool turned = (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
  const int spanX = turned ? height : width;
  const int spanY = turned ? width : height;
  // The screen covers this CRTC at its place and every other lit one.
  int screenWidth = crtc->x + spanX;
  int screenHeight = crtc->y + spanY;
  for (int i = 0; i < resources->ncrtc; ++i) {
    if (resources->crtcs[i] == crtcId) continue;
    CrtcInfoPtr other(XRRGetCrtcInfo(dpy, resources.get(), resources->crtcs[i]));
    if (!other || other->mode == None) continue;
    screenWidth = std::max(screenWidth, other->x + static_cast<int>(other->width));
    screenHeight = std::max(screenHeight, other->y + static_cast<int>(other->height));
  }
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  if (XRRGetScreenSizeRange(dpy, root, &minWidth, &minHeight, &maxWidth, &maxHeight)) {
    if (screenWidth > maxWidth || screenHeight > maxHeight)
      return Fail(error, "the screen cannot grow to " + SizeText(screenWidth, screenHeight) + " (at most " +
                             SizeText(maxWidth, maxHeight) + ")");
    screenWidth = std::max(screenWidth, minWidth);
    screenHeight = std::max(screenHeight, minHeight);
  }

  const int oldWidth = DisplayWidth(dpy, screen);
  const int oldHeight = DisplayHeight(dpy, screen);
  const int oldWidthMm = DisplayWidthMM(dpy, screen);
  const int oldHeightMm = DisplayHeightMM(dpy, screen);
  const bool resize = screenWidth != oldWidth || screenHeight != oldHeight;
  // A CRTC keeps the outputs it drives (mirrored ones too).
  RROutput single = output.id;
  RROutput* outputs = crtc->noutput > 0 ? crtc->outputs : &single;
  const int outputCount = crtc->noutput > 0 ? crtc->noutput : 1;

  ErrorTrap trap(dpy);
  XGrabServer(dpy);
  Status status = RRSetConfigSuccess;
  // The screen cannot shrink under a lit CRTC: it goes dark for the change.
  if (resize && crtc->mode != None)
    status = XRRSetCrtcConfig(dpy, resources.get(), crtcId, CurrentTime, crtc->x, crtc->y, None, crtc->rotation,
                              nullptr, 0);
  if (status == RRSetConfigSuccess && resize)
    XRRSetScreenSize(dpy, root, screenWidth, screenHeight, Millimetres(screenWidth, oldWidth, oldWidthMm),
                     Millimetres(screenHeight, oldHeight, oldHeightMm));
  if (status == RRSetConfigSuccess && !trap.Failed())
    status = XRRSetCrtcConfig(dpy, resources.get(), crtcId, CurrentTime, crtc->x, crtc->y, mode, crtc->rotation,
                              outputs, outputCount);
  const bool done = status == RRSetConfigSuccess && !trap.Failed();
  if (!done && crtc->mode != None) {
    // Back to what was in force, as far as the server lets us.
    if (resize) XRRSetScreenSize(dpy, root, oldWidth, oldHeight, oldWidthMm, oldHeightMm);
    XRRSetCrtcConfig(dpy, resources.get(), crtcId, CurrentTime, crtc->x, crtc->y, crtc->mode, crtc->rotation,
                     crtc->outputs, crtc->noutput);
  }
  XUngrabServer(dpy);
  XSync(dpy, False);
  if (!done) return Fail(error, "the X server refused the mode " + SizeText(width, height));
  return true;
}

}  // namespace desktop
