// Check files for the correcting program: the exact bytes each writer puts
// in <Documents>/<project>, the fields that depend on the record
// ("ballowmarking", "bcurrentcheckitem", "score"), the prepared copy of the
// version's reference answers (made once per run, again when gone, never
// without a version folder) and a Documents folder that cannot take the
// file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "correct/check_files.h"
#include "correct/ref_media.h"
#include "platform/win/shell_folders.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

// Set as the controller's project name in SetUp, so the writers' files land in
// <Documents>/BreloTest.
constexpr char kProject[] = "BreloTest";
// The teacher id that names the version folders these tests build and check.
constexpr std::int32_t kTeacher = 4711;

class CheckFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Version folders live in the data home this case started with, and the
    // drive is asked again: a case may have made the program's removable.
    ForgetWorkRootForTesting();
    // The writers take the project folder's name from this shared controller.
    CProjectModuleController::GetInstance()->projectname = kProject;
  }

  // Where every writer here puts its file, as the returned paths show.
  static std::string DocumentsProject() { return win::DocumentsFolder() + "/" + kProject; }

  // A corrected submission of the module: its package under a folder of its
  // own, with a reference file that names one media address.
  static DoWorkRecord Record(std::int32_t module, const std::string& doWorkId, std::int32_t userId,
                             const std::string& versionId = "v1") {
    DoWorkRecord record;
    record.nModuleId = module;
    record.nUserId = userId;
    record.strUserName = "学生" + std::to_string(userId);
    record.strDoWorkId = doWorkId;
    // The quotes in the name show the writers escaping them as \" in the JSON.
    record.strResourceName = "Unit 1 \"Hello\"";
    record.eWorkType = kWorkTypeMyJob;
    record.strWorkId = "w1";
    record.strVersionId = versionId;
    // A new temporary folder for each record, so each package's files are its own.
    const std::string res = testenv::MakeTempDir("pkg") + "/Res";
    EXPECT_TRUE(CreateDirectories(res));
    // A generic lambda: the three content types share these field names, and all three point at
    // the same files.
    auto fill = [&](auto& content) {
      content.strMediaDir = res;
      content.strMainJsonFile = res + "/main.json";
      content.strUserAnswersJsonFile = res + "/userAnswer.json";
      content.strRefAnswerJsonFile = res + "/refAnswer.json";
    };
    fill(record.AnswersContentOfTingShuoMoKao);
    fill(record.AnswersContentOfOnlineAnswer);
    fill(record.AnswersContentOfVideoExplan);
    // One address ending in the do-work id and .mp3; the listen-speak writer rewrites it when that
    // media file is in the version folder.
    testenv::WriteFile(res + "/refAnswer.json", R"({"file_url":"http://h/m/)" + doWorkId + R"(.mp3"})");
    return record;
  }

  // The version folder with its shared reference answers and one media file.
  static std::string MakeVersionFolder(const DoWorkRecord& record, const std::string& refText) {
    // The version's media folder, which the prepared copy addresses as <version>/Res.
    const std::string media = GetWorkVersionMediaFolder(kTeacher, record);
    EXPECT_TRUE(CreateDirectories(media));
    testenv::WriteFile(media + "/q.mp3", "x");
    // The shared reference file that the online-answer and video writers copy from.
    testenv::WriteFile(GetWorkVersionFolder(kTeacher, record) + "/refAnswer.json", refText);
    return GetWorkVersionFolder(kTeacher, record);
  }
};

