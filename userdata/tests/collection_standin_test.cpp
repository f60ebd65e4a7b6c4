// Collection against the stand-in service with the real correction and the
// teacher's SQLite files: a published homework handed in by demo students
// and collected end to end; a self-study chapter's hand-ins of every kind
// with a package; the same offline, and a unit test offline,
// without a receive date or reports; a submission listed twice; and a
// collection killed while it stores its results, which leaves them all old
// (the killed copy of this executable runs the child case below).
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "service/json_text.h"
#include "shell/helpers_data_paths.h"
#include "standins/service/testing/demo_publish.h"
#include "userdata/tests/collection_test_support.h"
#include "userdata/tests/signed_in_user_support.h"
#include "userdata/work_synchroniz_mng.h"

extern char** environ;

namespace {

namespace demo = standin::demo;
using collection_test::kTeacher;

constexpr char kSubmitWorksPath[] = "/v2/vestrawork/get_student_submit_works";
constexpr char kCheckWorkPath[] = "/v5/vestrawork/workEventTriggler";
constexpr char kInvalidWorkPath[] = "/v1/vestrawork/update_unit_test_work_status";
constexpr char kWorkUserPath[] = "/v1/vestrawork/update_work_user_info";

// What the child case reads: the homework and after how many stored
// results it kills itself (0: never).
constexpr char kChildWorkVar[] = "BRELO_COLLECTION_CHILD_WORK";
constexpr char kChildKillVar[] = "BRELO_COLLECTION_CHILD_KILL_AFTER";
constexpr float kChildScore = 61.5f;

using Rows = std::map<std::string, std::string>;

Rows StoredResults(const std::string& workId) {
  Rows rows;
  for (const CorrectResultRow& row : LoadMyFixUpJobCorrectResults(workId)) rows[row.doWorkId] = row.json;
  return rows;
}

class CollectionStandinTest : public userdata_test::SignedInWorkTest {
 protected:
  void SetUp() override {
    // The child this test starts finds the cache in this case's data home,
    // where a work root kept from an earlier case would not have put it.
    ForgetWorkRootForTesting();
    ForgetCopyTasks();
    SignedInWorkTest::SetUp();
    if (HasFatalFailure()) return;
    service_test::OpenServiceLogs();
    GetUserObj().AddRegisteredWindow(window_.hwnd);
  }

  void TearDown() override {
    GetUserObj().RemoveRegisteredWindow(window_.hwnd);
    GetUserObj().StopWorkThread();
    GetUserObj().SetCorrectionForTesting({});
    SignedInWorkTest::TearDown();
  }

  // The copy manager is process-wide: the task of an earlier case's
  // collection would answer for this case's homework of the same work id.
  static void ForgetCopyTasks() {
    ZWorkSynchronizMng& copies = GetWorkSynchronizMng();
    std::vector<sWorkSyncInfo> tasks;
    copies.GetCopyTasks(tasks);
    for (const sWorkSyncInfo& task : tasks) {
      if (task.nKind == ZWorkSynchronizMng::kKindUnitTest)
        copies.RemovePulledUnitTest(task.nClassID, task.nCodeID);
      else
        copies.RemovePulledWork(task.strWorkId);
    }
    ASSERT_EQ(copies.GetTaskCount(), 0);
  }

  std::vector<userdata_test::Received> Got(UINT msg, std::int32_t taskId) const {
    std::vector<userdata_test::Received> matching;
    for (const auto& r : window_.Got(msg))
      if (r.wParam == static_cast<WPARAM>(taskId)) matching.push_back(r);
    return matching;
  }

  bool WaitForEnd(std::int32_t taskId, std::size_t count = 1) {
    return userdata_test::PumpUntil(
        [&] { return Got(ZUserObj::kMsgRecvStopped, taskId).size() >= count; }, std::chrono::seconds(90));
  }

