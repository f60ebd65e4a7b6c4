/*
 * Refuses text without a URI scheme before handing it to GIO, which starts the desktop's default
 * handler for that scheme, so a bare word or path is never passed on.
 */
#include "platform/desktop/open_address.h"

#include <gio/gio.h>

#include <cctype>

namespace desktop {

bool HasUriScheme(const std::string& address) {
  std::size_t colon = address.find(':');
  // Needs a colon with at least one character on each side: ":x", "http:" and text with no colon
  // are all refused.
  if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool OpenAddress(const std::string& address, std::string* error) {
  if (!HasUriScheme(address)) {
    if (error) *error = "not an address: '" + address + "'";
    return false;
  }
  GError* failure = nullptr;
  bool started = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &failure);
  if (!started && error) *error = failure ? failure->message : "no application for the address";
  // g_clear_error does nothing when failure stayed null, so it runs on both paths.
  g_clear_error(&failure);
  return started;
}

}  // namespace desktop
