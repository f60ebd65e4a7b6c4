// Homework and answer paths under the data path, and their record keys.
#include "shell/helpers_data_paths.h"

#include <gtest/gtest.h>

#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"

namespace {

// Each test first names the project on the shared controller, because the expected folders lie
// under GetWorkRoot()/<project>/Data/<user id>; user_ holds that prefix for user 12345.
class DataPaths : public testing::Test {
 protected:
  void SetUp() override {
    CProjectModuleController::GetInstance()->projectname = "Brelo";
    user_ = GetWorkRoot() + "/Brelo/Data/12345";
  }
  std::string user_;
};

TEST_F(DataPaths, HomeworkAndUnitTestFolders) {
  // The second argument selects the subfolder: 1 gives MyJob and 2 gives AutoLearning.
  EXPECT_EQ(GetHomeworkFolder(12345, 1, "w1"), user_ + "/MyJob/w1");
  EXPECT_EQ(GetHomeworkFolder(12345, 2, "w1"), user_ + "/AutoLearning/w1");
  EXPECT_EQ(GetUnitTestFolder(12345, 3, 9), user_ + "/UnitTest/3/9");
  // GetUnitTestFolderOf reads its pair in reverse order, so {9, 3} gives .../UnitTest/3/9, the
  // same folder as GetUnitTestFolder(12345, 3, 9).
  EXPECT_EQ(GetUnitTestFolderOf(12345, {9, 3}), user_ + "/UnitTest/3/9");
  EXPECT_EQ(GetVezezeVoraHtmlPath(12345, 3, 9), user_ + "/UnitTest/3/9/answer_CardC.html");
}

TEST_F(DataPaths, NameThatWouldLeaveItsFolderGivesNoPath) {
  // The explicit length 3 keeps the embedded NUL in "a\0b". Every name that is empty, is a dot
  // entry, or holds a slash, a backslash or a NUL yields "" rather than a folder.
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."), std::string("../x"),
                                  std::string("a/b"), std::string("a\\b"), std::string("a\0b", 3)}) {
    EXPECT_EQ(GetHomeworkFolder(12345, 1, name), "") << name;
  }
}

TEST_F(DataPaths, RecordKeysAndTheBrandLogo) {
  // Parts are joined with underscores exactly as given, so a negative number keeps its sign: 1,
  // -2, "x" gives "1_-2_x".
  EXPECT_EQ(MakeRecordKey(1, -2, "x"), "1_-2_x");
  EXPECT_EQ(MakeWorkKey(5, "a", "b"), "5_a_b");
  SetSkinImageFolder("/opt/brelo/skin/Images1/");
  EXPECT_EQ(GetSkinImageFolder(), "/opt/brelo/skin/Images1/");
  // The logo path is appended to the stored folder text, which already ends with a slash.
  EXPECT_EQ(GetBrandLogoImagePath(), "/opt/brelo/skin/Images1/brandRelatedImage/log.png");
}

}  // namespace