  // A listening homework published to the first demo class, listed through
  // the user object (so its record is in the published-work cache) and
  // handed in by demo students; its work id.
  std::string PublishedAndHandedIn() {
    const std::string body = standin::testing::DemoPublishBody({"Unit 6 听说 & 复习", {demo::kClasses[0]}});
    std::string message;
    EXPECT_TRUE(client_->PublishWork(body, message)) << message;

    std::vector<PublishedWorkRecord> published;
    std::int32_t pageCount = 0;
    EXPECT_EQ(GetUserObj().GetPublishWorkRecords(published, 1, pageCount), 1);
    if (published.empty() || published[0].workList.empty()) return {};
    EXPECT_EQ(service_.SimulateHandIns(), 0);
    published_ = published[0];
    return published[0].workList[0].workId;
  }

  // Collects the homework and waits for its end; its task id.
  std::int32_t Collect(const std::string& workId, std::size_t runs = 1) {
    GetUserObj().StartRecvMyFixUpJob(workId, 3);
    RecvDetail detail;
    EXPECT_EQ(GetUserObj().GetRecvState(workId, detail), 1);
    EXPECT_TRUE(WaitForEnd(detail.nTaskId, runs)) << workId;
    return detail.nTaskId;
  }

  std::vector<LPARAM> Progress(std::int32_t taskId) const {
    std::vector<LPARAM> percents;
    for (const auto& r : Got(ZUserObj::kMsgCorrectProgress, taskId)) percents.push_back(r.lParam);
    return percents;
  }

  userdata_test::RecordingWindow window_;
  PublishedWorkRecord published_;
};

TEST_F(CollectionStandinTest, APublishedHomeworkIsCollectedCorrectedStoredAndRegistered) {
  const std::string workId = PublishedAndHandedIn();
  ASSERT_FALSE(workId.empty());
  std::vector<DoWorkRecord> listed;
  ASSERT_EQ(client_->GetStudentSubmitWorks(workId, listed), 1);
  ASSERT_FALSE(listed.empty());
  ASSERT_TRUE(service_.ForgetRequests());

  const std::int32_t taskId = Collect(workId);
  const std::vector<LPARAM> percents = Progress(taskId);
  ASSERT_EQ(percents.size(), listed.size());
  for (std::size_t k = 0; k < percents.size(); ++k)
    EXPECT_EQ(percents[k], static_cast<LPARAM>((k + 1) * 100 / listed.size())) << k;

  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails(workId, details);
  ASSERT_EQ(details.size(), listed.size());
  LPARAM notReceived = 0;
  for (const DoWorkRecord& d : details) notReceived += d.nResRecvStatu == kResNotReceived ? 1 : 0;
  const auto ends = Got(ZUserObj::kMsgRecvStopped, taskId);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].lParam, (static_cast<LPARAM>(details.size()) << 16) | notReceived);

  // The real correction ran: each package was fetched and unpacked.
  for (const DoWorkRecord& d : details) {
    EXPECT_FALSE(d.AnswersContentOfTingShuoMoKao.strMainJsonFile.empty()) << d.strDoWorkId;
  }
  Rows expected;
  for (const DoWorkRecord& d : details) expected[d.strDoWorkId] = d.ToJson();
  EXPECT_EQ(StoredResults(workId), expected);

  sWorkSyncInfo task;
  ASSERT_EQ(GetWorkSynchronizMng().GetWorkCopyState(workId, task), 1);
  EXPECT_EQ(task.strFolder, GetHomeworkFolder(kTeacher, 1, workId));
  EXPECT_EQ(task.strTitle, published_.workName);
  EXPECT_EQ(task.strTarget, published_.workList[0].reviceObject);
  EXPECT_EQ(task.nKind, ZWorkSynchronizMng::kKindPublished);

  EXPECT_NE(GetMyFixUpJobLastRecvDate(workId), kNoRecvDate);
  const auto checks = service_.RequestsTo(kCheckWorkPath);
  ASSERT_EQ(checks.size(), 1u);
  for (const DoWorkRecord& d : listed) EXPECT_NE(checks[0].body.find(d.strDoWorkId), std::string::npos);

  RecvDetail ended;
  ASSERT_EQ(GetUserObj().GetRecvState(workId, ended), 1);
  EXPECT_EQ(ended.nState, RecvDetail::kStateEnded);
  EXPECT_EQ(ended.nProgress, 100);
  EXPECT_EQ(ended.nTag, 3);
}