TEST_F(CheckFilesTest, ListenSpeakFileByteForByte) {
  std::vector<DoWorkRecord> records = {Record(kModuleListenSpeak, "d1", 11), Record(kModuleListenSpeak, "d2", 12)};
  // 12.5 is written as "12.50" and 7.456 as "7.46": two decimals, stored as strings.
  records[0].AnswersContentOfTingShuoMoKao.scores.fActualScore = 12.5f;
  records[1].AnswersContentOfTingShuoMoKao.scores.fActualScore = 7.456f;
  // Checked by the service, so this entry gets ballowmarking 0.
  records[1].nWorkStatus = kWorkStatusChecked;
  // The first record's media are on disk, so its package's reference file
  // is rewritten; the second's are not, so its file stays.
  const std::string media = GetWorkVersionMediaFolder(kTeacher, records[0]);
  ASSERT_TRUE(CreateDirectories(media));
  testenv::WriteFile(media + "/d1.mp3", "x");

  // The chosen id "d2" makes the second entry the current check item; the chosen resource text
  // goes into every entry unchanged.
  const std::string path = WriteListenSpeakCheckFile(kTeacher, "d2", records, "检查资源&1");
  ASSERT_EQ(path, DocumentsProject() + "/listeningspeaking.json");
  const ListenSpeakContent& c0 = records[0].AnswersContentOfTingShuoMoKao;
  const ListenSpeakContent& c1 = records[1].AnswersContentOfTingShuoMoKao;
  // Keys come in ascending byte order, so the capitalised ResourceName leads; entries follow the
  // list order, and non-ASCII text is written as it is, not escaped.
  const std::string expected =
      R"([{"ResourceName":"Unit 1 \"Hello\"","ballowmarking":1,"bcurrentcheckitem":0,"checkedresource":"检查资源&1",)"
      R"("doworkid":"d1","mediadir":")" + c0.strMediaDir + R"(","refanswerjsonfile":")" + c0.strRefAnswerJsonFile +
      R"(","score":"12.50","useranswerjsonfile":")" + c0.strUserAnswersJsonFile +
      R"(","userid":11,"username":"学生11"},)"
      R"({"ResourceName":"Unit 1 \"Hello\"","ballowmarking":0,"bcurrentcheckitem":1,"checkedresource":"检查资源&1",)"
      R"("doworkid":"d2","mediadir":")" + c1.strMediaDir + R"(","refanswerjsonfile":")" + c1.strRefAnswerJsonFile +
      R"(","score":"7.46","useranswerjsonfile":")" + c1.strUserAnswersJsonFile +
      R"(","userid":12,"username":"学生12"}])";
  EXPECT_EQ(testenv::ReadFile(path), expected);
  EXPECT_EQ(testenv::ReadFile(c0.strRefAnswerJsonFile), R"({"file_url":"file://)" + media + R"(/d1.mp3"})");
  EXPECT_EQ(testenv::ReadFile(c1.strRefAnswerJsonFile), R"({"file_url":"http://h/m/d2.mp3"})");
}

TEST_F(CheckFilesTest, OnlineAnswerFileUsesThePreparedCopy) {
  std::vector<DoWorkRecord> records = {Record(kModuleOnlineAnswer, "o1", 21)};
  records[0].AnswersContentOfOnlineAnswer.scores.fActualScore = 3.0f;
  // The shared file has an extra field "n" that the copy must keep.
  const std::string version = MakeVersionFolder(records[0], R"({"file_url":"http://h/m/q.mp3","n":1})");

  const std::string path = WriteOnlineAnswerCheckFile(kTeacher, "o1", records, "r");
  ASSERT_EQ(path, DocumentsProject() + "/OnlineAnswer.json");
  const OnlineAnswerContent& c = records[0].AnswersContentOfOnlineAnswer;
  // The copy sits beside the shared file in the version folder.
  const std::string temp = version + "/TempRefAnswer.json";
  EXPECT_EQ(testenv::ReadFile(path),
            R"([{"ResourceName":"Unit 1 \"Hello\"","ballowmarking":1,"bcurrentcheckitem":1,"checkedresource":"r",)"
            R"("doworkid":"o1","mediadir":")" + c.strMediaDir + R"(","refanswerjsonfile":")" + temp +
                R"(","score":"3.00","useranswerjsonfile":")" + c.strUserAnswersJsonFile +
                R"(","userid":21,"username":"学生21"}])");
  // Only the address changes: it now points into the version's Res folder, and n stays.
  EXPECT_EQ(testenv::ReadFile(temp), R"({"file_url":"file://)" + version + R"(/Res/q.mp3","n":1})");
  EXPECT_EQ(testenv::ReadFile(version + "/refAnswer.json"), R"({"file_url":"http://h/m/q.mp3","n":1})")
      << "the shared file stays as the service gave it";
  // The record keeps pointing at the shared file; only the check file names the copy.
  EXPECT_EQ(c.strRefAnswerJsonFile, version + "/refAnswer.json");

  // A second hand-off in this run keeps the copy while it is there and not
  // empty; once it has gone the copy is made again from the shared file.
  testenv::WriteFile(version + "/refAnswer.json", R"({"n":2})");
  WriteOnlineAnswerCheckFile(kTeacher, "o1", records, "r");
  EXPECT_EQ(testenv::ReadFile(temp), R"({"file_url":"file://)" + version + R"(/Res/q.mp3","n":1})");
  // An empty copy counts as gone, so the next hand-off rebuilds it from the changed shared file.
  testenv::WriteFile(temp, "");
  WriteOnlineAnswerCheckFile(kTeacher, "o1", records, "r");
  EXPECT_EQ(testenv::ReadFile(temp), R"({"n":2})");
}

TEST_F(CheckFilesTest, VideoExplainFileByteForByte) {
  std::vector<DoWorkRecord> records = {Record(kModuleVideoExplain, "e1", 41)};
  VideoExplainContent& content = records[0].AnswersContentOfVideoExplan;
  // One of the two items is mastered, so the score is "50" and the rate 0.5.
  content.scores.mapContentItem["a"] = {"a", 1, 2, {}};
  content.scores.mapContentItem["b"] = {"b", 0, 1, {}};
  const std::string version = MakeVersionFolder(records[0], R"(["http://h/m/q.mp3"])");

  const std::string path = WriteVideoExplainCheckFile(kTeacher, "e1", records, "视频");
  ASSERT_EQ(path, DocumentsProject() + "/VideoExplanation.json");
  EXPECT_EQ(testenv::ReadFile(path),
            R"([{"ResourceName":"Unit 1 \"Hello\"","ballowmarking":1,"bcurrentcheckitem":1,"checkedresource":"视频",)"
            R"("doworkid":"e1","mediadir":")" + content.strMediaDir + R"(","refanswerjsonfile":")" + version +
                R"(/TempRefAnswer.json","score":"50","useranswerjsonfile":")" + content.strUserAnswersJsonFile +
                R"(","userid":41,"username":"学生41"}])");
  // A reference file that is a bare array of addresses is rewritten the same way.
  EXPECT_EQ(testenv::ReadFile(version + "/TempRefAnswer.json"), R"([")" + std::string("file://") + version +
                                                                     R"(/Res/q.mp3"])");
  // The writer also stores the rate, 0.5, in the record.
  EXPECT_FLOAT_EQ(content.scores.fActualScore, 0.5f);
  EXPECT_EQ(content.strRefAnswerJsonFile, version + "/refAnswer.json");
}

