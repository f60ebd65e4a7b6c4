/*
 * Runs shell commands for the layout tests and prepares a copy of the installed product outside
 * the build. Quote and Shell build and run the command lines. CopyOfTheInstallation copies the
 * staging folder with `cp -a` into a fresh temporary folder. NamespacesWork and HideTheBuildLine
 * let a script run under `unshare -rm` and mount an empty tmpfs over the build folder.
 */
#include "setup/install/tests/layout_support.h"

#include <sys/wait.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace layout_test {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // A single quote inside the text closes the quoting, is escaped and reopens it, so it's
    // becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

Outcome Shell(const std::string& command) {
  Outcome outcome;
  // Dropping LD_LIBRARY_PATH and LD_PRELOAD stops the test's own environment from steering the
  // loader; output and error are read together until the pipe closes.
  FILE* pipe = popen(("env -u LD_LIBRARY_PATH -u LD_PRELOAD " + command + " 2>&1").c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, n);
  int status = pclose(pipe);
  // A command ended by a signal gives -1, the same code an Outcome keeps when popen fails.
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

const std::string& Staging() {
  static const std::string path = testenv::BuildPath(BRELO_INSTALL_STAGING);
  return path;
}

std::string CopyOfTheInstallation() {
  std::string folder = testenv::MakeTempDir("installed") + "/Brelo";
  if (folder.rfind(testenv::BuildDir() + "/", 0) == 0) {
    ADD_FAILURE() << folder << " lies in the build folder";
    return {};
  }
  Outcome copy = Shell("cp -a " + Quote(Staging()) + " " + Quote(folder));
  if (copy.code != 0) {
    ADD_FAILURE() << copy.out;
    return {};
  }
  return folder;
}

bool NamespacesWork() { return Shell("unshare -rm true").code == 0; }

std::string HideTheBuildLine() {
  const std::string build = Quote(testenv::BuildDir());
  return "mount -t tmpfs none " + build + " && test -z \"$(ls -A " + build + ")\" || exit 9\n";
}

}  // namespace layout_test