// What the correction unpacked of a hand-in, from its module's content.
struct Unpacked {
  WorkContentHead head;
  std::string mainJsonFile;
  std::size_t items = 0;
};

template <typename Content>
Unpacked UnpackedOf(const Content& content) {
  return {content.head, content.strMainJsonFile, content.scores.mapContentItem.size()};
}

Unpacked UnpackedOf(const DoWorkRecord& record) {
  switch (record.nModuleId) {
    case kModuleFollowRead: {
      const FollowReadContent& content = record.AnswersContentOfTongBuGenDu;
      return {content.head, content.strMainJsonFile, content.vtItem.size()};
    }
    case kModuleListenSpeak: return UnpackedOf(record.AnswersContentOfTingShuoMoKao);
    case kModuleVideoExplain: return UnpackedOf(record.AnswersContentOfVideoExplan);
    case kModuleOnlineAnswer: return UnpackedOf(record.AnswersContentOfOnlineAnswer);
    default: return {};
  }
}

TEST_F(CollectionStandinTest, ASelfStudyChaptersHandInsOfEveryKindAreCollectedCorrectedAndStored) {
  const std::int32_t classId = demo::kClasses[0].classId;
  const std::int32_t book = demo::kEveryKindSelfStudyBook;
  const std::string chapter = demo::kEveryKindSelfStudyChapter;
  std::vector<DoWorkRecord> listed;
  ASSERT_EQ(client_->GetSelfLearnWorks(classId, chapter, book, listed), 1);
  std::set<std::int32_t> listedModules;
  for (const DoWorkRecord& d : listed) listedModules.insert(d.nModuleId);
  // The unit's follow-reading is handed in beside the other kinds.
  ASSERT_EQ(listedModules, (std::set<std::int32_t>{kModuleFollowRead, kModuleListenSpeak, kModuleVideoExplain,
                                                   kModuleOnlineAnswer}));

  GetUserObj().StartRecvAutoLearning(classId, book, chapter);
  const std::string key = MakeRecordKey(classId, book, chapter);
  RecvDetail detail;
  ASSERT_EQ(GetUserObj().GetRecvState(key, detail), 1);
  ASSERT_TRUE(WaitForEnd(detail.nTaskId));

  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails(key, details);
  ASSERT_EQ(details.size(), listed.size());
  std::set<std::int32_t> correctedModules;
  for (const DoWorkRecord& d : details) {
    SCOPED_TRACE(d.strDoWorkId);
    EXPECT_EQ(d.eWorkType, kWorkTypeAutoLearning);
    EXPECT_EQ(d.strWorkId, key);
    EXPECT_EQ(d.nResRecvStatu, kResReceived);
    // The package was fetched and unpacked into the module's own content.
    const Unpacked unpacked = UnpackedOf(d);
    EXPECT_FALSE(unpacked.mainJsonFile.empty());
    EXPECT_EQ(unpacked.head.nModuleId, d.nModuleId);
    EXPECT_EQ(unpacked.head.strVersionId, d.strVersionId);
    EXPECT_EQ(unpacked.items, 3u) << "the package's items";
    if (!unpacked.mainJsonFile.empty()) correctedModules.insert(d.nModuleId);
  }
  EXPECT_EQ(correctedModules, listedModules);
  const auto ends = Got(ZUserObj::kMsgRecvStopped, detail.nTaskId);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].lParam, static_cast<LPARAM>(details.size()) << 16) << "every package received";

  Rows expected;
  for (const DoWorkRecord& d : details) expected[d.strDoWorkId] = d.ToJson();
  Rows stored;
  for (const CorrectResultRow& row : LoadAutoLearningCorrectResults(key)) stored[row.doWorkId] = row.json;
  EXPECT_EQ(stored, expected);
  EXPECT_NE(GetAutoLearningLastRecvDate(classId, book), kNoRecvDate);
}

