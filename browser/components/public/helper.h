// Where the browser-side program runs from and what it was told. In an
// ordinary process these are the running executable's folder and file name
// and the command text it was started with. In the web process, which runs
// WebKit's own executable, the extension hands over the host's values once
// at start (SetProcessContext); every browser deliverable asks here, so one
// place answers for all of them. Folders have no trailing '/'.
//
// The user's folders follow XDG (see each function). The cached ones are
// computed while their cache is empty and kept afterwards; any thread may
// ask first.
#pragma once

#include <string>

#include "browser/components/public/sync.h"

namespace Helper {

// What the process runs on and where, built on first use and kept until
// exit. Windows' system and Windows folders have no counterpart here.
struct Environment {
  int majorVersion = 0;  // the kernel's release, e.g. 6 and 1 for "6.1.0-28"
  int minorVersion = 0;
  bool wow64 = false;
  std::string programPath;
  std::string programFolder;
  std::string programFilesFolder;
  std::string commonAppDataFolder;
  std::string appDataFolder;
};
const Environment& GetEnvironment();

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

// The registry file's "ProgramFilesDir" under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion", else $ProgramFiles; empty
// when neither is set. Cached.
std::string GetProgramFilesDirectory();
// Removes one trailing '/' from a text longer than one character, so "/"
// stays the root. True for every text longer than one character, whether or
// not it ended with '/'; false, and no change, otherwise.
bool StripTrailingBackslash(std::string& text);
// The per-user cache folder, $XDG_CACHE_HOME, else ~/.cache. Never a folder
// that other users may write into, such as /tmp: the browser keeps files of
// fixed names there that another user could otherwise claim first. Cached.
std::string GetTempDirectory();
// Tests only: the cached folders above and below are computed afresh at
// their next use, as in a new process (GetEnvironment keeps its own).
void ClearCachedFoldersForTesting();
// The machine's shared data folder: the first absolute entry of
// $XDG_DATA_DIRS, else /usr/local/share (XDG's default list starts there).
// Not created, as it is usually not ours to write. Cached.
std::string GetCommonAppDataDirectory();
// The user's data folder, $XDG_DATA_HOME, else ~/.local/share. Not created.
// Cached.
std::string GetAppDataDirectory();
// The same, read afresh and created (with its parents, 0700) when missing.
std::string GetAppDataDirectoryCreate();
// Whether a 32-bit program runs on a 64-bit system: never, here.
bool IsWow64();
// An auto-reset, not signalled event; an empty name makes an unnamed one.
Sync::EventObject CreateNamedEvent(const std::string& name);

}  // namespace Helper
