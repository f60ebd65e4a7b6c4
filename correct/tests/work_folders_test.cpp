// The folders of one submission, from its work record.
#include "correct/work_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "records/do_work_record.h"
#include "shell/helpers_digest.h"
#include "shell/project_module_controller.h"

namespace {

// Student folders lie under the work root, the project name, Data and the teacher id. My-job and
// auto-learning work add work id, version id, user id and the MD5 of the package address. Unit
// tests use class and code ids and ignore work and version ids, even "../x". An unknown type,
// "..", an empty version, or a backslash or NUL in an id gives an empty folder and an empty doodle
// path.
TEST(WorkFolders, ByWorkType) {
  // The project name set here becomes part of every expected path.
  CProjectModuleController::GetInstance()->projectname = "Brelo";
  const std::string teacher = GetWorkRoot() + "/Brelo/Data/12345";
  const std::string url = "http://files.example/res/dw-9/Res.zip";
  const std::string digest = GetStringMd5(url);
  // A hex MD5 has 32 characters.
  ASSERT_EQ(digest.size(), 32u);
  const struct {
    std::int32_t workType;
    std::string workId;
    std::string versionId;
    std::string folder;
  } cases[] = {
      {kWorkTypeMyJob, "w-1", "v-4", teacher + "/MyJob/w-1/v-4/55/" + digest},
      {kWorkTypeAutoLearning, "w-1", "v-4", teacher + "/AutoLearning/w-1/v-4/55/" + digest},
      {kWorkTypeUnitTest, "", "", teacher + "/UnitTest/3/9/" + digest},
      {kWorkTypeUnitTest, "../x", "a/b", teacher + "/UnitTest/3/9/" + digest},
      {kWorkTypeNotSet, "w-1", "v-4", ""},
      {4, "w-1", "v-4", ""},
      {kWorkTypeMyJob, "..", "v-4", ""},
      {kWorkTypeMyJob, "w-1", "", ""},
      {kWorkTypeAutoLearning, "w-1", "v\\4", ""},
      {kWorkTypeMyJob, std::string("w\0x", 3), "v-4", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.workType) + " " + c.workId + " " + c.versionId);
    DoWorkRecord record;
    record.eWorkType = c.workType;
    record.strWorkId = c.workId;
    record.strVersionId = c.versionId;
    record.nUserId = 55;
    record.nClassID = 3;
    record.nCodeId = 9;
    record.strDoWorkPackageUrl = url;
    EXPECT_EQ(GetStudentWorkFolder(12345, record), c.folder);
    EXPECT_EQ(GetDoodleImagePath(12345, record), c.folder.empty() ? "" : c.folder + "/Doodle.png");
  }
}

}  // namespace
