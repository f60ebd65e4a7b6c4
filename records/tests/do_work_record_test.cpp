// The work record's JSON text: defaults, round trips of every module, the
// reading rules for missing and foreign members, damaged texts, and the
// unit test's answer page that reading keeps.
#include "records/do_work_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "records/tests/record_samples.h"
#include "shell/helpers_data_paths.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

// The signed-in teacher; the unit test's answer page is looked for in this teacher's folder.
constexpr std::int32_t kTeacher = 7;
// Two different roots: texts are written under A and read under B, which shows that stored paths
// carry no root.
const std::string kRootA = "/media/teacher/STICK";
const std::string kRootB = "/home/t/.local/share/UDisck";

// What a fresh record holds after reading a record of this module: the
// module's result and every scalar, but not the in-memory flag and not the
// other four results.
DoWorkRecord AfterRoundTrip(std::int32_t moduleId, const std::string& root) {
  DoWorkRecord full = samples::Record(moduleId, root);
  DoWorkRecord expected = full;
  // Reading into a fresh record leaves the four results it did not read at their defaults, and
  // leaves the in-memory flag at 0.
  const DoWorkRecord fresh;
  expected.bFinishLoadUploadResult = 0;
  expected.scorrectresult = fresh.scorrectresult;
  expected.AnswersContentOfTingShuoMoKao = fresh.AnswersContentOfTingShuoMoKao;
  expected.AnswersContentOfTongBuGenDu = fresh.AnswersContentOfTongBuGenDu;
  expected.AnswersContentOfOnlineAnswer = fresh.AnswersContentOfOnlineAnswer;
  expected.AnswersContentOfVideoExplan = fresh.AnswersContentOfVideoExplan;
  // Only the module's own result comes back; kModuleNone and 7 take the default branch and get no
  // result back.
  switch (moduleId) {
    case kModuleUnitTest: expected.scorrectresult = full.scorrectresult; break;
    case kModuleListenSpeak: expected.AnswersContentOfTingShuoMoKao = full.AnswersContentOfTingShuoMoKao; break;
    case kModuleFollowRead: expected.AnswersContentOfTongBuGenDu = full.AnswersContentOfTongBuGenDu; break;
    case kModuleOnlineAnswer: expected.AnswersContentOfOnlineAnswer = full.AnswersContentOfOnlineAnswer; break;
    case kModuleVideoExplain: expected.AnswersContentOfVideoExplan = full.AnswersContentOfVideoExplan; break;
    default: break;
  }
  return expected;
}

TEST(DoWorkRecordJson, DefaultRecordText) {
  // Members appear in sorted name order, with no spaces; module 300, kModuleNone, has no result
  // member, so none is written.
  EXPECT_EQ(DoWorkRecord().ToJson(kRootA),
            "{\"bCorrectResultHasModify\":0,\"bFinishLoadUploadResult\":0,\"bIsValide\":1,"
            "\"bObjectiveHadCorrected\":0,\"bSubjectiveHadCorrected\":0,\"eUploadStatus\":0,\"eWorkType\":0,"
            "\"fActualScore\":0.0,\"nClassID\":0,\"nCodeId\":0,\"nCorrectCode\":0,\"nDate\":0,\"nModuleId\":300,"
            "\"nResRecvStatu\":0,\"nSubmitCount\":0,\"nSubmitDate\":0,\"nUserId\":0,\"nWorkLong\":0,"
            "\"nWorkStatus\":0,\"strCId\":\"\",\"strCommentContent\":\"\",\"strDoWorkId\":\"\","
            "\"strDoWorkPackageUrl\":\"\",\"strPackageId\":\"\",\"strParentVersionId\":\"\","
            "\"strResourceName\":\"\",\"strResourceType\":\"\",\"strUserName\":\"\",\"strVersionId\":\"\","
            "\"strWorkId\":\"\"}");
}

