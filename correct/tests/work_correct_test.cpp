// The correctors of listening-speaking, follow-read, online-answer and video
// work against the stand-in service, on packages the tests make: every
// result code with its log line and nResRecvStatu, for each corrector; the
// merge of the service's marks (version ids without regard to case, the
// answer file as JSON and four zero bytes, once per submission, not offline
// and not for unchecked work); the version folder's reference answers
// fetched once for two submissions corrected at the same moment, fetched
// again when the stored file does not parse, and never touched by a
// follow-read correction.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "correct/correct_codes.h"
#include "correct/correct_result_json.h"
#include "correct/ref_media.h"
#include "correct/work_correct.h"
#include "correct/work_folders.h"
#include "platform/win/named_mutex.h"
#include "service/tests/service_test_support.h"
#include "shell/helpers_path.h"
#include "shell/launchers.h"
#include "standins/service/packages_store.h"
#include "testing/test_env.h"
#include "userdata/tests/signed_in_user_support.h"

namespace {

using service_test::SuccessWithData;

// The service paths the correctors call: the listening-speaking marks, the online-answer marks,
// and the examination data that a version's reference answers come from.
constexpr char kListenResultPath[] = "/v1/vestrawork/examination/listen_work_correct_contents";
constexpr char kOnlineResultPath[] = "/v5/vestrawork/getWorkAnswers";
constexpr char kExaminationPath[] = "/v1/package/examinationdata";
// Written into nResRecvStatu before every correction, so a test can tell whether a corrector set
// the package state. A refused record must still hold 9 afterwards.
constexpr std::int32_t kUntouched = 9;

// One corrector: its module id, its entry point, and the log text it writes first for each
// outcome. The result-code test picks one of the five texts through a member pointer and appends a
// value built from the record.
struct Corrector {
  const char* name;
  std::int32_t module;
  int (*correct)(DoWorkRecord*);
  const char* noAddress;
  const char* wrongModule;
  const char* missingPackage;
  const char* parseFailure;
  const char* success;
};

// The four correctors. Every case of the result-code test runs against each of them.
const Corrector kCorrectors[] = {
    {"listening-speaking", kModuleListenSpeak, CorrectListenSpeak,
     "批阅听说模考DoWorkPackageUrl为空,结束批阅-DoWorkId:", "批阅听说模考 m_nModuleId 错误,结束批阅-DoWorkId:",
     "听说模考资源下载失败:", "听说模考资源解析失败:", "批阅听说模考成功-DoWorkId:"},
    {"follow-read", kModuleFollowRead, CorrectFollowRead, "批阅同步跟 DoWorkPackageUrl为空,结束批阅-DoWorkId:",
     "批阅同步跟m_nModuleId为错误,结束批阅-DoWorkId:", "同步跟读资源下载失败:", "同步跟读资源解析失败:",
     "批阅同步跟读成功-DoWorkId:"},
    {"online answer", kModuleOnlineAnswer, CorrectOnlineAnswer, "批阅在线作答 DoWorkPackageUrl为空,结束批阅-DoWorkId:",
     "批阅在线作答m_nModuleId错误,结束批阅-DoWorkId:", "线上作答资源下载失败:", "在线作答资源解析失败:",
     "批阅在线作答成功-DoWorkId:"},
    {"video explanation", kModuleVideoExplain, CorrectVideoExplain,
     "批阅视频讲解 DoWorkPackageUrl为空,结束批阅-DoWorkId:", "批阅视频讲解m_nModuleId错误,结束批阅-DoWorkId:",
     "视频讲解资源下载失败:", "视频讲解资源解析失败:", "批阅视频讲解成功-DoWorkId:"},
};

class WorkCorrectTest : public userdata_test::SignedInWorkTest {
 protected:
  // Keeps the signed-in user's service log path, so NewLogText can hand out only what one
  // correction wrote.
  void SetUp() override {
    userdata_test::SignedInWorkTest::SetUp();
    // After a fatal failure in the base SetUp, the log is not opened, and the test ends on that
    // failure.
    if (HasFatalFailure()) return;
    logPath_ = service_test::OpenServiceLogs().userPath;
  }

