// What the host window's tests share: a program folder with the build's
// component manager, the tests' page manager and the host's skin, encoded command
// blocks, a program that records its arguments, and the browser log.
#pragma once

#include <cstdint>
#include <string>

#include "browser/host/tests/fake_pagehost.h"

namespace hosttest {

// A fresh program folder: libplugbay.so and config/log.conf of the build,
// the tests' libPagehost.so, config/component.xml naming it, and the
// host's skin archive in skin/. It becomes this process's program folder
// (Helper) and the toolkit's resource source, and the logger starts anew
// from its configuration.
std::string MakeProgramFolder();

// The record of the page manager in that folder (loaded now, so the
// component manager finds the same copy); null when it cannot be loaded.
fakepagehost::Record* LoadFakePagehost(const std::string& programFolder);

// The 6,252 bytes of a block.
std::string Block(std::int32_t command, const std::string& text1, const std::string& text2 = "",
                  std::int32_t number = -1);

// A shell script in folder that writes its arguments, one a line, to
// folder + "/args.txt" (whole, by renaming). Its own name holds a blank.
std::string RecordingProgram(const std::string& folder);
// The file's content once it exists (up to 20 s); empty when it never came.
std::string WaitForFile(const std::string& path);

// The browser log that config/log.conf names, under this test's HOME.
std::string ReadBrowserLog();

}  // namespace hosttest