// The score is the mastered share of the items in whole percent, with no decimals; having no items
// counts as all mastered.
TEST_F(CheckFilesTest, VideoScoreIsTheMasteredPercentage) {
  struct Case {
    int mastered;
    int count;
    const char* score;
    float rate;
  } cases[] = {{7, 10, "70", 0.7f}, {0, 0, "100", 1.0f}, {1, 3, "33", 1.0f / 3}, {0, 2, "0", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    std::vector<DoWorkRecord> records = {Record(kModuleVideoExplain, "v", 31)};
    for (int i = 0; i < c.count; ++i) {
      std::string key = "i" + std::to_string(i);
      // The first c.mastered items get 1 in their second field and the rest get 0; for example, 7
      // of 10 gives "70" and a rate of 0.7.
      records[0].AnswersContentOfVideoExplan.scores.mapContentItem[key] = {key, i < c.mastered ? 1 : 0, 1, {}};
    }
    const std::string path = WriteVideoExplainCheckFile(kTeacher, "x", records, "");
    ASSERT_EQ(path, DocumentsProject() + "/VideoExplanation.json");
    EXPECT_NE(testenv::ReadFile(path).find(std::string(R"("score":")") + c.score + "\""), std::string::npos)
        << testenv::ReadFile(path);
    EXPECT_FLOAT_EQ(records[0].AnswersContentOfVideoExplan.scores.fActualScore, c.rate);
  }
}

// Among these statuses, ballowmarking is 0 only for kWorkStatusChecked; bcurrentcheckitem is 1
// only when the chosen id equals the do-work id exactly, so "D" does not match "d".
TEST_F(CheckFilesTest, FieldsThatDependOnTheRecord) {
  struct Case {
    const char* name;
    std::int32_t workStatus;
    const char* chosen;
    int allowMarking;
    int current;
  } cases[] = {{"checked by the service", kWorkStatusChecked, "d", 0, 1},
               {"new", 0, "d", 1, 1},
               {"another status", 3, "other", 1, 0},
               {"chosen id differs in case", 1, "D", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DoWorkRecord> records = {Record(kModuleListenSpeak, "d", 1)};
    records[0].nWorkStatus = c.workStatus;
    const std::string text = testenv::ReadFile(WriteListenSpeakCheckFile(kTeacher, c.chosen, records, ""));
    // The trailing comma keeps a 1 from matching the start of a longer number.
    EXPECT_NE(text.find("\"ballowmarking\":" + std::to_string(c.allowMarking) + ","), std::string::npos) << text;
    EXPECT_NE(text.find("\"bcurrentcheckitem\":" + std::to_string(c.current) + ","), std::string::npos) << text;
  }
}

// The listen-speak writer reads the listen-speak content even of an online-answer record: its
// score 5 and its answers file appear, not the online-answer score 9.
TEST_F(CheckFilesTest, EntriesTakeTheWritersModuleWhateverTheRecords) {
  std::vector<DoWorkRecord> records = {Record(kModuleOnlineAnswer, "m", 1)};
  records[0].AnswersContentOfTingShuoMoKao.scores.fActualScore = 5.0f;
  records[0].AnswersContentOfOnlineAnswer.scores.fActualScore = 9.0f;
  records[0].AnswersContentOfTingShuoMoKao.strUserAnswersJsonFile = "/listen/answers.json";
  const std::string text = testenv::ReadFile(WriteListenSpeakCheckFile(kTeacher, "m", records, ""));
  EXPECT_NE(text.find(R"("score":"5.00")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("useranswerjsonfile":"/listen/answers.json")"), std::string::npos) << text;
}

// Version v9 has no folder, and ".." would leave the work folder: neither entry names a
// TempRefAnswer file, and nothing is created.
TEST_F(CheckFilesTest, NoVersionFolderMeansNoCopyAndNothingOutsideIt) {
  std::vector<DoWorkRecord> records = {Record(kModuleOnlineAnswer, "n", 1, "v9"),
                                       Record(kModuleOnlineAnswer, "u", 2, "..")};
  const std::string text = testenv::ReadFile(WriteOnlineAnswerCheckFile(kTeacher, "n", records, ""));
  EXPECT_EQ(text.find("TempRefAnswer"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("refanswerjsonfile":"")"), std::string::npos) << text;
  EXPECT_FALSE(PathFileExist(GetWorkVersionFolder(kTeacher, records[0])));
  const std::string work = GetWorkVersionFolder(kTeacher, records[0]);
  EXPECT_FALSE(PathFileExist(work.substr(0, work.rfind('/')))) << "not even the work folder is made";
  EXPECT_FALSE(PathFileExist("/TempRefAnswer.json"));
}

// An empty version folder: the entry still names its TempRefAnswer.json, yet no copy is written
// and the folder stays empty.
TEST_F(CheckFilesTest, MissingSharedFileHandsOverThePathWithoutACopy) {
  std::vector<DoWorkRecord> records = {Record(kModuleVideoExplain, "s", 1)};
  const std::string version = GetWorkVersionFolder(kTeacher, records[0]);
  ASSERT_TRUE(CreateDirectories(version));
  const std::string text = testenv::ReadFile(WriteVideoExplainCheckFile(kTeacher, "s", records, ""));
  EXPECT_NE(text.find(R"("refanswerjsonfile":")" + version + R"(/TempRefAnswer.json")"), std::string::npos) << text;
  EXPECT_EQ(testenv::FolderEntries(version), std::vector<std::string>{});
}

TEST_F(CheckFilesTest, UnwritableDocumentsFolderGivesAnEmptyPath) {
  // A file where the project folder belongs: the folder cannot be made
  // (permissions would not stop a test run as root).
  ASSERT_TRUE(CreateDirectories(win::DocumentsFolder()));
  testenv::WriteFile(DocumentsProject(), "in the way");
  std::vector<DoWorkRecord> records = {Record(kModuleListenSpeak, "d", 1)};
  // Each writer returns an empty path instead of a file path when its folder cannot be made.
  EXPECT_EQ(WriteListenSpeakCheckFile(kTeacher, "d", records, ""), "");
  records = {Record(kModuleVideoExplain, "d", 1)};
  EXPECT_EQ(WriteVideoExplainCheckFile(kTeacher, "d", records, ""), "");
  records = {Record(kModuleOnlineAnswer, "d", 1)};
  EXPECT_EQ(WriteOnlineAnswerCheckFile(kTeacher, "d", records, ""), "");
  // All three writers leave the blocking file untouched.
  EXPECT_EQ(testenv::ReadFile(DocumentsProject()), "in the way");
}

TEST_F(CheckFilesTest, RemovableDriveNeverAllowsMarking) {
  // The work root is fixed before the program folder becomes a removable
  // drive, so the data stays in the test's folder.
  (void)GetWorkRoot();
  // Names the executable's folder as a removable drive, so IsRunFromRemovableDisk reports true for
  // this run.
  setenv("BRELO_REMOVABLE_DRIVES", testenv::ExecutableDir().c_str(), 1);
  ASSERT_TRUE(IsRunFromRemovableDisk());
  // Statuses that give 1 on a fixed disk, plus the checked one, all give 0 here.
  for (std::int32_t status : {0, 1, kWorkStatusChecked}) {
    SCOPED_TRACE(status);
    std::vector<DoWorkRecord> records = {Record(kModuleListenSpeak, "d", 1)};
    records[0].nWorkStatus = status;
    const std::string text = testenv::ReadFile(WriteListenSpeakCheckFile(kTeacher, "d", records, ""));
    EXPECT_NE(text.find(R"("ballowmarking":0,)"), std::string::npos) << text;
  }
}

}  // namespace
