// The settings file through CMarkup, the autostart value and the grouping
// of display modes.
#include "store/system_setting.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <variant>

#include "platform/desktop/display_modes.h"
#include "platform/markup/markup.h"
#include "platform/win/desktop_entry.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"

namespace {

using IntField = std::int32_t sSystemSetting::*;
using TextField = std::string sSystemSetting::*;

// One settings element: its name in the file and a pointer to the member it fills, either an
// integer or a text field, so Load and Save share one table.
struct SettingElement {
  const char* name;
  std::variant<IntField, TextField> field;
};

// In the order the file is written.
const SettingElement kElements[] = {
    {"开机启动", &sSystemSetting::autoRun},
    {"自动登录", &sSystemSetting::autoLogin},
    {"接受群消息", &sSystemSetting::acceptGroupMsg},
    {"关闭所有提示声音", &sSystemSetting::muteAllSounds},
    {"好友上下线提醒", &sSystemSetting::friendsOnlineNotice},
    {"隐藏到任务栏", &sSystemSetting::hideToTaskbar},
    {"RecordPswd", &sSystemSetting::recordPswd},
    {"键盘消息提示", &sSystemSetting::keyboardMsgNotice},
    {"作业拷贝提示", &sSystemSetting::workCopyNotice},
    {"分辨率过低提示", &sSystemSetting::lowResolutionNotice},
    {"加载错误作业", &sSystemSetting::loadFailedWork},
    {"FolderCounts", &sSystemSetting::folderCounts},
    {"Pelio消息快捷键", &sSystemSetting::msgHotkey},
    {"拍拍快捷键", &sSystemSetting::snapshotHotkey},
    {"Pswd", &sSystemSetting::pswd},
    {"本地头像", &sSystemSetting::localAvatar},
};
// Not a member of sSystemSetting: Load and Save route it to the module controller's homework
// address.
constexpr char kHomeworkUrlElement[] = "homeworkurl";

// A file the parser refused: renamed aside when it is a regular file.
SettingFileLoad KeepAside(const std::string& path) {
  struct stat st {};
  // lstat, not stat: a link or anything else that is not a regular file stays in place and is
  // reported unreadable, never renamed. The rename replaces an earlier aside file of the same
  // name.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return SettingFileLoad::kUnreadable;
  const std::string aside = path + kUnreadableSuffix;
  return std::rename(path.c_str(), aside.c_str()) == 0 ? SettingFileLoad::kKeptAside : SettingFileLoad::kUnreadable;
}

// Windows-style codes for what the registry reports.
long RegistryError(win::RegStatus status) {
  // kWrongType, kInvalidName and any value outside the enumerators end at the parameter error
  // below.
  switch (status) {
    case win::RegStatus::kOk:
      return 0;
    case win::RegStatus::kNotFound:
      return 2;  // ERROR_FILE_NOT_FOUND
    case win::RegStatus::kCorrupt:
      return 1009;  // ERROR_BADDB
    case win::RegStatus::kIoError:
      return 1016;  // ERROR_REGISTRY_IO_FAILED
    case win::RegStatus::kWrongType:
    case win::RegStatus::kInvalidName:
      break;
  }
  return 87;  // ERROR_INVALID_PARAMETER
}

}  // namespace

SettingFileLoad SystemSettingInfo::Load(const std::string& path) {
  struct stat st {};
  // Only a path that does not exist resets the settings; any other lstat error falls through to
  // the parser, whose failure then goes to KeepAside.
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    const std::string password = pswd;
    // Assigning through the base reference resets the settings alone and leaves the screen size
    // and display modes as they were; the password is saved first and put back.
    static_cast<sSystemSetting&>(*this) = sSystemSetting();
    pswd = password;
    return SettingFileLoad::kMissing;
  }
  CMarkup xml;
  if (!xml.Load(path)) return KeepAside(path);
  for (const SettingElement& element : kElements) {
    // Every lookup starts from the top, so elements may stand in any order, and a missing one
    // leaves its field untouched.
    xml.ResetPos();
    if (!xml.FindElem(element.name)) continue;
    const std::string text = xml.GetData();
    if (const IntField* number = std::get_if<IntField>(&element.field)) {
      // Integer fields take DecimalPrefix of the element's text.
      this->*(*number) = DecimalPrefix(text);
    } else {
      this->*std::get<TextField>(element.field) = text;
    }
  }
  xml.ResetPos();
  if (xml.FindElem(kHomeworkUrlElement)) {
    const std::string url = xml.GetData();
    // An empty element would leave the program without a homework address.
    if (!url.empty()) CProjectModuleController::GetInstance()->homeworkPageUrl = url;
  }
  return SettingFileLoad::kLoaded;
}

bool SystemSettingInfo::Save(const std::string& path) const {
  CMarkup xml;
  for (const SettingElement& element : kElements) {
    std::string text;
    if (const IntField* number = std::get_if<IntField>(&element.field)) {
      text = std::to_string(this->*(*number));
    } else {
      text = this->*std::get<TextField>(element.field);
    }
    // One failed element abandons the save before anything is written, so the old file stays as it
    // was.
    if (!xml.AddElem(element.name, text)) return false;
  }
  if (!xml.AddElem(kHomeworkUrlElement, CProjectModuleController::GetInstance()->homeworkPageUrl)) return false;
  const std::size_t slash = path.rfind('/');
  // A path without a slash, or with only a leading one, needs no folder made.
  if (slash != std::string::npos && slash > 0 && !win::MakeFolders(path.substr(0, slash), 0700)) return false;
  return win::WriteFileAtomically(path, xml.GetDoc(), 0600);
}

void SystemSettingInfo::EnumDisplayModes() {
  desktop::DisplayModeList list;
  // Without a display list the screen size and groups keep their previous values.
  if (!desktop::ListDisplayModes(list)) return;
  screenWidth = list.screenWidth;
  screenHeight = list.screenHeight;
  std::vector<DisplayModeCandidate> modes;
  modes.reserve(list.modes.size());
  for (const desktop::DisplayMode& mode : list.modes) modes.push_back({mode.width, mode.height, mode.bitsPerPixel});
  // Merges into the existing groups, so repeated calls add to them.
  MergeDisplayModes(displayModes, modes);
}

long SetAutoRun(int flag) {
  if (flag) {
    const std::string program = win::ProgramPath();
    // The registry's code is the result; a failure of the autostart entry is reported as 1016 only
    // when the registry write succeeded, so a registry error is returned as it was.
    const long result = RegistryError(win::RegSetText(kAutoRunKey, kAutoRunValueName, program));
    win::DesktopEntry entry;
    const std::string& brand = CProjectModuleController::GetInstance()->brandname;
    entry.name = brand.empty() ? kAutoRunValueName : brand;
    entry.program = program;
    if (!win::EnableAutostart(kAutoRunValueName, entry) && result == 0) return 1016;
    return result;
  }
  const long result = RegistryError(win::RegDeleteValue(kAutoRunKey, kAutoRunValueName));
  // Removal follows the same rule: a registry code such as 2 for a missing value takes precedence
  // over the entry's failure.
  if (!win::DisableAutostart(kAutoRunValueName) && result == 0) return 1016;
  return result;
}
