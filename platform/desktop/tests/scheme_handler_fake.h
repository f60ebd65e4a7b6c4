// Makes a script the default application of a URI scheme for this test
// process: a desktop entry in the private XDG data folder and the choice
// in its mimeapps.list, where GIO looks them up. The script is the
// caller's, so each test records the addresses it is started with as it
// needs to.
#pragma once

#include <sys/stat.h>

#include <glib.h>

#include <cstdlib>
#include <string>

#include "testing/test_env.h"

namespace desktop::testing {

// False when the script cannot be made runnable or the folders made.
inline bool InstallSchemeHandler(const std::string& scheme, const std::string& appId, const std::string& script,
                                 const std::string& scriptText) {
  // GLib's folders, not the variables: it reads those once per process, so
  // a later case of a test program run whole has folders GIO never looks in.
  const std::string data = g_get_user_data_dir();
  const std::string config = g_get_user_config_dir();
  testenv::WriteFile(script, scriptText);
  if (chmod(script.c_str(), 0700) != 0) return false;
  if (std::system(("mkdir -p '" + data + "/applications' '" + config + "'").c_str()) != 0) return false;
  testenv::WriteFile(data + "/applications/" + appId + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=Handler\nExec=" + script +
                         " %u\nMimeType=x-scheme-handler/" + scheme + ";\nNoDisplay=true\n");
  testenv::WriteFile(config + "/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/" + scheme + "=" + appId + ".desktop\n");
  return true;
}

}  // namespace desktop::testing
