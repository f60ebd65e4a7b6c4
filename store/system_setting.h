// The teacher's preferences as kept in "SystemSettingconfig.xml" of the
// per-user documents folder. sSystemSetting is the settings alone (windows
// build their own copies of it); SystemSettingInfo is the user object's
// member: the same settings followed by the screen and its display modes.
//
// The file holds one element per setting at the top level, no root
// element, read back by element name only. It is written atomically and
// readable by its owner alone (it may hold the password); a file that can
// no longer be read is kept aside under "<name>.bad" for the user to
// recover, and the settings stay as they were.
//
// Also here: the autostart value (SetAutoRun) and the grouping of display
// modes that the screen-resolution window offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/display_mode_groups.h"

struct sSystemSetting {
  std::int32_t recordPswd = 0;            // "RecordPswd"
  std::string pswd;                       // "Pswd"
  std::int32_t autoRun = 0;               // "开机启动"
  std::int32_t autoLogin = 0;             // "自动登录"
  std::int32_t acceptGroupMsg = 1;        // "接受群消息"
  std::int32_t muteAllSounds = 0;         // "关闭所有提示声音"
  std::int32_t keyboardMsgNotice = 1;     // "键盘消息提示"
  std::int32_t workCopyNotice = 1;        // "作业拷贝提示"
  std::int32_t lowResolutionNotice = 1;   // "分辨率过低提示"
  std::int32_t loadFailedWork = 0;        // "加载错误作业"
  std::int32_t friendsOnlineNotice = 1;   // "好友上下线提醒"
  std::int32_t hideToTaskbar = 1;         // "隐藏到任务栏"
  std::string msgHotkey = "Ctrl + Q";     // "Pelio消息快捷键"
  std::string snapshotHotkey = "Ctrl + W";  // "拍拍快捷键"
  std::string localAvatar;                // "本地头像"
  std::int32_t folderCounts = 7;          // "FolderCounts"

  bool operator==(const sSystemSetting&) const = default;
};

inline constexpr char kSystemSettingFileName[] = "SystemSettingconfig.xml";
// A settings file that could not be read is renamed to its name plus this.
inline constexpr char kUnreadableSuffix[] = ".bad";

enum class SettingFileLoad {
  kMissing,    // no file: the settings went back to their defaults
  kLoaded,     // read; elements it lacks left their fields unchanged
  kKeptAside,  // unreadable: renamed aside, the settings unchanged
  kUnreadable  // unreadable and not a regular file, or could not be renamed
};

struct SystemSettingInfo : sSystemSetting {
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  std::vector<DisplayModeGroup> displayModes;

  // Without a file every setting goes back to its default, except the
  // password. A file holding "homeworkurl" replaces the brand's homework
  // address with its (non-empty) text.
  SettingFileLoad Load(const std::string& path);
  // Writes the settings and the brand's current homework address, making
  // the missing folders (0700); the file is replaced whole, mode 0600.
  bool Save(const std::string& path) const;

  // Stores the primary screen's size and adds its usable modes to the
  // groups (the list is not emptied first). Without a display nothing
  // changes.
  void EnumDisplayModes();
  void GetDisplayModes(std::vector<DisplayModeGroup>& groups) const { groups = displayModes; }
};

// ---- Autostart ---------------------------------------------------------------

inline constexpr char kAutoRunKey[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kAutoRunValueName[] = "PelioUI";

// Non-zero: stores the running program's path as the autostart value and
// writes the XDG autostart entry that starts it at log-in; zero: removes
// both. 0 on success, else a Windows-style error code: 2 when the value to
// remove was not there, 1016 when the registry or the entry could not be
// written. (A damaged registry file is kept aside by the registry, which
// starts a new one.) Callers ignore the code.
long SetAutoRun(int flag);