  // Builds a record that every corrector accepts as it stands: "my job" work whose package address
  // is built from doWorkId, so each submission has its own address, with the package state set to
  // kUntouched.
  static DoWorkRecord Record(std::int32_t module, const std::string& doWorkId, std::int32_t userId = 501,
                             const std::string& versionId = "ver") {
    DoWorkRecord record;
    record.nModuleId = module;
    record.nUserId = userId;
    record.strDoWorkId = doWorkId;
    record.eWorkType = kWorkTypeMyJob;
    record.strWorkId = "work7";
    record.strVersionId = versionId;
    record.strDoWorkPackageUrl = "http://files.example/" + doWorkId + "/Res.zip";
    record.nResRecvStatu = kUntouched;
    return record;
  }

  // The folder where the correctors look for Res.zip, under the demo teacher. It is empty when the
  // record names no usable folder, as with the work id "..".
  static std::string WorkFolder(const DoWorkRecord& record) {
    return GetStudentWorkFolder(standin::demo::kTeacherUserId, record);
  }

  // The stand-in's package of the record's module, under one top folder as
  // a download brings it, with the item version ids "<versionId>-1..3".
  static void PlacePackage(const DoWorkRecord& record) {
    standin::PackageSource source;
    source.doWorkId = record.strDoWorkId;
    source.workId = record.strWorkId;
    source.userId = record.nUserId;
    source.moduleId = record.nModuleId;
    source.actualScore = 9;
    source.versionId = record.strVersionId;
    source.resourceName = "Unit 1";
    std::vector<standin::PackageFile> files = standin::PackageFiles(source);
    ASSERT_FALSE(files.empty());
    // Each entry goes under "Res/", so unpacking gives the Res folder whose main.json the success
    // log names.
    for (auto& [name, bytes] : files) name = "Res/" + name;
    ASSERT_TRUE(CreateDirectories(WorkFolder(record)));
    ASSERT_TRUE(standin::WriteZipArchive(WorkFolder(record) + "/Res.zip", files));
  }

  // The log lines written since the last call.
  std::string NewLogText() {
    std::string all = testenv::ReadFile(logPath_);
    // If the log got shorter than what was already seen, std::min makes nothing count as new, and
    // the mark moves back to the new end.
    std::string fresh = all.substr(std::min(logSeen_, all.size()));
    logSeen_ = all.size();
    return fresh;
  }

  std::string logPath_;
  std::size_t logSeen_ = 0;
};

TEST_F(WorkCorrectTest, ResultCodesLogLinesAndPackageStates) {
  // prepare spoils the record before the call. logText picks which of the corrector's texts the
  // log must hold, and logValue builds the text that must follow it.
  struct Case {
    const char* name;
    std::function<void(DoWorkRecord&)> prepare;
    int code;
    std::int32_t resState;
    const char* Corrector::*logText;
    std::function<std::string(const DoWorkRecord&)> logValue;
  };
  const Case cases[] = {
      {"no package address", [](DoWorkRecord& r) { r.strDoWorkPackageUrl.clear(); }, kCorrectRecordUnusable,
       kUntouched, &Corrector::noAddress, [](const DoWorkRecord& r) { return r.strDoWorkId; }},
      {"another module",
       [](DoWorkRecord& r) { r.nModuleId = r.nModuleId == kModuleFollowRead ? kModuleListenSpeak : kModuleFollowRead; },
       kCorrectRecordUnusable, kUntouched, &Corrector::wrongModule, [](const DoWorkRecord& r) { return r.strDoWorkId; }},
      {"no Res.zip", [](DoWorkRecord&) {}, kCorrectPackageMissing, kResNotReceived, &Corrector::missingPackage,
       [](const DoWorkRecord& r) { return r.strDoWorkPackageUrl; }},
      {"a work id that names no folder", [](DoWorkRecord& r) { r.strWorkId = ".."; }, kCorrectPackageMissing,
       kResNotReceived, &Corrector::missingPackage, [](const DoWorkRecord& r) { return r.strDoWorkPackageUrl; }},
      {"an empty Res.zip",
       [](DoWorkRecord& r) {
         // The folder is made first, so the empty file lands where the corrector looks. An empty
         // Res.zip counts as missing, not as unreadable, and the log names the package address.
         ASSERT_TRUE(CreateDirectories(WorkFolder(r)));
         testenv::WriteFile(WorkFolder(r) + "/Res.zip", "");
       },
       kCorrectPackageMissing, kResNotReceived, &Corrector::missingPackage,
       [](const DoWorkRecord& r) { return r.strDoWorkPackageUrl; }},
      {"a Res.zip that is no archive",
       [](DoWorkRecord& r) {
         ASSERT_TRUE(CreateDirectories(WorkFolder(r)));
         // The file is present and not empty but holds only the start of an archive. Unpacking
         // fails, the state becomes kResUnreadable, and the log names the Res folder rather than
         // the address.
         testenv::WriteFile(WorkFolder(r) + "/Res.zip", "PK\x03\x04 cut short");
       },
       kCorrectPackageUnreadable, kResUnreadable, &Corrector::parseFailure,
       [](const DoWorkRecord& r) { return WorkFolder(r) + "/Res"; }},
      {"a good package", [](DoWorkRecord& r) { PlacePackage(r); }, kCorrectOk, kResReceived, &Corrector::success,
       [](const DoWorkRecord& r) {
         // Success is logged with the doWorkId and the path of main.json inside the unpacked Res
         // folder.
         return r.strDoWorkId + "资源:" + WorkFolder(r) + "/Res/main.json";
       }},
  };
  // Counts every run, so each corrector and case gets its own doWorkId, folder and address, and no
  // run finds another run's Res.zip.
  int n = 0;
  for (const Corrector& corrector : kCorrectors) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(corrector.name) + ": " + c.name);
      DoWorkRecord record = Record(corrector.module, "dw" + std::to_string(++n));
      c.prepare(record);
      // An ASSERT inside prepare returns only from the lambda. This check ends the test instead of
      // correcting a half-made record.
      if (HasFatalFailure()) return;
      const DoWorkRecord before = record;
      // Drops what earlier runs wrote, so the search below sees only this correction's lines.
      NewLogText();
      EXPECT_EQ(corrector.correct(&record), c.code);
      EXPECT_EQ(record.nResRecvStatu, c.resState);
      // No outcome, success included, changes the record's own score.
      EXPECT_EQ(record.fActualScore, before.fActualScore);
      const std::string log = NewLogText();
      EXPECT_NE(log.find(corrector.*c.logText + c.logValue(record)), std::string::npos) << log;
      // A refused record must equal the copy in every field, the package state included.
      if (c.code == kCorrectRecordUnusable) {
        DoWorkRecord expected = before;
        EXPECT_TRUE(record == expected) << "a refused record stays as it was";
      }
      // A record whose work id names no folder has an empty WorkFolder, and the check would then
      // look at "/Res". Such runs skip it.
      if (c.code == kCorrectPackageMissing && !WorkFolder(record).empty()) {
        EXPECT_FALSE(PathFileExist(WorkFolder(record) + "/Res")) << "nothing is unpacked";
      }
    }
  }
}