TEST_F(CollectionStandinTest, OfflineNoReceiveDateIsKeptButTheCheckIsStillSent) {
  const std::string workId = PublishedAndHandedIn();
  ASSERT_FALSE(workId.empty());
  const std::int32_t taskId = Collect(workId);
  ASSERT_TRUE(UpdateMyFixUpJobLastRecvDate(workId, "2001-02-03 04:05:06"));
  ASSERT_TRUE(service_.ForgetRequests());

  GetUserObj().SetOfflineFlag(1);
  Collect(workId, 2);
  EXPECT_EQ(GetMyFixUpJobLastRecvDate(workId), "2001-02-03 04:05:06");
  EXPECT_TRUE(service_.RequestsTo(kSubmitWorksPath).empty()) << "offline, the cache answers";
  EXPECT_EQ(service_.RequestsTo(kCheckWorkPath).size(), 1u);
  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails(workId, details);
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, taskId).back().lParam >> 16, static_cast<LPARAM>(details.size()));
}

// Every card comes back without a student number, which online is reported
// to the service and offline only logged.
TEST_F(CollectionStandinTest, AUnitTestOfflineKeepsNoReceiveDateAndSendsNoReports) {
  const std::int32_t classId = demo::kClasses[0].classId;
  const auto codeId = static_cast<std::int32_t>(demo::kFirstUnitTestCodeId);
  std::vector<UnitTestWorkRecord> tests;
  std::int32_t pageCount = 0;
  ASSERT_EQ(client_->GetClassUnitTestWorks(tests, std::to_string(classId), 1, 50, pageCount), 1);
  GetUserObj().SetCorrectionForTesting([](DoWorkRecord* record) {
    record->nUserId = 0;
    return 0;
  });
  const std::string dateKey = MakeCodeClassKey(codeId, classId);

  struct Case {
    int offline;
    bool reported;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offline);
    GetUserObj().SetOfflineFlag(c.offline);
    ASSERT_TRUE(UpdateUnitTestJobLastRecvDate(dateKey, "2001-02-03 04:05:06"));
    ASSERT_TRUE(service_.ForgetRequests());
    GetUserObj().StartRecvUnitTest(classId, codeId);
    RecvDetail detail;
    ASSERT_EQ(GetUserObj().GetUnitTestRecvDetail(classId, codeId, detail), 1);
    ASSERT_TRUE(WaitForEnd(detail.nTaskId, static_cast<std::size_t>(c.offline + 1)));
    EXPECT_EQ(GetUnitTestJobLastRecvDate(dateKey) != "2001-02-03 04:05:06", c.reported);
    EXPECT_EQ(!service_.RequestsTo(kInvalidWorkPath).empty(), c.reported);
    EXPECT_TRUE(service_.RequestsTo(kWorkUserPath).empty());
    ASSERT_EQ(GetUserObj().GetUnitTestRecvDetail(classId, codeId, detail), 1);
    EXPECT_EQ(detail.nDetailCount, 0);
    EXPECT_EQ(detail.nStudentCount, GetUserObj().GetClassById(classId) ? demo::kClasses[0].studentCount : 0);
  }
  sWorkSyncInfo task;
  EXPECT_EQ(GetWorkSynchronizMng().GetUnitTestCopyState(classId, codeId, task), 0) << "no details, no copy task";
}

