// What tasklane reads from its command text: the project name that names its
// single-instance lock, its window title and the main-program window it
// watches, and the settype that picks the local task page and its title.
// The wizard writes "resurl=%s sectedsection=%s projname=%s settype=%s";
// resurl and sectedsection are read by the script components, not here.
//
// Reading rules (pure functions, no program state):
// - projname: the text after the first "projname=" up to the last
//   " settype=" that follows it; without such a " settype=", up to the end.
//   Blanks around the name are dropped. No "projname=": empty.
// - settype: the word after the last "settype=" that starts the text or
//   follows a blank (up to the next blank, double quotes dropped). Its last
//   character picks the page ('0', '1', '2'); an empty or missing settype,
//   or any other character, gives no page. So a trailing blank, a quote or a
//   switch after the type changes nothing, and an empty settype leaves the
//   project name whole.
// - A text under 10 characters cannot hold "projname=" and a name: its
//   project name is empty.
// - Switches ("--name" or "--name=value", one leading '-' also accepted)
//   are words of the text found anywhere in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tasklane {

inline constexpr char kMutexPrefix[] = "Global\\pelioBrowserUniqueMutex";

struct HostCommandLine {
  // file:// address of the task page, or of the program folder when the
  // settype picks none.
  std::string startAddress;
  // The page's file path (empty without a page), for checks and logs.
  std::string pagePath;
  std::string pageTitle;  // "选择单词", "选择段落", "选择大题" or empty
  std::string projectName;
  // The settype character that picked the page; 0 without one.
  char pageType = 0;
};

// Reads a command text (with or without the program path in front) for a
// program whose folder is programFolder (no trailing '/').
HostCommandLine ParseHostCommandLine(std::string_view commandText, const std::string& programFolder);

// The same for this process: Helper's command text and program folder.
// Throws Dorvik's SystemException when the program path cannot be read.
HostCommandLine ParseHostCommandLine();

// "Global\pelioBrowserUniqueMutex" followed by the project name.
std::string HostMutexName(const std::string& projectName);

// The value of a switch given in the command text: "" for a bare switch,
// nullopt when it is absent. The last occurrence wins.
std::optional<std::string> FindSwitchValue(std::string_view commandText, std::string_view name);

// The inspector port asked for with "--remote-debugging-port=N": 1..65535,
// nullopt when the switch is absent or its value is not such a number.
std::optional<int> RemoteDebuggingPort(std::string_view commandText);

}  // namespace tasklane