TEST_F(WorkCorrectTest, ServiceMarksAreMergedOnceIntoContentAndAnswerFile) {
  DoWorkRecord record = Record(kModuleListenSpeak, "merge1", 501, "q");
  // The merge happens only for checked work, as the no-merge test shows with status 1.
  record.nWorkStatus = kWorkStatusChecked;
  PlacePackage(record);
  // "Q-1" and "Q-3" name the package's items "q-1" and "q-3"; "X-9" nothing.
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kListenResultPath, 200,
      SuccessWithData(R"([{"versionId":"Q-1","score":5,"assess":1,"answers":[]},)"
                      R"({"versionId":"Q-3","score":2.5,"assess":3,"answers":[]},)"
                      R"({"versionId":"X-9","score":40,"assess":2,"answers":[]}])")));
  ASSERT_EQ(CorrectListenSpeak(&record), kCorrectOk);
  const ListenSpeakContent& content = record.AnswersContentOfTingShuoMoKao;
  // Three items, as in the package. "X-9" matches no item and adds none.
  ASSERT_EQ(content.scores.mapContentItem.size(), 3u);
  EXPECT_FLOAT_EQ(content.scores.mapContentItem.at("q-1").nScore, 5.0f);
  EXPECT_EQ(content.scores.mapContentItem.at("q-1").nAssess, 1);
  EXPECT_FLOAT_EQ(content.scores.mapContentItem.at("q-3").nScore, 2.5f);
  EXPECT_EQ(content.scores.mapContentItem.at("q-3").nAssess, 3);
  // q-2 has no mark from the service, so it keeps the score the package gave it.
  EXPECT_FLOAT_EQ(content.scores.mapContentItem.at("q-2").nScore, 3.0f) << "an unmarked item keeps its score";
  // 5 from q-1 plus 2.5 from q-3 gives 7.5. The 3 of the unmarked q-2 is left out of the total.
  EXPECT_FLOAT_EQ(content.scores.fActualScore, 7.5f) << "only matched items count";
  // Set by a merge. The no-merge test expects it to stay 0.
  EXPECT_EQ(record.bFinishLoadUploadResult, 1);
  // The merge writes only the content's scores. The record's own score stays 0.
  EXPECT_EQ(record.fActualScore, 0.0f);
  // The answer file is rewritten as the result JSON of the merged scores, followed by four NUL
  // bytes.
  EXPECT_EQ(testenv::ReadFile(content.strUserAnswersJsonFile),
            BuildCorrectResultJson(content.scores) + std::string(4, '\0'));

  // Merged once: a second pass asks nothing while main.json is there.
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_EQ(CorrectListenSpeak(&record), kCorrectOk);
  // ForgetRequests above cleared the list, so any request here would come from the second pass.
  EXPECT_TRUE(service_.RequestsTo(kListenResultPath).empty());

  // Without the package's "main.json" the merge asks the service again.
  ASSERT_TRUE(DeleteFolder(WorkFolder(record) + "/Res"));
  FetchListenSpeakCorrectResult(record);
  // Exactly one request: the fetch asks again, and only once.
  EXPECT_EQ(service_.RequestsTo(kListenResultPath).size(), 1u);
}