TEST_F(CollectionStandinTest, ASubmissionListedTwiceDoesNotHangTheCollection) {
  const std::string workId = PublishedAndHandedIn();
  ASSERT_FALSE(workId.empty());
  std::vector<DoWorkRecord> listed;
  ASSERT_EQ(client_->GetStudentSubmitWorks(workId, listed), 1);
  ASSERT_FALSE(listed.empty());
  // The service's own answer with its first submission once more.
  std::optional<Json::Value> answer = webapi::ParseJsonText(LoadStudentSubmitWorks(workId));
  ASSERT_TRUE(answer && (*answer)["data"].isArray());
  (*answer)["data"].append((*answer)["data"][0]);
  ASSERT_TRUE(service_.QueueCannedAnswer(kSubmitWorksPath, 200, webapi::CompactJson(*answer)));

  const std::int32_t taskId = Collect(workId);
  EXPECT_EQ(Progress(taskId).size(), listed.size());
  EXPECT_EQ(Progress(taskId).back(), 100);
  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails(workId, details);
  EXPECT_EQ(details.size(), listed.size());
  EXPECT_EQ(StoredResults(workId).size(), listed.size());
}

// ---- A collection killed while it stores -------------------------------------------

int RunChild(const std::string& workId, int killAfter) {
  setenv("BRELO_TEST_CHILD", "1", 1);  // the child shares this test's folders
  setenv(kChildWorkVar, workId.c_str(), 1);
  setenv(kChildKillVar, std::to_string(killAfter).c_str(), 1);
  const std::string program = testenv::ExecutableDir() + "/collection_standin_test";
  std::string filter = "--gtest_filter=CollectionChild.StoresTheCollectedResults";
  char* argv[] = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(CollectionStandinTest, AKilledStoreLeavesTheResultsAllOldAndACompletedOneAllNew) {
  const std::string workId = PublishedAndHandedIn();
  ASSERT_FALSE(workId.empty());
  Collect(workId);
  const Rows old = StoredResults(workId);
  ASSERT_GE(old.size(), 3u) << "the kill falls between two stores";
  GetUserObj().StopWorkThread();

  EXPECT_EQ(RunChild(workId, 2), 128 + SIGKILL);
  EXPECT_EQ(StoredResults(workId), old);

  EXPECT_EQ(RunChild(workId, 0), 0);
  const Rows fresh = StoredResults(workId);
  ASSERT_EQ(fresh.size(), old.size());
  for (const auto& [doWorkId, json] : fresh) {
    SCOPED_TRACE(doWorkId);
    EXPECT_EQ(old.count(doWorkId), 1u);
    DoWorkRecord record;
    ASSERT_TRUE(record.FromJson(json, kTeacher));
    EXPECT_EQ(record.fActualScore, kChildScore);
  }
}

// Run only by the test above, in a copy of this executable: collects the
// homework offline from the cache the parent filled, marking every record,
// and kills itself after the given number of stored results.
TEST(CollectionChild, StoresTheCollectedResults) {
  const char* workId = std::getenv(kChildWorkVar);
  const char* killAfter = std::getenv(kChildKillVar);
  if (!workId || !killAfter) GTEST_SKIP() << "started by the killed-store test only";
  service_test::LoadLinkedBrand();
  service_test::OpenServiceLogs();
  sUserInfo info;
  info.userId = kTeacher;
  GetUserObj().SetUserInfo(info);
  GetUserObj().SetOfflineFlag(1);
  ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
  GetUserObj().SetCorrectionForTesting([](DoWorkRecord* record) {
    record->fActualScore = kChildScore;
    return 0;
  });
  const std::size_t killPoint = std::strtoul(killAfter, nullptr, 10);
  GetUserObj().SetResultSaveHookForTesting([killPoint](std::size_t saved) {
    if (saved == killPoint) raise(SIGKILL);
  });
  userdata_test::RecordingWindow window;
  GetUserObj().AddRegisteredWindow(window.hwnd);
  GetUserObj().StartRecvMyFixUpJob(workId, 0);
  RecvDetail detail;
  ASSERT_EQ(GetUserObj().GetRecvState(workId, detail), 1);
  EXPECT_TRUE(userdata_test::PumpUntil([&] { return !window.Got(ZUserObj::kMsgRecvStopped).empty(); },
                                       std::chrono::seconds(60)));
  GetUserObj().RemoveRegisteredWindow(window.hwnd);
  GetUserObj().StopWorkThread();
  CloseWorkRecordsDb();
}

}  // namespace
