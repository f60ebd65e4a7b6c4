// Taking an install off the computer, inside its folder only: the files
// the install's list names (each line checked as an archive's entry name is,
// no link followed on the way), the folders that leaves empty, the list,
// then the menu, desktop and log-in entries and the registry values that
// point into the folder, the uninstall entry whose InstallPath is the
// folder (or that has none: a registration cut short), the temporaries a
// killed install left, and the folder itself when nothing else is left in
// it. What the
// teacher made (documents, settings, files of their own in the folder)
// stays.
#pragma once

#include <string>
#include <vector>

namespace uninstall {

inline constexpr char kRunKeyPath[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kUninstallKeyRoot[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// What the install's traces outside its folder are named after.
struct InstallNames {
  std::string projectName;  // the uninstall key and the log-in entry ("Brelo")
  std::string brandName;    // the desktop and menu entries ("贝乐英语")

  // From the brand record the program carries.
  static InstallNames FromBrand();
};

struct RemovalReport {
  std::vector<std::string> removed;  // listed files taken away, relative to the folder
  std::vector<std::string> left;     // listed files that stay: "<path>（<why>）"
  std::vector<std::string> refused;  // lines of the list that lead outside the folder or hold a carriage return
  std::vector<std::string> entries;  // desktop, menu and log-in entries taken away
  std::vector<std::string> values;   // registry values and keys taken away
  bool folderRemoved = false;
  // Set when nothing was touched: why not.
  std::string failure;

  bool Complete() const { return failure.empty() && left.empty() && refused.empty(); }
};

// Removes the install in `folder` (absolute). A list that cannot be read
// touches nothing. When listed files stay or lines were refused, the list
// keeps just those (the bad lines as they stood) for a later attempt, and
// the uninstall entry stays while listed files do. False unless Complete().
bool RemoveInstall(const std::string& folder, const InstallNames& names, RemovalReport& report);

// The report's problems for a person: what stays and why, the first few of
// each; empty when complete.
std::string DescribeProblems(const RemovalReport& report);

}  // namespace uninstall
