// Paths under the data path of the brand configuration.
#include "shell/helpers_data_paths.h"

#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"

namespace {

// The separator set is built with an explicit length of 3, so the NUL byte is part of it; a plain
// string literal would stop at the NUL.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string UserFolder(long userId) {
  return CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(userId);
}

}  // namespace

std::string GetBrandLogoImagePath() { return GetSkinImageFolder() + "brandRelatedImage/log.png"; }

std::string GetHomeworkFolder(long userId, int module, const std::string& name) {
  // The empty result is the only sign of a rejected name; no folder part is built for it.
  if (!IsPlainName(name)) return {};
  return UserFolder(userId) + (module == 1 ? "/MyJob/" : "/AutoLearning/") + name;
}

std::string GetUnitTestFolder(long userId, long classId, long codeId) {
  return UserFolder(userId) + "/UnitTest/" + std::to_string(classId) + "/" + std::to_string(codeId);
}

std::string GetUnitTestFolderOf(long userId, const std::pair<long, long>& codeAndClassId) {
  // The pair holds the code id first and the class id second, so they swap here: (7, 3) gives
  // .../UnitTest/3/7.
  return GetUnitTestFolder(userId, codeAndClassId.second, codeAndClassId.first);
}

std::string GetVezezeVoraHtmlPath(long userId, long classId, long codeId) {
  return GetUnitTestFolder(userId, classId, codeId) + "/answer_CardC.html";
}

std::string MakeRecordKey(long first, long second, const std::string& text) {
  // (1, 2, "x") gives "1_2_x".
  return std::to_string(first) + "_" + std::to_string(second) + "_" + text;
}

std::string MakeWorkKey(long number, const std::string& first, const std::string& second) {
  return std::to_string(number) + "_" + first + "_" + second;
}
