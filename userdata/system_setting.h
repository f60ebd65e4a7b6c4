// The teacher's preferences as kept in "SystemSettingconfig.xml" of the
// per-user documents folder. sSystemSetting is the settings alone (windows
// build their own copies of it); SystemSettingInfo is the user object's
// member: the same settings followed by the screen and its display modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// One display mode as the screen-resolution window lists it.
struct DisplayModeEntry {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t heightAgain = 0;
  std::int32_t bitsPerPixel = 0;
  std::int32_t index = 0;

  bool operator==(const DisplayModeEntry&) const = default;
};

// The modes of one width.
struct DisplayModeGroup {
  std::int32_t width = 0;
  std::vector<DisplayModeEntry> entries;

  bool operator==(const DisplayModeGroup&) const = default;
};

struct SystemSettingInfo : sSystemSetting {
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  std::vector<DisplayModeGroup> displayModes;
};