TEST(DoWorkRecordJson, TextsTravelAsUtf8AndNumbersInFull) {
  DoWorkRecord record;
  record.strUserName = "张三";
  record.strCommentContent = "a&b #c\nd";
  // 0.1f is not exact in binary; widened to double it prints as 0.10000000149011612.
  record.fActualScore = 0.1f;
  record.nModuleId = 42;
  const std::string text = record.ToJson(kRootA);
  EXPECT_NE(text.find("\"strUserName\":\"张三\""), std::string::npos) << text;
  // The newline inside the comment is written as the escape \n, which is why the text itself holds
  // no line break.
  EXPECT_NE(text.find("\"strCommentContent\":\"a&b #c\\nd\""), std::string::npos) << text;
  // The float widened to a double, every digit kept.
  EXPECT_NE(text.find("\"fActualScore\":0.10000000149011612"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 1) << "only the comment's own blank";
}

// Every module, stored under one work root and read under another.
TEST(DoWorkRecordJson, RoundTripOfEveryModuleAcrossWorkRoots) {
  // kModuleNone and 7 are included as modules without a result member.
  for (std::int32_t moduleId : {kModuleUnitTest, kModuleFollowRead, kModuleListenSpeak, kModuleVideoExplain,
                                kModuleOnlineAnswer, kModuleNone, 7}) {
    SCOPED_TRACE(moduleId);
    const std::string text = samples::Record(moduleId, kRootA).ToJson(kRootA);
    EXPECT_EQ(text.find(kRootA), std::string::npos) << "paths are stored without the work root";
    DoWorkRecord read;
    ASSERT_TRUE(read.FromJson(text, kTeacher, kRootB));
    EXPECT_EQ(read, AfterRoundTrip(moduleId, kRootB));
    // Written again under the new root, the text is the same.
    EXPECT_EQ(read.ToJson(kRootB), DoWorkRecord(AfterRoundTrip(moduleId, kRootA)).ToJson(kRootA));
  }
}

// WorkResultKey must agree with the member ToJson writes; module 0 is included as one more module
// without a key.
TEST(DoWorkRecordJson, OnlyTheResultOfItsModuleIsWritten) {
  const struct {
    std::int32_t moduleId;
    const char* key;
  } cases[] = {{kModuleUnitTest, "scorrectresult"},
               {kModuleFollowRead, "AnswersContentOfTongBuGenDu"},
               {kModuleListenSpeak, "AnswersContentOfTingShuoMoKao"},
               {kModuleVideoExplain, "AnswersContentOfVideoExplan"},
               {kModuleOnlineAnswer, "AnswersContentOfOnlineAnswer"},
               {kModuleNone, nullptr},
               {7, nullptr},
               {0, nullptr}};
  const std::vector<std::string> keys = {"scorrectresult", "AnswersContentOfTongBuGenDu",
                                         "AnswersContentOfTingShuoMoKao", "AnswersContentOfVideoExplan",
                                         "AnswersContentOfOnlineAnswer"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moduleId);
    const std::string text = samples::Record(c.moduleId, kRootA).ToJson(kRootA);
    for (const std::string& key : keys) {
      // Looks for the key followed by the start of an object, so a text that merely mentions the
      // name does not count.
      const bool present = text.find("\"" + key + "\":{") != std::string::npos;
      EXPECT_EQ(present, c.key && key == c.key) << key;
    }
    // WorkResultKey gives empty text, not nullptr, for a module without a result, and the
    // expectation is built the same way.
    EXPECT_EQ(std::string(WorkResultKey(c.moduleId)), c.key ? c.key : "");
  }
}

TEST(DoWorkRecordJson, EmptyObjectReadsAsZeroes) {
  // The record starts full so that both the zeroed scalars and the untouched results can be seen.
  DoWorkRecord record = samples::Record(kModuleListenSpeak, kRootA);
  const DoWorkRecord before = record;
  ASSERT_TRUE(record.FromJson("{}", kTeacher, kRootB));
  // A missing member reads as 0, not as the default of a newly built record, so "{}" gives module
  // 0 and bIsValide 0.
  EXPECT_EQ(record.nModuleId, 0) << "not the constructor's 300";
  EXPECT_EQ(record.bIsValide, 0) << "not the constructor's 1";
  EXPECT_EQ(record.nUserId, 0);
  EXPECT_EQ(record.fActualScore, 0.0f);
  EXPECT_EQ(record.eUploadStatus, 0);
  EXPECT_EQ(record.bFinishLoadUploadResult, 0);
  EXPECT_EQ(record.strUserName, "");
  EXPECT_EQ(record.strDoWorkPackageUrl, "");
  // No module was read, so no result changes.
  EXPECT_EQ(record.scorrectresult, before.scorrectresult);
  EXPECT_EQ(record.AnswersContentOfTingShuoMoKao, before.AnswersContentOfTingShuoMoKao);
  EXPECT_EQ(record.AnswersContentOfVideoExplan, before.AnswersContentOfVideoExplan);
}

