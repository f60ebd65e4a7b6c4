// The list of files an install put into its folder, kept in the folder
// itself: one path a line, relative to the folder, '/' between parts. The
// installer writes it, the updater adds the files it brings, `uninstall`
// removes exactly what it lists. Lines that would lead outside the folder
// (absolute, "..", a NUL byte) are refused by the reader and never written.
#pragma once

#include <string>
#include <vector>

inline constexpr char kInstalledFilesName[] = "installed-files.txt";

struct InstalledFiles {
  std::vector<std::string> files;    // safe relative paths, in the list's order, once each
  std::vector<std::string> refused;  // lines left out, as they stood
};

// The list in folder; false when it cannot be read (missing included).
bool ReadInstalledFiles(const std::string& folder, InstalledFiles& list);

// Adds paths to the folder's list (created when missing), keeping the order
// and each path once, and replaces the file atomically. False, with the list
// unchanged, when a path is unsafe or the file cannot be written.
bool MergeInstalledFiles(const std::string& folder, const std::vector<std::string>& paths);
