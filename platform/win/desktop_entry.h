// Shortcuts as XDG desktop entries: .desktop files for the desktop or the
// menu, and the autostart entry that starts the program at log-in (what the
// "Run" registry value did on Windows). Exec lines are quoted and escaped by
// the desktop-entry rules, so any argument reads back as it was written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

struct DesktopEntry {
  std::string name;
  std::string program;  // absolute path of the program to start
  std::vector<std::string> arguments;
  std::string icon;     // path or icon name; may be empty
  std::string comment;  // may be empty
  bool operator==(const DesktopEntry&) const = default;
};

// One Exec argument, quoted when it holds a reserved character, '%' doubled.
std::string QuoteExecArgument(std::string_view argument);

// Splits an Exec value (already unescaped as a string value) into program
// and arguments: quotes and backslashes undone, "%%" made '%', field codes
// such as %f or %U dropped. nullopt for an unterminated quote or no program.
std::optional<std::vector<std::string>> SplitExecValue(std::string_view exec);

// The text of a desktop entry file; nullopt when a field cannot be written
// (invalid UTF-8, a control character other than newline, tab and return,
// an empty program or one holding '=').
std::optional<std::string> FormatDesktopEntry(const DesktopEntry& entry);

// Reads the [Desktop Entry] group of a file's text; localised keys are
// ignored. nullopt when there is no such group or no valid Exec key.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text);

// Writes the entry atomically; a launcher on the desktop wants executable set.
bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry,
                       bool executable = false);
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path);

// The program and arguments of the entry's Exec line.
std::optional<std::vector<std::string>> ReadExecLine(const std::string& path);

// $XDG_CONFIG_HOME/autostart/<name>.desktop. nullopt for a name that is
// empty, longer than 200 bytes, ".", "..", or holds '/' or a control
// character, so no name can lead outside the folder.
std::optional<std::string> AutostartEntryPath(std::string_view name);

// Writes the autostart entry (creating the folder); false on a refused name
// or a failed write.
bool EnableAutostart(std::string_view name, const DesktopEntry& entry);
// Removes it; true when no entry remains.
bool DisableAutostart(std::string_view name);
// True when a readable entry exists that is not switched off by
// Hidden=true or X-GNOME-Autostart-enabled=false.
bool IsAutostartEnabled(std::string_view name);

}  // namespace win
