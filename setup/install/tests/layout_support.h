// What the tests of the installed product share: shell command lines, the
// staging folder the payload is packed from, and a copy of it outside the
// build.
#pragma once

#include <string>

namespace layout_test {

struct Outcome {
  int code = -1;    // the exit code; -1 when killed or not started
  std::string out;  // standard output and error together
};

// `text` in single quotes for /bin/sh.
std::string Quote(const std::string& text);

// Runs a shell command line without our loader variables.
Outcome Shell(const std::string& command);

// The product as installed, in the build (BRELO_INSTALL_STAGING).
const std::string& Staging();

// A copy of the staging folder at "<new temporary folder>/Brelo", outside
// the build folder; empty (and a test failure) when it cannot be made.
std::string CopyOfTheInstallation();

// Where `unshare -rm` gives a user and mount namespace.
bool NamespacesWork();

// A shell script line that hides the build folder under an empty tmpfs.
std::string HideTheBuildLine();

}  // namespace layout_test
