// What switches the screen to another display mode, as an interface so that
// windows which change modes can be driven by a stand-in in tests. The
// system's own works through XRandR (SetDisplayMode in display_modes.h).
#pragma once

#include <string>

namespace desktop {

class DisplayModeSetter {
 public:
  virtual ~DisplayModeSetter() = default;
  // Switches the primary screen to width x height. bitsPerPixel is the
  // depth the mode was listed with; a setter that cannot change depth keeps
  // the screen's. False, with a reason, when the screen stays as it was.
  virtual bool SetMode(int width, int height, int bitsPerPixel, std::string* error) = 0;
};

// The X server's primary output through XRandR; the depth stays the
// screen's (X cannot change it while running). X forgets the mode when it
// restarts.
class XRandrModeSetter final : public DisplayModeSetter {
 public:
  bool SetMode(int width, int height, int bitsPerPixel, std::string* error) override;
};

// The process's XRandR setter.
DisplayModeSetter& SystemDisplayModeSetter();

}  // namespace desktop