TEST(DoWorkRecordJson, ReadingOneModuleKeepsTheOtherResults) {
  DoWorkRecord record = samples::Record(kModuleListenSpeak, kRootB);
  const DoWorkRecord before = record;
  // A video record without its member: a video result read from an empty
  // object, whose head too reads its module as 0.
  ASSERT_TRUE(record.FromJson("{\"nModuleId\":123}", kTeacher, kRootB));
  // Expected result: a default video result, except that its head's module reads as 0 from the
  // missing member.
  VideoExplainContent empty;
  empty.head.nModuleId = 0;
  EXPECT_EQ(record.AnswersContentOfVideoExplan, empty);
  EXPECT_EQ(record.AnswersContentOfTingShuoMoKao, before.AnswersContentOfTingShuoMoKao);
  EXPECT_EQ(record.AnswersContentOfTongBuGenDu, before.AnswersContentOfTongBuGenDu);
  EXPECT_EQ(record.AnswersContentOfOnlineAnswer, before.AnswersContentOfOnlineAnswer);
  EXPECT_EQ(record.scorrectresult, before.scorrectresult);
}

TEST(DoWorkRecordJson, ModuleWithoutResultIgnoresAResultMember) {
  const std::string text = samples::Record(kModuleUnitTest, kRootA).ToJson(kRootA);
  std::string foreign = text;
  // The 13 characters are "nModuleId":5 with its quotes; sorted keys put the top-level "nModuleId"
  // ahead of "scorrectresult", so the first match is the top-level one.
  foreign.replace(foreign.find("\"nModuleId\":5"), 13, "\"nModuleId\":7");
  DoWorkRecord read;
  ASSERT_TRUE(read.FromJson(foreign, kTeacher, kRootA));
  EXPECT_EQ(read.nModuleId, 7);
  EXPECT_EQ(read.strDoWorkId, "dw-9");
  // Module 7 has no result key, so the scorrectresult still in the text is skipped and the member
  // stays at its default.
  EXPECT_EQ(read.scorrectresult, UnitTestCorrectResult());
  EXPECT_EQ(read.ToJson(kRootA).find("scorrectresult"), std::string::npos);
}

TEST(DoWorkRecordJson, FlagsAndNumbersOfOtherWriters) {
  const struct {
    const char* value;
    std::int32_t flag;
    std::int32_t number;
  } cases[] = {
      {"true", 1, 1}, {"false", 0, 0}, {"2", 1, 2}, {"-1", 1, -1}, {"0", 0, 0},
      {"0.5", 1, 0},  {"3.9", 1, 3},   {"-3.9", 1, -3}, {"null", 0, 0}, {"2147483647", 1, 2147483647},
  };
  // Each value goes into four flags and one number: a flag is 1 for any non-zero value, while the
  // number is cut towards zero, so "0.5" gives flag 1 and number 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    DoWorkRecord read;
    const std::string v = c.value;
    ASSERT_TRUE(read.FromJson("{\"bObjectiveHadCorrected\":" + v + ",\"bSubjectiveHadCorrected\":" + v +
                                  ",\"bCorrectResultHasModify\":" + v + ",\"bIsValide\":" + v +
                                  ",\"bFinishLoadUploadResult\":" + v + ",\"nSubmitCount\":" + v + "}",
                              kTeacher, kRootA));
    EXPECT_EQ(read.bObjectiveHadCorrected, c.flag);
    EXPECT_EQ(read.bSubjectiveHadCorrected, c.flag);
    EXPECT_EQ(read.bCorrectResultHasModify, c.flag);
    EXPECT_EQ(read.bIsValide, c.flag);
    EXPECT_EQ(read.bFinishLoadUploadResult, 0) << "never read";
    EXPECT_EQ(read.nSubmitCount, c.number);
    // The flag is written back as 0 or 1 whatever form it was read in; the comma after it makes
    // sure the whole value is matched.
    EXPECT_NE(read.ToJson(kRootA).find("\"bObjectiveHadCorrected\":" + std::to_string(c.flag) + ","),
              std::string::npos);
  }
}

