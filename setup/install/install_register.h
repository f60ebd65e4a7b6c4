// What makes an unpacked folder an installation: the list of its files and
// the uninstall entry, which the updater and `uninstall` find it by; then
// the menu and desktop entries and the start at log-in the user chose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLogFile;
class CProjectModuleController;
class FileJournal;

namespace install {

inline constexpr char kRunKeyPath[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kUninstallProgramName[] = "uninstall";
inline constexpr char kAppIconInFolder[] = "skin/Images1/brandRelatedImage/app_icon@2x.png";

std::string MainProgramIn(const std::string& folder);       // "<folder>/brelo"
std::string UninstallProgramIn(const std::string& folder);  // "<folder>/uninstall"

// $XDG_DATA_HOME/applications/<brand name>
std::string MenuFolder(const std::string& brandName);
// "<desktop>/<brand name>.desktop"
std::string DesktopShortcutPath(const std::string& brandName);

// Writes the uninstall entry (installDate as "%Y-%m-%d %H:%M:%S"). Empty
// when written, otherwise what failed, for the user.
std::string RegisterInstallation(const std::string& folder, std::uint32_t estimatedSize, const std::string& installDate,
                                 const CProjectModuleController& brand);

struct ShortcutChoice {
  bool desktop = true;
  bool quickLaunch = true;
  bool autoRun = true;
};

// The menu entries always, the desktop entry and the start at log-in as
// chosen, each file and folder noted in journal. Returns what could not be
// made (paths of entries, or the Run value); the rest are made regardless.
std::vector<std::string> CreateShortcuts(const std::string& folder, const ShortcutChoice& choice,
                                         const CProjectModuleController& brand, CLogFile& log, FileJournal& journal);

// The local time now, "%Y-%m-%d %H:%M:%S".
std::string LocalTimeStamp();

}  // namespace install
