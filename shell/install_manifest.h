// The list of files an install put into its folder, kept in the folder
// itself: one path a line, relative to the folder, '/' between parts. The
// installer writes it, the updater adds the files it brings, `uninstall`
// removes exactly what it lists. Lines that would lead outside the folder
// (absolute, "..", a NUL byte) or that hold a carriage return are refused by
// the reader. No such name is ever added, nor one holding a line feed: a
// name split over two lines would list two other files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kInstalledFilesName[] = "installed-files.txt";

struct InstalledFiles {
  std::vector<std::string> files;    // safe relative paths, in the list's order, once each
  std::vector<std::string> refused;  // lines left out, as they stood
};

// The line name stands for in a list ("a//b" and "a\\b" are "a/b"), or
// nullopt when no line can name it: unsafe as above, the folder itself, or
// holding a line feed or a carriage return.
std::optional<std::string> ListablePath(std::string_view name);

// The list in folder; false when it cannot be read (missing included).
bool ReadInstalledFiles(const std::string& folder, InstalledFiles& list);

// Adds paths to the folder's list (created when missing), keeping the order
// and each path once, and replaces the file atomically; lines the reader
// refuses stay, after the others, as they stood. False, with the list
// unchanged, when a path is not ListablePath or the file cannot be written.
bool MergeInstalledFiles(const std::string& folder, const std::vector<std::string>& paths);
