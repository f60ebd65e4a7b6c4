// The user object's settings record and its exam results connection.
#include <string>

#include "shell/project_module_controller.h"
#include "store/answer_item_db.h"
#include "userdata/user_obj.h"

namespace {

// An account text names one folder of the documents project folder: a
// text that could lead anywhere else is not read.
bool IsFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

void ZUserObj::SaveSystemSetting() {
  const std::string path = CProjectModuleController::GetInstance()->GetDocumentsProjectPath() + "/" +
                           std::to_string(GetUserId()) + "/" + kSystemSettingFileName;
  SystemSettingInfo settings = GetSystemSetting();
  settings.Save(path);
}

void ZUserObj::LoadSystemSetting(const std::string& account) {
  if (!IsFolderName(account)) return;
  const std::string path =
      CProjectModuleController::GetInstance()->GetDocumentsProjectPath() + "/" + account + "/" + kSystemSettingFileName;
  std::lock_guard lock(settingsLock_);
  settings_.Load(path);
}

SystemSettingInfo ZUserObj::GetSystemSetting() const {
  std::lock_guard lock(settingsLock_);
  return settings_;
}

void ZUserObj::SetSystemSetting(const sSystemSetting& setting) {
  std::lock_guard lock(settingsLock_);
  static_cast<sSystemSetting&>(settings_) = setting;
}

void ZUserObj::EnumDisplayModes() {
  // The display is asked without the lock; only the merge holds it.
  SystemSettingInfo listed;
  listed.EnumDisplayModes();
  if (listed.screenWidth == 0 && listed.screenHeight == 0) return;
  std::vector<DisplayModeCandidate> modes;
  for (const DisplayModeGroup& group : listed.displayModes) {
    for (const DisplayModeEntry& entry : group.entries) modes.push_back({entry.width, entry.height, entry.bitsPerPixel});
  }
  std::lock_guard lock(settingsLock_);
  settings_.screenWidth = listed.screenWidth;
  settings_.screenHeight = listed.screenHeight;
  MergeDisplayModes(settings_.displayModes, modes);
}

void ZUserObj::OpenAnswerItemDb() {
  const std::string path = CProjectModuleController::GetInstance()->GetDataPath() + "/" +
                           std::to_string(GetUserId()) + "/" + kAnswerItemDbFileName;
  EnsureParentFolder(path);
  OpenAnswerItemDbAt(answerItemDb_, path, {});
}