// Damaged or foreign texts are refused, whole, without an exception.
TEST(DoWorkRecordJson, MalformedTextIsAnErrorAndChangesNothing) {
  // Covers parse errors, trailing text, tops that are not objects, members of the wrong kind at
  // every depth, an int beyond int32, a double beyond float, very deep nesting and a NUL inside
  // the text.
  const std::vector<std::string> texts = {
      "",
      "not json",
      "{\"nUserId\":1",
      "{\"nUserId\":1} trailing",
      "null",
      "[]",
      "42",
      "\"text\"",
      "{\"nUserId\":\"55\"}",
      "{\"nUserId\":[1]}",
      "{\"nUserId\":4294967296}",
      "{\"nUserId\":1e300}",
      "{\"fActualScore\":1e300}",
      "{\"fActualScore\":\"1.5\"}",
      "{\"bIsValide\":\"yes\"}",
      "{\"strUserName\":{}}",
      "{\"nModuleId\":5,\"scorrectresult\":[]}",
      "{\"nModuleId\":5,\"scorrectresult\":{\"RationalClozes\":{}}}",
      "{\"nModuleId\":5,\"scorrectresult\":{\"RationalClozes\":[1]}}",
      "{\"nModuleId\":5,\"scorrectresult\":{\"ReferAnswer\":{\"AnswersObj\":[{\"vtAnswer\":[\"A\"]}]}}}",
      "{\"nModuleId\":15,\"AnswersContentOfTingShuoMoKao\":{\"mainjson\":3}}",
      "{\"nModuleId\":15,\"AnswersContentOfTingShuoMoKao\":{\"CorrectJson\":{\"mapContentItem\":[{\"nScore\":\"x\"}]}}}",
      "{\"nModuleId\":124,\"AnswersContentOfOnlineAnswer\":{\"CorrectJson\":{\"mapContentItem\":[{\"vtAnswersItem\":[[]]}]}}}",
      "{\"nModuleId\":123,\"AnswersContentOfVideoExplan\":{\"CorrectJson\":{\"mapContentItem\":[{\"LearnRecods\":7}]}}}",
      "{\"nModuleId\":10,\"AnswersContentOfTongBuGenDu\":{\"vtItem\":[{\"vtAnswersItem\":[{\"strAudioUrl\":[]}]}]}}",
      "{\"nModuleId\":10,\"AnswersContentOfTongBuGenDu\":{\"vtItem\":[{\"vtAnswersItem\":[{\"nReadTimes\":{}}]}]}}",
      std::string(100000, '[') + std::string(100000, ']'),
      std::string("{\"nUserId\":1,\0\"x\":2}", 21),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 120));
    // A filled record, so that "changes nothing" can be checked against real content.
    DoWorkRecord record = samples::Record(kModuleFollowRead, kRootA);
    const DoWorkRecord before = record;
    bool read = true;
    // Every text must come back as false rather than throw.
    EXPECT_NO_THROW(read = record.FromJson(text, kTeacher, kRootA));
    EXPECT_FALSE(read);
    EXPECT_EQ(record, before);
  }
}

TEST(DoWorkRecordJson, TextThatIsNotUtf8ReadsEmpty) {
  DoWorkRecord read;
  // The byte \xff makes the name invalid UTF-8, so only that member reads empty; the other member
  // is still read and the read succeeds.
  ASSERT_TRUE(read.FromJson("{\"strUserName\":\"ab\xff\",\"strWorkId\":\"w\"}", kTeacher, kRootA));
  EXPECT_EQ(read.strUserName, "");
  EXPECT_EQ(read.strWorkId, "w");
  DoWorkRecord bad;
  bad.strUserName = "ab\xff";
  // Writing empties the same text, so the text written and the text read back agree.
  EXPECT_NE(bad.ToJson(kRootA).find("\"strUserName\":\"\""), std::string::npos);
}

TEST(DoWorkRecordJson, ProgramWorkRootByDefault) {
  const std::string root = GetWorkRoot();
  // An empty root would leave paths unchanged, and the check below would prove nothing.
  ASSERT_FALSE(root.empty());
  const std::string text = samples::Record(kModuleListenSpeak, root).ToJson();
  EXPECT_EQ(text.find(root), std::string::npos);
  DoWorkRecord read;
  ASSERT_TRUE(read.FromJson(text, kTeacher));
  EXPECT_EQ(read, AfterRoundTrip(kModuleListenSpeak, root));
  EXPECT_EQ(read.GetVersionId(), "v-4");
}

// --- the unit test's answer page ------------------------------------------

class AnswerPage : public testing::Test {
 protected:
  void SetUp() override {
    // The page lives in the data home this case started with.
    ForgetWorkRootForTesting();
    CProjectModuleController::GetInstance()->projectname = "Brelo";
    // Class 3 and paper 9 are the ones Text() writes, so reading its texts keeps this page.
    path_ = GetVezezeVoraHtmlPath(kTeacher, 3, 9);
    folder_ = std::filesystem::path(path_).parent_path().string();
    // The folder must already exist for the page to be written; the skip test relies on a paper
    // that has no folder.
    std::filesystem::create_directories(folder_);
  }

