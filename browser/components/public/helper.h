// Where the browser-side program runs from and what it was told. In an
// ordinary process these are the running executable's folder and file name
// and the command text it was started with. In the web process, which runs
// WebKit's own executable, the extension hands over the host's values once
// at start (SetProcessContext); every browser deliverable asks here, so one
// place answers for all of them. Folders have no trailing '/'.
#pragma once

#include <string>

namespace Helper {

// The host's command text and program folder for this process; a file name
// left empty keeps the executable's own. Tests also point the program
// folder at a folder of their own with it. Any thread; later calls replace.
void SetProcessContext(const std::string& commandText, const std::string& programFolder,
                       const std::string& programFileName = "");
// Back to the executable's own values.
void ClearProcessContext();

// The program folder; SystemException "GetModuleFileName failed! " (errno)
// when the executable's path cannot be read.
std::string GetModuleDirectory();
// The same without the exception: empty when unknown.
std::string GetExeDirectory();
// The program's file name without folder.
std::string GetExeFileName();
// The command text without the program name: the handed-over one, else the
// process's own (win::GetCommandText, read once).
std::string GetCommandText();

}  // namespace Helper
