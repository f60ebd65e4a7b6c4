// Opening an address (a web page, a file or a folder URI) with the user's
// default application, through GIO's application launching: the desktop's
// own choice of browser or file manager, started without a shell.
#pragma once

#include <string>

namespace desktop {

// True when an application was started for the address. Empty addresses and
// addresses without a scheme are refused (never taken as a command).
bool OpenAddress(const std::string& address, std::string* error = nullptr);

// Whether the text has the form "<scheme>:<rest>" with a scheme of letters,
// digits, '+', '-' and '.', starting with a letter.
bool HasUriScheme(const std::string& address);

}  // namespace desktop
