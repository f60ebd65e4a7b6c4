/*
 * Implements the mode-setter interface by passing width and height on to SetDisplayMode, and hands
 * out one shared instance.
 */
#include "platform/desktop/display_mode_setter.h"

#include "platform/desktop/display_modes.h"

namespace desktop {

bool XRandrModeSetter::SetMode(int width, int height, int, std::string* error) {
  return SetDisplayMode(width, height, error);
}

DisplayModeSetter& SystemDisplayModeSetter() {
  // Built once, on the first call, and shared by every later caller.
  static XRandrModeSetter setter;
  return setter;
}

}  // namespace desktop
