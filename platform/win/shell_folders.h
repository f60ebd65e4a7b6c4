// The special folders of the user and of the program: Documents, the
// desktop and downloads from the XDG user-dirs file, the XDG data, config and cache homes,
// private temporary folders and the running program's own path. Everything
// is read from the environment at each call, so a changed HOME or XDG
// variable takes effect at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win {

// $HOME, or the home folder of the user's account when HOME is unset.
std::string HomeFolder();

// $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME; a value that is unset or
// not absolute falls back to ~/.local/share, ~/.config, ~/.cache.
std::string DataHome();
std::string ConfigHome();
std::string CacheHome();

// The XDG documents, desktop and download folders named in
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents, ~/Desktop and
// ~/Downloads. The folders are not created.
std::string DocumentsFolder();
std::string DesktopFolder();
std::string DownloadFolder();

// One entry ("DOCUMENTS", "DESKTOP", ...) of a user-dirs file's text:
// XDG_<name>_DIR="$HOME/sub" or an absolute path in double quotes.
// nullopt when the entry is missing or written in another form.
std::optional<std::string> ParseUserDirsEntry(std::string_view fileText, std::string_view name,
                                              const std::string& home);

// A new folder "<prefix>-XXXXXX" made by mkdtemp (mode 0700) in $TMPDIR
// (when absolute) or /tmp. The prefix may hold letters, digits, '-', '_'
// and '.' only; anything else is refused. Empty on failure.
std::string MakePrivateTempFolder(std::string_view prefix = "brelo");

// Creates a folder and its missing parents with the given mode; true when
// the folder exists afterwards (a link to a folder counts).
bool MakeFolders(const std::string& path, unsigned mode = 0700);

// Replaces a file as a whole: the bytes go to a temporary file in the same
// folder, are flushed to disk and renamed over the path, so a reader sees the
// old content or the new, never a part. The folder must exist. False (errno
// set) on failure, leaving no temporary file behind.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0600);

// Sets the permission bits of a file this process has just created (fd). A
// FAT, exFAT or NTFS drive keeps no modes and, mounted for another owner,
// refuses any change; there the file keeps the mode the mount gives and this
// answers true, while a refusal on any other file system stays a failure
// (false, errno set), so a private file never ends up open to others.
bool SetModeOfNewFile(int fd, unsigned mode);

// Test only: while not kNone, SetModeOfNewFile's fchmod fails with EPERM, as
// such a drive answers, on a file system taken as one that keeps no modes
// (kOnModelessDrive) or asked as usual (kOnThisFileSystem). No program
// calls it.
enum class ModeRefusal { kNone, kOnModelessDrive, kOnThisFileSystem };
void SetModeRefusalForTesting(ModeRefusal refusal);

// Full path of the running program and its folder (no trailing '/').
// Empty when /proc/self/exe cannot be read.
std::string ProgramPath();
std::string ProgramFolder();

}  // namespace win
