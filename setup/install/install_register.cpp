// Registering an installation (see install_register.h).
#include "setup/install/install_register.h"

#include <ctime>

#include "platform/win/desktop_entry.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "setup/update/update_check.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "shell/zip_folder_writer.h"

namespace install {
namespace {

// A brand name becomes file names: one that would leave its folder, or that
// no file system takes, makes no entry at all.
bool UsableAsFileName(const std::string& name) {
  // The size is counted in bytes, so a brand name of 70 three-byte UTF-8 characters (210 bytes) is
  // refused.
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  // Bytes are read unsigned, so UTF-8 bytes of 0x80 and above pass; only '/', control bytes below
  // 0x20 and DEL stop the name.
  for (unsigned char c : name) {
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The program entry and the uninstall entry share this shape, so both show the icon file inside
// the install folder.
win::DesktopEntry EntryFor(const std::string& name, const std::string& program, const std::string& folder) {
  win::DesktopEntry entry;
  entry.name = name;
  entry.program = program;
  entry.icon = folder + "/" + kAppIconInFolder;
  return entry;
}

}  // namespace

std::string MainProgramIn(const std::string& folder) { return folder + "/" + update::kMainProgramName; }
std::string UninstallProgramIn(const std::string& folder) { return folder + "/" + kUninstallProgramName; }

std::string MenuFolder(const std::string& brandName) { return win::DataHome() + "/applications/" + brandName; }
std::string DesktopShortcutPath(const std::string& brandName) {
  return win::DesktopFolder() + "/" + brandName + ".desktop";
}

// localtime_r fills a local struct instead of a shared static one; 32 bytes hold the 19 characters
// of the stamp plus its terminator.
std::string LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string RegisterInstallation(const std::string& folder, std::uint32_t estimatedSize, const std::string& installDate,
                                 const CProjectModuleController& brand) {
  // The project name names the uninstall key and the autostart entry, so it must pass the same
  // check; on failure nothing is written and a message for the user is returned.
  if (brand.projectname.empty() || !UsableAsFileName(brand.projectname)) return "安装程序缺少产品信息";
  const std::string key = update::UninstallKeyPath(brand.projectname);
  // Values are written in this order and the first failure stops the loop, leaving earlier values
  // in place; the message names the key only.
  const std::pair<const char*, std::string> texts[] = {
      {"DisplayName", brand.brandname},
      {"Publisher", brand.regpublisher},
      {"InstallDate", installDate},
      {"DisplayVersion", brand.regdisplayversion},
      {"InstallPath", folder},
      {"DisplayIcon", MainProgramIn(folder)},
      {"UninstallString", UninstallProgramIn(folder)},
  };
  for (const auto& [name, value] : texts) {
    if (win::RegSetText(key, name, value) != win::RegStatus::kOk) return "写入卸载信息失败:" + key;
  }
  // EstimatedSize is written as a number, and only after all seven texts succeeded.
  if (win::RegSetNumber(key, "EstimatedSize", estimatedSize) != win::RegStatus::kOk) {
    return "写入卸载信息失败:" + key;
  }
  return "";
}

std::vector<std::string> CreateShortcuts(const std::string& folder, const ShortcutChoice& choice,
                                         const CProjectModuleController& brand, CLogFile& log, FileJournal& journal) {
  // Each failure is logged and collected here, and the entries after it are still attempted.
  std::vector<std::string> failed;
  const std::string& name = brand.brandname;
  const win::DesktopEntry program = EntryFor(name, MainProgramIn(folder), folder);
  // A brand name unfit for a file, a path the journal refuses, or a failed write each fail only
  // that path; the journal is asked first, so a refused note skips the write.
  auto write = [&](const std::string& path, const win::DesktopEntry& entry, bool executable) {
    if (!UsableAsFileName(name) || !journal.NoteFile(path) || !win::WriteDesktopEntry(path, entry, executable)) {
      log.WriteLog("创建快捷方式失败:" + path);
      failed.push_back(path);
    }
  };

  // Only the desktop entry is written executable; the two menu entries pass false.
  if (choice.desktop) {
    // A fresh account may have no desktop folder yet.
    journal.MakeFolders(win::DesktopFolder());
    write(DesktopShortcutPath(name), program, true);
  }
  const std::string menu = MenuFolder(name);
  // For an unusable name no menu folder is made, and both menu writes below then report their
  // paths through the lambda.
  if (UsableAsFileName(name)) journal.MakeFolders(menu);
  write(menu + "/" + name + ".desktop", program, false);
  write(menu + "/卸载" + name + ".desktop", EntryFor("卸载" + name, UninstallProgramIn(folder), folder), false);

  // Quick launch makes nothing; the choice leaves only a log line and adds nothing to failed.
  if (choice.quickLaunch) log.WriteLog("快速启动栏: Linux 上没有可固定的任务栏，已跳过");

  if (choice.autoRun) {
    // The project's own name, not the main program's "PelioUI": that one is
    // switched off by the program's first sign-in.
    const std::string& autostart = brand.projectname;
    // Without a path from AutostartEntryPath, the bare project name is noted and logged instead.
    const std::string path = win::AutostartEntryPath(autostart).value_or(autostart);
    journal.MakeFolders(win::ConfigHome() + "/autostart");
    if (!journal.NoteFile(path) || !win::EnableAutostart(autostart, program)) {
      log.WriteLog("创建开机启动项失败:" + path);
      failed.push_back(path);
    }
    // The Run value is written even when the autostart entry failed, and it is reported as the key
    // path, a backslash and the project name.
    if (win::RegSetText(kRunKeyPath, autostart, MainProgramIn(folder)) != win::RegStatus::kOk) {
      log.WriteLog("写入开机启动值失败:" + std::string(kRunKeyPath) + "\\" + autostart);
      failed.push_back(std::string(kRunKeyPath) + "\\" + autostart);
    }
  }
  return failed;
}

}  // namespace install