// The service sets the item's score and assess. Its single answer, scored 9, replaces neither of
// the two answers the package holds.
TEST_F(WorkCorrectTest, OnlineAnswerMergeKeepsTheAnswersOwnMarks) {
  DoWorkRecord record = Record(kModuleOnlineAnswer, "merge2", 502, "p");
  record.nWorkStatus = kWorkStatusChecked;
  PlacePackage(record);
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kOnlineResultPath, 200,
      SuccessWithData(R"([{"versionId":"p-2","score":1.25,"assess":4,)"
                      R"("answers":[{"content":"x","answerType":1,"assess":2,"score":9}]}])")));
  ASSERT_EQ(CorrectOnlineAnswer(&record), kCorrectOk);
  const OnlineAnswerContent& content = record.AnswersContentOfOnlineAnswer;
  const auto& item = content.scores.mapContentItem.at("p-2");
  EXPECT_FLOAT_EQ(item.nScore, 1.25f);
  EXPECT_EQ(item.nAssess, 4);
  ASSERT_EQ(item.vtAnswersItem.size(), 2u) << "the package's answers stay";
  EXPECT_NE(item.vtAnswersItem[0].nScore, 9.0f);
  // Only p-2 is marked, so the content's total is its 1.25.
  EXPECT_FLOAT_EQ(content.scores.fActualScore, 1.25f);
  // Online answers are written with BuildCorrectResultJson2, again followed by four NUL bytes.
  EXPECT_EQ(testenv::ReadFile(content.strUserAnswersJsonFile),
            BuildCorrectResultJson2(content.scores) + std::string(4, '\0'));
}