  // A unit-test record of class 3 and paper 9 whose written-expression
  // reference is descrip.
  static std::string Text(const std::string& descrip) {
    DoWorkRecord record;
    record.nModuleId = kModuleUnitTest;
    record.nClassID = 3;
    record.nCodeId = 9;
    record.scorrectresult.strDescrip = descrip;
    // Written under the program's work root, which is also the root FromJson uses when reading it
    // back.
    return record.ToJson();
  }
  static std::string Page(const std::u16string& text) {
    // The expected bytes: the mark FF FE, then each UTF-16 unit low byte first; 'D' (0x0044) gives
    // 44 00, and the emoji gives two surrogate units, four bytes in all.
    std::string bytes("\xFF\xFE", 2);
    for (char16_t unit : text) {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
  }

  std::string path_;
  std::string folder_;
};

TEST_F(AnswerPage, WrittenWhenMissingOrShorterThanThreeBytes) {
  // The limit is 3 bytes: the 2-byte mark alone still counts as short and is rewritten, while
  // "abc" and a page with text are kept.
  const struct {
    const char* name;
    bool exists;
    std::string before;
    std::string after;
  } cases[] = {
      {"missing", false, "", Page(u"Dear 朋友😀")},
      {"empty", true, "", Page(u"Dear 朋友😀")},
      {"only the mark", true, std::string("\xFF\xFE", 2), Page(u"Dear 朋友😀")},
      {"three bytes", true, "abc", "abc"},
      {"another text", true, Page(u"old"), Page(u"old")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own state of the file.
    std::filesystem::remove(path_);
    if (c.exists) testenv::WriteFile(path_, c.before);
    DoWorkRecord read;
    ASSERT_TRUE(read.FromJson(Text("Dear 朋友😀"), kTeacher));
    EXPECT_EQ(testenv::ReadFile(path_), c.after);
  }
  // Checked after every case: the atomic replacement left no temporary file beside the page.
  EXPECT_EQ(testenv::FolderEntries(folder_), std::vector<std::string>{"answer_CardC.html"}) << "no temporary left";
}

TEST_F(AnswerPage, DefaultResultLeavesOnlyTheMarkAndIsWrittenAgain) {
  DoWorkRecord read;
  // No description gives a page that holds only the 2-byte mark, which is short enough to be
  // written again by the next read.
  ASSERT_TRUE(read.FromJson("{\"nModuleId\":5,\"nClassID\":3,\"nCodeId\":9}", kTeacher));
  EXPECT_EQ(testenv::ReadFile(path_), Page(u""));
  ASSERT_TRUE(read.FromJson(Text("Later"), kTeacher));
  EXPECT_EQ(testenv::ReadFile(path_), Page(u"Later"));
}

TEST_F(AnswerPage, ReplacedAsAWhole) {
  testenv::WriteFile(path_, "x");
  // A second name for the old file: an in-place write would change it too.
  const std::string oldName = folder_ + "/old-page";
  // A second name for the same file: if the page were written in place, old-page would show the
  // new text too.
  ASSERT_EQ(link(path_.c_str(), oldName.c_str()), 0);
  DoWorkRecord read;
  ASSERT_TRUE(read.FromJson(Text("New"), kTeacher));
  EXPECT_EQ(testenv::ReadFile(path_), Page(u"New"));
  EXPECT_EQ(testenv::ReadFile(oldName), "x");
  EXPECT_EQ(testenv::FolderEntries(folder_), (std::vector<std::string>{"answer_CardC.html", "old-page"}));
}

TEST_F(AnswerPage, PageThatCannotBeWrittenIsSkipped) {
  // No folder for another paper; a folder where the page would be.
  DoWorkRecord elsewhere;
  elsewhere.nModuleId = kModuleUnitTest;
  elsewhere.nClassID = 4;
  elsewhere.nCodeId = 1;
  DoWorkRecord read;
  // No folder exists for class 4 and paper 1, yet the read succeeds and creates nothing.
  EXPECT_TRUE(read.FromJson(elsewhere.ToJson(), kTeacher));
  EXPECT_FALSE(std::filesystem::exists(GetVezezeVoraHtmlPath(kTeacher, 4, 1)));
  // A folder at the page's path makes the write fail; the read still succeeds and the folder is
  // left as it was.
  std::filesystem::create_directory(path_);
  EXPECT_TRUE(read.FromJson(Text("x"), kTeacher));
  EXPECT_TRUE(std::filesystem::is_directory(path_));
  // Other modules keep no page.
  std::filesystem::remove(path_);
  DoWorkRecord video;
  video.nModuleId = kModuleVideoExplain;
  video.nClassID = 3;
  video.nCodeId = 9;
  // A video record with the same class and paper writes no page: only module 5 keeps one.
  EXPECT_TRUE(read.FromJson(video.ToJson(), kTeacher));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
