// The folders of one submission, from its work record.
#include "correct/work_folders.h"

#include "records/do_work_record.h"
#include "shell/helpers_digest.h"
#include "shell/project_module_controller.h"

namespace {

// The length 3 keeps the NUL in the set of refused characters; a plain literal would end before
// it.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

std::string GetStudentWorkFolder(std::int32_t teacherId, const DoWorkRecord& record) {
  const std::string userFolder =
      CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(teacherId);
  std::string folder;
  switch (record.eWorkType) {
    case kWorkTypeMyJob:
    case kWorkTypeAutoLearning:
      if (!IsPlainName(record.strWorkId) || !IsPlainName(record.strVersionId)) return {};
      folder = userFolder + (record.eWorkType == kWorkTypeMyJob ? "/MyJob/" : "/AutoLearning/") + record.strWorkId +
               "/" + record.strVersionId + "/" + std::to_string(record.nUserId);
      break;
    case kWorkTypeUnitTest:
      // Unit-test folders are built from numbers only, so they need no name check.
      folder = userFolder + "/UnitTest/" + std::to_string(record.nClassID) + "/" + std::to_string(record.nCodeId);
      break;
    default:
      return {};
  }
  // Each package address gets its own folder below the student's; only the address's hash enters
  // the path, never its text.
  return folder + "/" + GetStringMd5(record.strDoWorkPackageUrl);
}

std::string GetDoodleImagePath(std::int32_t teacherId, const DoWorkRecord& record) {
  std::string folder = GetStudentWorkFolder(teacherId, record);
  // An empty folder stays empty instead of becoming "/Doodle.png".
  return folder.empty() ? folder : folder + "/Doodle.png";
}