// Each case uses its own submission: offline, not checked, and a service that answers 500. Only
// the last case asks the service, and none of them merges.
TEST_F(WorkCorrectTest, NoMergeOfflineUncheckedOrWhenTheServiceFails) {
  struct Case {
    const char* name;
    int offline;
    std::int32_t workStatus;
    bool serviceFails;
  } cases[] = {{"offline, checked", 1, kWorkStatusChecked, false},
               {"online, not checked", 0, 1, false},
               {"online, checked, the service refuses", 0, kWorkStatusChecked, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoWorkRecord record = Record(kModuleListenSpeak, "nm" + std::to_string(++n), 503, "n");
    record.nWorkStatus = c.workStatus;
    PlacePackage(record);
    const std::string answerFile = WorkFolder(record) + "/Res/userAnswer.json";
    ASSERT_TRUE(service_.ForgetRequests());
    if (c.serviceFails) {
      // A 500 with an empty object: the request is made, but there are no marks to merge.
      ASSERT_TRUE(service_.QueueCannedAnswer(kListenResultPath, 500, "{}"));
    }
    // The offline flag lives on the shared user object. It is set back right after the call, and
    // since EXPECT_EQ does not return, later cases and tests always run online.
    GetUserObj().SetOfflineFlag(c.offline);
    EXPECT_EQ(CorrectListenSpeak(&record), kCorrectOk);
    GetUserObj().SetOfflineFlag(0);
    // No merge happened, so the finish flag stays 0.
    EXPECT_EQ(record.bFinishLoadUploadResult, 0);
    EXPECT_EQ(service_.RequestsTo(kListenResultPath).size(), c.serviceFails ? 1u : 0u);
    std::string text = testenv::ReadFile(answerFile);
    // A merge would leave four NUL bytes in the answer file. A missing file reads as empty and
    // also passes.
    EXPECT_TRUE(text.empty() || text.find(std::string(4, '\0')) == std::string::npos)
        << "the package's answer file stays as it came";
  }
}

// Two submissions of version "shared", corrected at the same time, fetch the examination data a
// single time. The reference answers and the media they name land in the version folder once.
TEST_F(WorkCorrectTest, TwoSubmissionsOfOneVersionFetchTheReferenceAnswersOnce) {
  DoWorkRecord first = Record(kModuleOnlineAnswer, "same1", 601, "shared");
  DoWorkRecord second = Record(kModuleOnlineAnswer, "same2", 602, "shared");
  PlacePackage(first);
  PlacePackage(second);
  // Three media addresses: an .mp3, a file without an extension, and one whose scheme is not http.
  // The last one is never fetched.
  const std::string paper = R"({"items":[{"file_url":"http://files.example/media/p1.mp3"},)"
                            R"({"file_url":"http://files.example/media/clip"},)"
                            R"({"file_url":"letv://files.example/media/v.mp4"}]})";
  ASSERT_TRUE(service_.QueueCannedAnswer(kExaminationPath, 200, SuccessWithData(paper)));
  ASSERT_TRUE(service_.QueueCannedAnswer("/media/p1.mp3", 200, "sound", "audio/mpeg"));
  ASSERT_TRUE(service_.QueueCannedAnswer("/media/clip", 200, "film", "video/mp4"));
  ASSERT_TRUE(service_.ForgetRequests());
  // The first task's request waits at the service while the second runs.
  ASSERT_TRUE(service_.HoldNext(kExaminationPath));
  std::future<int> firstResult = std::async(std::launch::async, [&first] { return CorrectOnlineAnswer(&first); });
  // Waiting until the request is held makes sure the first task has started the shared work before
  // the second correction runs. Without it, the two could swap roles.
  ASSERT_TRUE(service_.WaitUntilHeld(kExaminationPath));
  // This runs on the test thread while the first request is still held, so a second correction
  // that waited for the shared work would hang here.
  EXPECT_EQ(CorrectOnlineAnswer(&second), kCorrectOk) << "the second task skips the shared work without waiting";
  ASSERT_TRUE(service_.Release(kExaminationPath));
  // get() waits for the first task, which can only finish after Release.
  EXPECT_EQ(firstResult.get(), kCorrectOk);
  EXPECT_EQ(service_.RequestsTo(kExaminationPath).size(), 1u);

  // Both records share work and version, so the first record's version folder is also the
  // second's.
  const std::string version = GetWorkVersionFolder(first);
  std::string text = testenv::ReadFile(version + "/refAnswer.json");
  EXPECT_EQ(IsValidJsonFile(version + "/refAnswer.json"), 1) << text;
  EXPECT_NE(text.find("http://files.example/media/p1.mp3"), std::string::npos);
  // Media are stored in the version's Res folder under the last part of their address.
  EXPECT_EQ(testenv::ReadFile(version + "/Res/p1.mp3"), "sound");
  EXPECT_EQ(testenv::ReadFile(version + "/Res/clip"), "film");
  EXPECT_TRUE(service_.RequestsTo("/media/v.mp4").empty());
  // Beside the students' folders, only what the shared work made.
  EXPECT_EQ(testenv::FolderEntries(version), (std::vector<std::string>{"601", "602", "Res", "refAnswer.json"}));

  // A later correction of the version finds a valid file and asks nothing.
  DoWorkRecord third = Record(kModuleOnlineAnswer, "same3", 603, "shared");
  PlacePackage(third);
  ASSERT_EQ(CorrectOnlineAnswer(&third), kCorrectOk);
  // Still one request: the third correction found a valid refAnswer.json.
  EXPECT_EQ(service_.RequestsTo(kExaminationPath).size(), 1u);
}

// A stored refAnswer.json that does not parse is fetched again. A failed fetch leaves the file as
// it is, and the correction succeeds either way.
TEST_F(WorkCorrectTest, ReferenceAnswersThatDoNotParseAreFetchedAgain) {
  DoWorkRecord record = Record(kModuleVideoExplain, "bad1", 701, "broken");
  PlacePackage(record);
  const std::string version = GetWorkVersionFolder(record);
  ASSERT_TRUE(CreateDirectories(version));
  // Cut-short JSON, which IsValidJsonFile rejects, so the next correction fetches again.
  testenv::WriteFile(version + "/refAnswer.json", R"({"cut":)");
  // An empty answer from the service leaves the broken file as it is.
  ASSERT_TRUE(service_.QueueCannedAnswer(kExaminationPath, 500, ""));
  // The correction reports success even though the fetch failed.
  ASSERT_EQ(CorrectVideoExplain(&record), kCorrectOk);
  EXPECT_EQ(testenv::ReadFile(version + "/refAnswer.json"), R"({"cut":)");
  ASSERT_TRUE(service_.QueueCannedAnswer(kExaminationPath, 200, SuccessWithData(R"({"ok":[1,2]})")));
  ASSERT_EQ(CorrectVideoExplain(&record), kCorrectOk);
  // The file holds exactly the data passed to SuccessWithData.
  EXPECT_EQ(testenv::ReadFile(version + "/refAnswer.json"), R"({"ok":[1,2]})");
  // Only the student folder, Res and the file remain in the version folder.
  EXPECT_EQ(testenv::FolderEntries(version), (std::vector<std::string>{"701", "Res", "refAnswer.json"}))
      << "written through a temporary file that does not stay";
}

// A follow-read correction loads its items but makes neither Res nor refAnswer.json in the version
// folder, and sends no examination request.
TEST_F(WorkCorrectTest, FollowReadNeverTouchesTheVersionFolder) {
  DoWorkRecord record = Record(kModuleFollowRead, "fr1", 801, "fv");
  PlacePackage(record);
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_EQ(CorrectFollowRead(&record), kCorrectOk);
  EXPECT_FALSE(PathFileExist(GetWorkVersionFolder(record) + "/Res"));
  EXPECT_FALSE(PathFileExist(GetWorkVersionFolder(record) + "/refAnswer.json"));
  EXPECT_TRUE(service_.RequestsTo(kExaminationPath).empty());
  EXPECT_FALSE(record.AnswersContentOfTongBuGenDu.vtItem.empty());
}

// For these files, IsValidJsonFile gives 1 for a single value, even null, with or without a
// byte-order mark. It gives 0 for emptiness, trailing text, a second value, a comment, or nesting
// past the reader's limit.
TEST(WorkCorrectPureTest, JsonFileValidity) {
  const std::string folder = testenv::MakeTempDir("json");
  struct Case {
    const char* name;
    std::string bytes;
    int valid;
  } cases[] = {{"object", R"({"a":[1,2]})", 1},
               {"with a byte-order mark", "\xEF\xBB\xBF[1]", 1},
               {"null", "null", 1},
               {"empty file", "", 0},
               {"cut short", R"({"a":)", 0},
               {"trailing text", R"({} x)", 0},
               {"two values", R"({}{})", 0},
               {"a comment", "// c\n{}", 0},
               // The reader throws past its depth limit; a pool thread must not.
               {"nesting past the reader's limit", std::string(100000, '['), 0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file, named by its number.
    const std::string path = folder + "/f" + std::to_string(++n);
    testenv::WriteFile(path, c.bytes);
    EXPECT_EQ(IsValidJsonFile(path), c.valid);
  }
  // A path that does not exist and a folder both give 0.
  EXPECT_EQ(IsValidJsonFile(folder + "/missing"), 0);
  EXPECT_EQ(IsValidJsonFile(folder), 0);
}

// "ab" with "c" and "a" with "bc" join to the same text, yet their mutex names must differ. The
// work id "Global" must also get a name of its own.
TEST(WorkCorrectPureTest, VersionMutexNamesKeepTheIdsApart) {
  DoWorkRecord a;
  a.strWorkId = "ab";
  a.strVersionId = "c";
  DoWorkRecord b;
  b.strWorkId = "a";
  b.strVersionId = "bc";
  DoWorkRecord global;
  global.strWorkId = "Global";
  global.strVersionId = "c";
  EXPECT_NE(WorkVersionMutexName(a), WorkVersionMutexName(b));
  EXPECT_NE(WorkVersionMutexName(global), WorkVersionMutexName(a));
  win::NamedMutex held;
  // CreateSingleMutex succeeds for a name nobody holds. held keeps the name taken for the rest of
  // the test.
  ASSERT_TRUE(CreateSingleMutex(WorkVersionMutexName(a), held));
  win::NamedMutex other;
  EXPECT_TRUE(CreateSingleMutex(WorkVersionMutexName(b), other)) << "another version is not blocked";
  win::NamedMutex same;
  // The same name, still held by held, is refused.
  EXPECT_FALSE(CreateSingleMutex(WorkVersionMutexName(a), same));
}

}  // namespace
