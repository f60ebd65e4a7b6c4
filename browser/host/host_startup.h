// The parts of tasklane's start-up that are more than a call: where its
// crash dumps go, the crash line on standard error, the
// inspector that only a switch turns on, raising the host that already runs
// for a project, the window handle handed to web processes, and the message
// loop that the host window ends when it is destroyed. main
// (tasklane_main.cpp) calls them in order.
#pragma once

#include <optional>
#include <string>

#include "platform/win/types.h"

namespace tasklane {

inline constexpr char kDumpPrefix[] = "DKVuruRiruvov";
inline constexpr char kSkinArchive[] = "vuruRiruvov.zip";
inline constexpr char kExtensionSubfolder[] = "tasklaneext";

// The user data folder + "/dorvik/browser/dump".
std::string CrashDumpFolder();

// Crash dumps named "DKVuruRiruvovYYYYMMDD_hhmmss.dmp" in folder, and a
// line "wow! crash address = 0x..." on standard error before the dump is
// written (where the system showed its fatal box). False when the dump
// handler could not be installed (the folder cannot be made).
bool InstallHostCrashHandler(const std::string& folder);

// WebKit's inspector server listens only when asked for: with a port it is
// set to 127.0.0.1:port, without one every inspector setting inherited from
// the environment is removed, so no local process can drive pages holding
// the teacher's token. Call before the web context is made.
void ApplyInspectorSetting(std::optional<int> port);

// Another host already holds the project's lock: restore its window
// ("pelioVestraBrowser" titled with the project name) when minimised and
// bring it to the front. False when no such window exists.
bool RaiseRunningHost(const std::string& projectName);

// "framelong=<window handle as a decimal number>".
std::string FrameLongArgument(HWND window);

// The host's message loop on the UI thread: runs until QuitHostMessageLoop
// or any WM_QUIT; returns the quit code.
int RunHostMessageLoop();
// Ends RunHostMessageLoop when it runs on the calling thread (the host
// window calls it as it is destroyed); does nothing otherwise, so windows
// made by tests without the loop can be destroyed freely.
void QuitHostMessageLoop();

}  // namespace tasklane
