// Deleting the local copy of a collected homework or unit test on the user
// object's worker, and recalling a published work at the service: what the
// registered windows are told (1130 per file, then 1131, each carrying the
// task id), what is deleted (the folder and nothing outside it, the copy
// task, the details, the correction results, and from a removable drive the
// cached rows), and what a cancel, a refusal or a bad id keeps.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "service/tests/service_test_support.h"
#include "shell/helpers_data_paths.h"
#include "shell/usb_storage.h"
#include "userdata/tests/signed_in_user_support.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

namespace fs = std::filesystem;
namespace demo = standin::demo;
using userdata_test::Received;
using userdata_test::WorkerGate;

// The demo teacher is both the signed-in user and the owner in every folder path below, so the
// folders these tests write are the folders the delete jobs work out for themselves.
constexpr std::int32_t kTeacher = demo::kTeacherUserId;
// Per the expectations below, a progress message carries the task id as wParam and the percent as
// lParam, and the end message carries the task id and 0.
constexpr UINT kProgress = ZUserObj::kMsgFolderDeleteProgress;
constexpr UINT kDone = ZUserObj::kMsgLocalDeleteDone;
// Path of the recall request at the service: canned answers are queued for it, and its request log
// shows whether the service was asked at all.
constexpr char kDelWorkPath[] = "/v2/vestrawork/del_work";
// Only the child process started from the copy on the drive has this variable set; the child case
// skips when it is absent.
constexpr char kOnDriveVariable[] = "BRELO_TEST_LOCAL_DELETE_ON_DRIVE";

// Parent folders are made first, so nested names such as "answers/deep/2.mp3" can be written; each
// file holds "answer of " plus its name, which the link test reads back to show that link targets
// survive.
void WriteFiles(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    fs::create_directories(fs::path(folder + "/" + name).parent_path());
    testenv::WriteFile(folder + "/" + name, "answer of " + name);
  }
}

// What one delete is about: a published homework or a unit test.
struct Target {
  const char* name;
  // An empty workId is what makes the target a unit test, so every dispatch below picks its call
  // by classId and codeId.
  std::string workId;  // empty for a unit test
  std::int32_t classId = 0;
  std::int32_t codeId = 0;

  bool IsUnitTest() const { return workId.empty(); }
  std::string Folder() const {
    return IsUnitTest() ? GetUnitTestFolder(kTeacher, classId, codeId) : GetHomeworkFolder(kTeacher, 1, workId);
  }
  // Only the homework start takes the tag; a unit test start has none, which is why its task's
  // nTag is expected to be 0.
  bool Start(std::int32_t tag = 0) const {
    return IsUnitTest() ? GetUserObj().StartDeleteLocalUnitTest(classId, codeId)
                        : GetUserObj().StartDeleteLocalMyJob(workId, tag);
  }
  // Returns 1 when a waiting task was cancelled and 0 otherwise, as the cancel tests check.
  int Cancel() const {
    return IsUnitTest() ? GetUserObj().CancelDeleteLocalUnitTest(classId, codeId)
                        : GetUserObj().CancelDeleteLocalMyJob(workId);
  }
  // Returns 1 and fills out when the target's folder has a listed task; returns 0 once the task
  // has been finished or cancelled.
  int State(DeleteTask& out) const {
    return IsUnitTest() ? GetUserObj().GetDeleteLocalUnitTestState(classId, codeId, out)
                        : GetUserObj().GetDeleteLocalMyJobState(workId, out);
  }
  // Removes the finished task from the list; after this the state and owner lookups return 0.
  int Finish() const {
    return IsUnitTest() ? GetUserObj().FinishDeleteLocalUnitTest(classId, codeId)
                        : GetUserObj().FinishDeleteLocalMyJob(workId);
  }
};

// The homework has class and code 0; the unit test uses class 31 and code 4001.
const Target kHomework{"homework", "w1"};
const Target kUnitTest{"unit test", "", 31, 4001};
// Most cases loop over both targets, so each behaviour is checked for a homework and for a unit
// test.
const std::vector<Target> kTargets{kHomework, kUnitTest};

// A window of the test's thread registered with the user object that keeps
// the 1130 and 1131 it receives, in order.
class DeleteMessages {
 public:
  // The recording window's callback keeps only kProgress and kDone, so other posted messages do
  // not disturb the expected sequences; registering the window makes the user object post to it.
  DeleteMessages()
      : window_([this](const Received& r) {
          if (r.msg == kProgress || r.msg == kDone) got_.push_back(r);
        }) {
    GetUserObj().AddRegisteredWindow(window_.hwnd);
  }
  ~DeleteMessages() { GetUserObj().RemoveRegisteredWindow(window_.hwnd); }
  // Copying is removed because the callback captures this and the destructor unregisters the
  // window handle.
  DeleteMessages(const DeleteMessages&) = delete;
  DeleteMessages& operator=(const DeleteMessages&) = delete;

  // Pumps until count 1131 have arrived since the last Clear.
  bool WaitForDone(std::size_t count) {
    // The count includes every end message since the last Clear, so a caller that never clears
    // passes a growing number, as CheckDeleteRemovesCollectedState does with ++done; the wait
    // gives up after 30 seconds and returns false.
    return userdata_test::PumpUntil([&] { return DoneCount() >= count; }, std::chrono::seconds(30));
  }
  // Lets the messages posted so far arrive.
  void Drain() { win::PumpMessages(); }
  // Returns a copy, so later messages do not change a vector already compared.
  std::vector<Received> got() const { return got_; }
  void Clear() { got_.clear(); }
  std::size_t DoneCount() const {
    return static_cast<std::size_t>(
        std::count_if(got_.begin(), got_.end(), [](const Received& r) { return r.msg == kDone; }));
  }

 private:
  userdata_test::RecordingWindow window_;
  std::vector<Received> got_;
};

// The rows a collection leaves of a work or unit test, and which are left.
struct RowsLeft {
  // One flag per row group; for a unit test, members stands for its submit works and submissions
  // stands for its refer answers, as the labels of operator<< show.
  bool work, members, submissions, results;
  bool operator==(const RowsLeft&) const = default;
};

// Lets gtest print both sides of a RowsLeft that does not match.
std::ostream& operator<<(std::ostream& out, const RowsLeft& r) {
  return out << "{work " << r.work << ", members/submissions " << r.members << ", submissions/answers "
             << r.submissions << ", results " << r.results << "}";
}

// Writes into the open work records the four row groups a collection leaves for the target; a
// failing ASSERT here ends only this helper, and its caller carries on.
void SaveRows(const Target& t) {
  ZLockedDbObj& db = WorkRecordsDb();
  JobCacheRecord row;
  row.json = R"({"batchId":7,"workList":[{"workId":"w1"}]})";
  row.workInfo = R"({"workId":"w1"})";
  row.batchId = 7;
  row.createTime = 1'700'000'000;
  // For "w1" with code 0 this gives "d-w10"; for the unit test (empty id, code 4001) it gives
  // "d-4001"; for the neighbour "w10" it gives "d-w100", so neighbours' correction results never
  // share a key.
  const std::string doWorkId = "d-" + t.workId + std::to_string(t.codeId);
  if (t.IsUnitTest()) {
    ASSERT_TRUE(SaveUnitTestJob(db, {{MakeCodeClassKey(t.codeId, t.classId), row}}));
    ASSERT_TRUE(SaveUnitTestSubmitWorks(db, t.classId, t.codeId, R"([{"doWorkId":"d"}])"));
    ASSERT_TRUE(SaveUnitTestReferAnswers(db, t.codeId, R"([{"sid":1}])"));
    ASSERT_TRUE(SaveUnitTestCorrectResult(db, doWorkId, t.codeId, t.classId, R"({"score":3})", 1));
  } else {
    ASSERT_TRUE(SaveMyFixUpJob(db, {{t.workId, row}}));
    ASSERT_TRUE(SaveWorkMembers(db, t.workId, R"([{"userId":1}])"));
    ASSERT_TRUE(SaveStudentSubmitWorks(db, t.workId, R"([{"doWorkId":"d"}])"));
    ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, doWorkId, t.workId, "v1", R"({"score":3})", 1));
  }
}

// Each group is read back, and an empty result counts as gone; the homework job row is judged by
// its json text alone.
RowsLeft RowsOf(const Target& t) {
  if (t.IsUnitTest())
    return {!LoadUnitTestJob(MakeCodeClassKey(t.codeId, t.classId)).empty(),
            !LoadUnitTestSubmitWorks(t.classId, t.codeId).empty(), !LoadUnitTestReferAnswers(t.codeId).empty(),
            !LoadUnitTestCorrectResults(t.codeId, t.classId).empty()};
  return {!LoadMyFixUpJob(t.workId).json.empty(), !LoadWorkMembers(t.workId).empty(),
          !LoadStudentSubmitWorks(t.workId).empty(), !LoadMyFixUpJobCorrectResults(t.workId).empty()};
}

// A detail row of module 10 for user 501, keyed by work, version and doWork id.
DoWorkRecord Detail(const std::string& workId, const std::string& versionId, const std::string& doWorkId) {
  DoWorkRecord record;
  record.nModuleId = 10;
  record.strWorkId = workId;
  record.strVersionId = versionId;
  record.strDoWorkId = doWorkId;
  record.nUserId = 501;
  return record;
}

// One work content per version id and a single work target, which is enough for
// GetPublishWorkRecord to find the record by work id.
PublishedWorkRecord Published(const std::string& workId, std::int32_t batchId,
                              const std::vector<std::string>& versionIds) {
  PublishedWorkRecord record;
  record.batchId = batchId;
  record.workName = "Unit 3 跟读";
  for (const std::string& versionId : versionIds) {
    WorkInfo4 content;
    content.moduleId = 10;
    content.versionId = versionId;
    record.workContents.push_back(content);
  }
  PublishedWorkTarget target;
  target.workId = workId;
  record.workList.push_back(target);
  return record;
}

// Everything a collection leaves of a target: files, copy task, details,
// the published record (homework) and rows.
void Collected(const Target& t) {
  // Two files, one of them in a subfolder, so the delete has nested content to remove.
  WriteFiles(t.Folder(), {"a.json", "sub/b.mp3"});
  sWorkSyncInfo task;
  task.strFolder = t.Folder();
  task.strWorkId = t.workId;
  task.nClassID = t.classId;
  task.nCodeID = t.codeId;
  task.nKind = t.IsUnitTest() ? ZWorkSynchronizMng::kKindUnitTest : ZWorkSynchronizMng::kKindPublished;
  // Lists a finished copy task of the matching kind at 100, which HasCopyTask then sees.
  GetWorkSynchronizMng().AddPulledWork(task, 100);
  if (t.IsUnitTest()) {
    // A unit test gets one detail with no work id; a homework gets two details and its published
    // record, one version each.
    GetUserObj().MergeUnitTestDetails(t.classId, t.codeId, {Detail("", "p1", "d-ut")});
  } else {
    GetUserObj().MergeWorkDetails(t.workId, {Detail(t.workId, "v1", "d-1"), Detail(t.workId, "v2", "d-2")});
    GetUserObj().WorkDetails().StorePublishWorkRecords({Published(t.workId, 7, {"v1", "v2"})});
  }
  SaveRows(t);
}

// Counts the target's details the user object keeps; 0 after the delete.
int DetailCount(const Target& t) {
  return t.IsUnitTest() ? GetUserObj().WorkDetails().CountUnitTestDetails(t.classId, t.codeId)
                        : GetUserObj().WorkDetails().CountWorkDetails(t.workId);
}

// The copy manager's state calls return 1 while a task for the work, or for the class and code, is
// listed.
bool HasCopyTask(const Target& t) {
  sWorkSyncInfo out;
  return t.IsUnitTest() ? GetWorkSynchronizMng().GetUnitTestCopyState(t.classId, t.codeId, out) == 1
                        : GetWorkSynchronizMng().GetWorkCopyState(t.workId, out) == 1;
}

// The demo teacher as the signed-in user, with the work records open; the
// worker is ended with the test.
class LocalDeleteTest : public ::testing::Test {
 protected:
  // LoadLinkedBrand may fail fatally, and SetUp then stops early; the user info is set before the
  // records are opened for the same user, and the message window is registered last.
  void SetUp() override {
    service_test::LoadLinkedBrand();
    if (HasFatalFailure()) return;
    userdata_test::StartWithoutLocalWork();
    sUserInfo info;
    info.userId = kTeacher;
    GetUserObj().SetUserInfo(info);
    ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
    messages_ = std::make_unique<DeleteMessages>();
  }
  void TearDown() override {
    // The worker stops before the window is unregistered and the records are closed, so no queued
    // job is still running against them.
    GetUserObj().StopWorkThread();
    messages_.reset();
    CloseWorkRecordsDb();
  }

  // EXPECT rather than ASSERT: a target with no listed task yields a default task, and the test
  // goes on to report what else differs.
  DeleteTask TaskOf(const Target& t) {
    DeleteTask task;
    EXPECT_EQ(t.State(task), 1) << t.name;
    return task;
  }

  std::unique_ptr<DeleteMessages> messages_;
};

TEST_F(LocalDeleteTest, EachDeletedFileIsReportedThenTheEndWithTheTaskId) {
  // The folder holds three files, so the percents are 1*100/3 = 33, 2*100/3 = 66 and 100; folders
  // do not count, and after the last file one end message follows with 0.
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    messages_->Clear();
    WriteFiles(t.Folder(), {"card.png", "answers/1.json", "answers/deep/2.mp3"});
    ASSERT_TRUE(t.Start(7));
    ASSERT_TRUE(messages_->WaitForDone(1));

    const DeleteTask task = TaskOf(t);
    const auto id = static_cast<WPARAM>(task.nTaskId);
    // Task ids are numbered from at least 1981, so a real id is never 0.
    EXPECT_GE(task.nTaskId, 1981);
    EXPECT_EQ(messages_->got(), (std::vector<Received>{{kProgress, id, 33}, {kProgress, id, 66},
                                                        {kProgress, id, 100}, {kDone, id, 0}}));
    EXPECT_EQ(task.nState, DeleteTask::kStateDone);
    EXPECT_EQ(task.nPercent, 100) << "the task keeps the last percent reported";
    EXPECT_EQ(task.strFolder, t.Folder());
    EXPECT_EQ(task.strWorkId, t.workId);
    EXPECT_EQ(task.nClassID, t.classId);
    EXPECT_EQ(task.nCodeID, t.codeId);
    EXPECT_EQ(task.nTag, t.IsUnitTest() ? 0 : 7) << "a unit test carries no tag";
    EXPECT_FALSE(fs::exists(t.Folder()));
    // The user object keeps the id of its last folder task as its folder operation number.
    EXPECT_EQ(GetUserObj().GetFolderOperationNumber(), task.nTaskId);

    DeleteTask owner;
    // Owner lookup finds the task by its id rather than by its folder; after Finish it and the
    // state call both return 0.
    ASSERT_EQ(GetUserObj().GetDeleteTaskByOwner(task.nTaskId, owner), 1);
    EXPECT_EQ(owner.strFolder, t.Folder());
    EXPECT_EQ(t.Finish(), 1);
    EXPECT_EQ(GetUserObj().GetDeleteTaskByOwner(task.nTaskId, owner), 0);
    EXPECT_EQ(t.State(owner), 0) << "finished tasks leave the list";
  }
}

TEST_F(LocalDeleteTest, AnEmptyOrMissingFolderEndsOnceWithoutProgress) {
  struct Case {
    const char* name;
    bool makeFolder;
  };
  // An empty folder and an absent one end the same way: one end message, no progress, done state,
  // and no folder left.
  for (const Case& c : {Case{"empty", true}, Case{"missing", false}}) {
    for (const Target& t : kTargets) {
      SCOPED_TRACE(std::string(c.name) + " " + t.name);
      messages_->Clear();
      if (c.makeFolder) fs::create_directories(t.Folder());
      ASSERT_TRUE(t.Start());
      ASSERT_TRUE(messages_->WaitForDone(1));
      const DeleteTask task = TaskOf(t);
      EXPECT_EQ(messages_->got(), (std::vector<Received>{{kDone, static_cast<WPARAM>(task.nTaskId), 0}}));
      EXPECT_EQ(task.nState, DeleteTask::kStateDone);
      EXPECT_FALSE(fs::exists(t.Folder()));
      t.Finish();
    }
  }
}

// The gate holds the worker, so both starts stay waiting; the waiting tasks make IsDeleteIdle 0,
// and cancelling them makes it 1 again.
TEST_F(LocalDeleteTest, ACancelBeforeTheJobDeletesNothingPostsNothingAndClearsTheTask) {
  const Target later{"later homework", "w2"};
  WriteFiles(kHomework.Folder(), {"a.json"});
  WriteFiles(kUnitTest.Folder(), {"b.json"});
  {
    WorkerGate gate;
    ASSERT_TRUE(kHomework.Start());
    ASSERT_TRUE(kUnitTest.Start());
    EXPECT_EQ(GetUserObj().IsDeleteIdle(), 0);
    EXPECT_EQ(kHomework.Cancel(), 1);
    EXPECT_EQ(kUnitTest.Cancel(), 1);
    EXPECT_EQ(GetUserObj().IsDeleteIdle(), 1) << "cancelled tasks are not busy";
    // A work with no task and a second cancel of the same task both return 0.
    EXPECT_EQ(later.Cancel(), 0) << "no task, nothing to cancel";
    EXPECT_EQ(kHomework.Cancel(), 0) << "a task is cancelled once";
    // Runs after the cancelled jobs: its end tells that they have run.
    ASSERT_TRUE(later.Start());
  }
  // The later homework has no folder, so after the gate opens its single end message is the only
  // one: the cancelled jobs ran first, posted nothing and left their files.
  ASSERT_TRUE(messages_->WaitForDone(1));
  const auto laterId = static_cast<WPARAM>(TaskOf(later).nTaskId);
  EXPECT_EQ(messages_->got(), (std::vector<Received>{{kDone, laterId, 0}}));
  for (const Target& t : {kHomework, kUnitTest}) {
    SCOPED_TRACE(t.name);
    DeleteTask task;
    EXPECT_EQ(t.State(task), 0) << "a cancelled task leaves the list";
    EXPECT_TRUE(fs::exists(t.Folder() + (t.IsUnitTest() ? "/b.json" : "/a.json")));
  }
}

// A delete cancelled before it began and asked for again is a new delete:
// it runs once, under a new task, and the cancelled one's job stays idle.
TEST_F(LocalDeleteTest, ADeleteAskedForAgainAfterACancelRunsOnceAsANewTask) {
  // The marker's folder is never written, so it adds only an end message, which comes after the
  // target's messages because jobs run in the order they were queued.
  const Target marker{"marker homework", "w3"};
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    messages_->Clear();
    WriteFiles(t.Folder(), {"a.json", "b.json"});
    std::int32_t cancelledId = 0;
    {
      WorkerGate gate;
      // The second start comes after the cancel has removed the first task, so it lists a new task
      // with tag 6; with two files the new task reports 50 and 100 and then its end.
      ASSERT_TRUE(t.Start(5));
      cancelledId = TaskOf(t).nTaskId;
      ASSERT_EQ(t.Cancel(), 1);
      ASSERT_TRUE(t.Start(6));
      // Queued last: its end tells that both jobs of the folder have run.
      ASSERT_TRUE(marker.Start());
    }
    // Two end messages: the target's new task and then the marker; the cancelled job posts none.
    ASSERT_TRUE(messages_->WaitForDone(2));
    const DeleteTask task = TaskOf(t);
    EXPECT_NE(task.nTaskId, cancelledId);
    EXPECT_EQ(task.nState, DeleteTask::kStateDone);
    EXPECT_EQ(task.nTag, t.IsUnitTest() ? 0 : 6) << "the new start's values";
    const auto id = static_cast<WPARAM>(task.nTaskId);
    const auto markerId = static_cast<WPARAM>(TaskOf(marker).nTaskId);
    EXPECT_EQ(messages_->got(), (std::vector<Received>{{kProgress, id, 50},
                                                        {kProgress, id, 100},
                                                        {kDone, id, 0},
                                                        {kDone, markerId, 0}}));
    EXPECT_FALSE(fs::exists(t.Folder()));
    t.Finish();
    marker.Finish();
  }
}

TEST_F(LocalDeleteTest, AWorkIdThatLeavesItsFolderStartsNothingAndDeletesNothing) {
  // userFolder is two levels above the homework folder of "w1"; the files put there must outlive
  // every rejected id.
  const std::string user = GetHomeworkFolder(kTeacher, 1, "w1");
  const std::string userFolder = fs::path(user).parent_path().parent_path().string();
  WriteFiles(userFolder, {"x/keep.txt", "MyJob/keep.txt"});
  // Parent steps, the current folder, an empty id and ids holding either separator are each
  // refused: no start, no task, nothing to cancel.
  for (const std::string& workId : std::vector<std::string>{"../x", "..", ".", "", "a/b", "..\\x"}) {
    SCOPED_TRACE("work id '" + workId + "'");
    EXPECT_FALSE(GetUserObj().StartDeleteLocalMyJob(workId, 1));
    DeleteTask task;
    EXPECT_EQ(GetUserObj().GetDeleteLocalMyJobState(workId, task), 0);
    EXPECT_EQ(GetUserObj().CancelDeleteLocalMyJob(workId), 0);
    // A job queued by other means does nothing either.
    ASSERT_TRUE(GetUserObj().PostJob(CReqPack(ZUserObj::kJobDeleteLocalMyJob, 0, 0, workId)));
  }
  // An empty folder lists no task and returns 0, so the list stays idle.
  GetUserObj().AddDeleteTask("", "w", 1);
  EXPECT_EQ(GetUserObj().IsDeleteIdle(), 1) << "no task was listed";

  // This job is queued after the raw jobs; since the folder has no files, a single end message for
  // it shows that the raw jobs posted nothing.
  ASSERT_TRUE(kHomework.Start());
  ASSERT_TRUE(messages_->WaitForDone(1));
  EXPECT_EQ(messages_->got(),
            (std::vector<Received>{{kDone, static_cast<WPARAM>(TaskOf(kHomework).nTaskId), 0}}))
      << "only the sound job ran";
  EXPECT_TRUE(fs::exists(userFolder + "/x/keep.txt"));
  EXPECT_TRUE(fs::exists(userFolder + "/MyJob/keep.txt"));
}

TEST_F(LocalDeleteTest, LinksAreRemovedWithoutDeletingWhereTheyLead) {
  const std::string outside = testenv::MakeTempDir("outside");
  // Files outside the homework folder that links will point to; their contents are read back at
  // the end.
  WriteFiles(outside, {"one.txt", "folder/two.txt"});

  // Links inside the folder: removed as files, their targets stay.
  WriteFiles(kHomework.Folder(), {"own.json"});
  // With own.json and two links there are three entries, so the progress reads 33, 66 and 100:
  // each link is removed as a single entry.
  fs::create_directory_symlink(outside + "/folder", kHomework.Folder() + "/to-folder");
  fs::create_symlink(outside + "/one.txt", kHomework.Folder() + "/to-file");
  ASSERT_TRUE(kHomework.Start());
  ASSERT_TRUE(messages_->WaitForDone(1));
  const auto id = static_cast<WPARAM>(TaskOf(kHomework).nTaskId);
  EXPECT_EQ(messages_->got(), (std::vector<Received>{{kProgress, id, 33}, {kProgress, id, 66},
                                                      {kProgress, id, 100}, {kDone, id, 0}}));
  // symlink_status also sees a dangling link, so this shows the folder itself is gone and not
  // merely its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(kHomework.Folder())));

  // The folder itself a link out: not followed, and the job still ends.
  messages_->Clear();
  fs::create_directories(fs::path(kUnitTest.Folder()).parent_path());
  // The unit test folder is itself a link to the outside folder: the job reports no file and ends
  // in done.
  fs::create_directory_symlink(outside, kUnitTest.Folder());
  ASSERT_TRUE(kUnitTest.Start());
  ASSERT_TRUE(messages_->WaitForDone(1));
  EXPECT_EQ(messages_->got(), (std::vector<Received>{{kDone, static_cast<WPARAM>(TaskOf(kUnitTest).nTaskId), 0}}));
  EXPECT_EQ(TaskOf(kUnitTest).nState, DeleteTask::kStateDone);

  // Both target files keep their contents, so neither link was followed.
  EXPECT_EQ(testenv::ReadFile(outside + "/one.txt"), "answer of one.txt");
  EXPECT_EQ(testenv::ReadFile(outside + "/folder/two.txt"), "answer of folder/two.txt");
}

// A second start while the first task is listed as done does not make a new task: it keeps the id,
// the done state and tag 3, and the folder stays idle while the gate holds the job.
TEST_F(LocalDeleteTest, AStartOnAFinishedTaskKeepsItAndDeletesAgain) {
  WriteFiles(kHomework.Folder(), {"a.json"});
  ASSERT_TRUE(kHomework.Start(3));
  ASSERT_TRUE(messages_->WaitForDone(1));
  const DeleteTask first = TaskOf(kHomework);
  ASSERT_EQ(first.nState, DeleteTask::kStateDone);

  messages_->Clear();
  WriteFiles(kHomework.Folder(), {"b.json", "c.json"});
  {
    WorkerGate gate;
    ASSERT_TRUE(kHomework.Start(9));
    const DeleteTask waiting = TaskOf(kHomework);
    EXPECT_EQ(waiting.nState, DeleteTask::kStateDone) << "the listed task is not reset";
    EXPECT_EQ(waiting.nTaskId, first.nTaskId);
    EXPECT_EQ(waiting.nTag, 3) << "nor given the new tag";
    EXPECT_EQ(GetUserObj().IsDeleteIdle(), 1);
  }
  ASSERT_TRUE(messages_->WaitForDone(1));
  const auto id = static_cast<WPARAM>(first.nTaskId);
  // The re-run reports under the first id; with two new files that is 50 and 100, then the end.
  EXPECT_EQ(messages_->got(), (std::vector<Received>{{kProgress, id, 50}, {kProgress, id, 100}, {kDone, id, 0}}));
  EXPECT_FALSE(fs::exists(kHomework.Folder()));
  EXPECT_EQ(TaskOf(kHomework).nState, DeleteTask::kStateDone);
}

TEST_F(LocalDeleteTest, TheTaskListAddsOncePerFolderAndIsIdleWithoutWaitingOrRunningTasks) {
  ZUserObj& user = GetUserObj();
  EXPECT_EQ(user.IsDeleteIdle(), 1) << "no task";
  // One overload takes a work id and a tag, the other a class and a code; for a folder already
  // listed, each returns the listed id and leaves its values (w1, tag 4) as they were.
  const std::int32_t id = user.AddDeleteTask("/data/MyJob/w1", "w1", 4);
  EXPECT_EQ(user.AddDeleteTask("/data/MyJob/w1", "other", 5), id) << "the listed task's id";
  EXPECT_EQ(user.AddDeleteTask("/data/MyJob/w1", 1, 2), id);
  // An empty folder is refused with 0.
  EXPECT_EQ(user.AddDeleteTask("", 1, 2), 0) << "no folder, no task";
  DeleteTask task;
  ASSERT_EQ(user.GetDeleteTask("/data/MyJob/w1", task), 1);
  EXPECT_EQ(task.nTaskId, id);
  EXPECT_EQ(task.strWorkId, "w1");
  EXPECT_EQ(task.nTag, 4);
  EXPECT_EQ(task.nClassID, 0);
  EXPECT_EQ(task.nState, DeleteTask::kStateWaiting);

  struct Case {
    std::int32_t state;
    int idle;
  };
  // Only waiting and deleting tasks keep the list busy; a done task counts as idle.
  for (const Case& c : {Case{DeleteTask::kStateWaiting, 0}, Case{DeleteTask::kStateDeleting, 0},
                        Case{DeleteTask::kStateDone, 1}}) {
    EXPECT_EQ(user.SetDeleteTaskState("/data/MyJob/w1", c.state), 1);
    EXPECT_EQ(user.IsDeleteIdle(), c.idle) << "state " << c.state;
  }
  user.AddDeleteTask("/data/UnitTest/1/2", 1, 2);
  EXPECT_EQ(user.IsDeleteIdle(), 0) << "a second, waiting task";
  // Setting the state of an unlisted folder returns 0, while removing an unlisted folder returns
  // 1.
  EXPECT_EQ(user.SetDeleteTaskState("/data/UnitTest/1/3", DeleteTask::kStateDone), 0);
  EXPECT_EQ(user.RemoveDeleteTask("/data/UnitTest/1/2"), 1);
  EXPECT_EQ(user.IsDeleteIdle(), 1);
  EXPECT_EQ(user.GetDeleteTask("/data/UnitTest/1/3", task), 0);
  EXPECT_EQ(user.GetDeleteTask("/data/UnitTest/1/2", task), 0);
  EXPECT_EQ(user.RemoveDeleteTask("/data/UnitTest/1/2"), 1) << "removing an absent task is no error";
  user.RemoveDeleteTask("/data/MyJob/w1");
}

// Only a delete that has not begun can be called off; one that runs goes to
// its end and one that ended waits for its page, both shown as they are.
TEST_F(LocalDeleteTest, OnlyAWaitingTaskIsCancelledAndItLeavesTheList) {
  ZUserObj& user = GetUserObj();
  const std::string folder = "/data/UnitTest/1/2";
  struct Case {
    std::int32_t state;
    int cancelled;
  };
  // A waiting task is cancelled and removed, so the lookup then returns 0; a deleting or done task
  // refuses the cancel and keeps its state.
  for (const Case& c : {Case{DeleteTask::kStateWaiting, 1}, Case{DeleteTask::kStateDeleting, 0},
                        Case{DeleteTask::kStateDone, 0}}) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    user.AddDeleteTask(folder, 1, 2);
    ASSERT_EQ(user.SetDeleteTaskState(folder, c.state), 1);
    EXPECT_EQ(user.CancelDeleteTask(folder), c.cancelled);
    DeleteTask task;
    EXPECT_EQ(user.GetDeleteTask(folder, task), 1 - c.cancelled);
    if (!c.cancelled) {
      EXPECT_EQ(task.nState, c.state) << "a refused cancel changes nothing";
    }
    user.RemoveDeleteTask(folder);
  }
  EXPECT_EQ(user.CancelDeleteTask(folder), 0) << "no task";
}

// What the job removes beside the folder, and that the rows the lists read
// stay on the local disk; on a removable drive they go too (the child case
// below, run from a copy of this executable on the drive).
void CheckDeleteRemovesCollectedState(DeleteMessages& messages, bool rowsGo) {
  // Neighbours share the class (31) but differ in work id (w10) and code (4002); they are
  // collected first and must come through every delete unchanged.
  const Target neighbour{"neighbour", "w10"};
  const Target neighbourTest{"neighbour unit test", "", 31, 4002};
  for (const Target& t : {neighbour, neighbourTest}) Collected(t);
  // The messages are never cleared here, so the wait count grows by one per target.
  std::size_t done = 0;
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    Collected(t);
    ASSERT_TRUE(HasCopyTask(t));
    ASSERT_GT(DetailCount(t), 0);
    ASSERT_EQ(RowsOf(t), (RowsLeft{true, true, true, true}));

    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(messages.WaitForDone(++done));
    EXPECT_FALSE(fs::exists(t.Folder()));
    EXPECT_FALSE(HasCopyTask(t));
    EXPECT_EQ(DetailCount(t), 0);
    PublishedWorkRecord record;
    // The unit test target has an empty work id, so this lookup finds nothing for it either.
    EXPECT_EQ(GetUserObj().GetPublishWorkRecord(t.workId, record), 0);
    // Correction results always go; the other three groups go only when rowsGo is set.
    EXPECT_EQ(RowsOf(t), (RowsLeft{!rowsGo, !rowsGo, !rowsGo, false}));
  }
  for (const Target& t : {neighbour, neighbourTest}) {
    SCOPED_TRACE(t.name);
    EXPECT_TRUE(fs::exists(t.Folder() + "/a.json"));
    EXPECT_TRUE(HasCopyTask(t));
    EXPECT_GT(DetailCount(t), 0);
    EXPECT_EQ(RowsOf(t), (RowsLeft{true, true, true, true}));
  }
  PublishedWorkRecord record;
  EXPECT_EQ(GetUserObj().GetPublishWorkRecord("w10", record), 1);
}

TEST_F(LocalDeleteTest, OnTheLocalDiskTheRowsStayAndTheCorrectionResultsGo) {
  // This process must run from the local disk, which is the case where the rows stay.
  ASSERT_FALSE(IsRunFromRemovableDisk());
  CheckDeleteRemovesCollectedState(*messages_, false);
}

TEST(LocalDeleteOnDriveChild, OnARemovableDriveTheRowsGoToo) {
  // Without the variable this case skips, so a normal run of the suite does not run it in place.
  if (!std::getenv(kOnDriveVariable)) GTEST_SKIP() << "runs in the copy on the drive";
  service_test::LoadLinkedBrand();
  ASSERT_TRUE(IsRunFromRemovableDisk());
  sUserInfo info;
  info.userId = kTeacher;
  GetUserObj().SetUserInfo(info);
  ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
  // The drive root comes from kRemovableDrivesVariable, which the parent sets; rfind at position 0
  // tests that the homework folder starts with that root.
  const std::string drive = std::getenv(kRemovableDrivesVariable);
  ASSERT_EQ(kHomework.Folder().rfind(drive + "/", 0), 0u) << kHomework.Folder();
  {
    // The worker is stopped inside the scope, so it ends before the window is unregistered.
    DeleteMessages messages;
    CheckDeleteRemovesCollectedState(messages, true);
    GetUserObj().StopWorkThread();
  }
  CloseWorkRecordsDb();
}

TEST(LocalDeleteOnDrive, OnARemovableDriveTheRowsGoToo) {
  const std::string drive = testenv::MakeTempDir("drive");
  // The test executable is copied onto the temporary drive and started there, with only the child
  // case selected.
  const std::string program = drive + "/brelo/local_delete_test";
  fs::create_directories(drive + "/brelo");
  fs::copy_file(fs::read_symlink("/proc/self/exe"), program);

  win::StartOptions options;
  options.environment = {{kRemovableDrivesVariable, drive}, {kOnDriveVariable, "1"}};
  win::Process child =
      win::Process::Start({program, "--gtest_filter=LocalDeleteOnDriveChild.*"}, options);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  // The child gets 120 seconds; a zero exit code means every child expectation held.
  ASSERT_EQ(child.Wait(120'000), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitCode(), std::optional<int>(0)) << "the delete on the drive failed; see its output";
}

// ---- Recalling a published work at the service ----------------------------------

class RecallWorkTest : public userdata_test::SignedInWorkTest {
 protected:
  void SetUp() override {
    // As in LocalDeleteTest, a fatal brand load ends SetUp; the signed-in base is set up only
    // after the local work start.
    service_test::LoadLinkedBrand();
    if (HasFatalFailure()) return;
    userdata_test::StartWithoutLocalWork();
    SignedInWorkTest::SetUp();
    if (HasFatalFailure()) return;
    messages_ = std::make_unique<DeleteMessages>();
    // The newest of the demo teacher's works: on the first page of the list.
    auto rows = Standin(
        "SELECT w.work_id FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
        " WHERE b.publish_user_id = " +
        std::to_string(kTeacher) + " ORDER BY b.publish_date DESC, b.batch_id DESC, w.work_id LIMIT 1");
    // Exactly one work is picked: the newest by publish date, with batch id and then work id
    // breaking ties.
    ASSERT_EQ(rows.size(), 1u);
    work_ = Target{"recalled", rows[0][0]};
    std::vector<PublishedWorkRecord> page;
    std::int32_t pageCount = 0;
    // Reading the first page of the list caches the work locally; the check on LoadMyFixUpJob
    // depends on it.
    ASSERT_EQ(GetUserObj().GetPublishWorkRecords(page, 1, pageCount), 1);
    ASSERT_EQ(GetUserObj().GetPublishWorkRecord(work_.workId, record_), 1);
    ASSERT_FALSE(record_.workContents.empty());

    WriteFiles(work_.Folder(), {"a.json", "b/c.mp3"});
    sWorkSyncInfo task;
    task.strFolder = work_.Folder();
    task.strWorkId = work_.workId;
    task.nKind = ZWorkSynchronizMng::kKindPublished;
    // The copy manager is the process's: a task an earlier case left for the
    // same work would outlive this case's recall.
    GetWorkSynchronizMng().RemovePulledWork(work_.workId);
    GetWorkSynchronizMng().AddPulledWork(task, 100);
    std::vector<DoWorkRecord> details;
    // One detail per version of the published work, so AllKept can compare the detail count with
    // the record's contents.
    for (const WorkInfo4& content : record_.workContents)
      details.push_back(Detail(work_.workId, content.versionId, "d-" + content.versionId));
    GetUserObj().MergeWorkDetails(work_.workId, details);
    ZLockedDbObj& db = WorkRecordsDb();
    ASSERT_FALSE(LoadMyFixUpJob(work_.workId).json.empty()) << "the list cached the work";
    ASSERT_TRUE(SaveWorkMembers(db, work_.workId, R"([{"userId":1}])"));
    ASSERT_TRUE(SaveStudentSubmitWorks(db, work_.workId, R"([{"doWorkId":"d"}])"));
    // The job row comes from the list; only the members, submissions and correction result are
    // added here.
    ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "d-1", work_.workId, "v1", R"({"score":3})", 1));
  }
  void TearDown() override {
    messages_.reset();
    SignedInWorkTest::TearDown();
  }

  // True only while the file, the copy task, every detail, all four row groups, the published
  // record and the service's single row of the work are all present.
  bool AllKept() {
    PublishedWorkRecord record;
    return fs::exists(work_.Folder() + "/b/c.mp3") && HasCopyTask(work_) &&
           DetailCount(work_) == static_cast<int>(record_.workContents.size()) &&
           RowsOf(work_) == RowsLeft{true, true, true, true} &&
           GetUserObj().GetPublishWorkRecord(work_.workId, record) == 1 &&
           Standin("SELECT COUNT(*) FROM homework_works WHERE work_id = '" + work_.workId + "'")[0][0] == "1";
  }

  Target work_;
  PublishedWorkRecord record_;
  std::unique_ptr<DeleteMessages> messages_;
};

TEST_F(RecallWorkTest, ARefusedRecallChangesNothing) {
  for (const std::string& body :
       {std::string(R"({"ret":1,"errcode":0,"msg":"作业不存在","data":1})"), service_test::SuccessWithData("0"),
        std::string("not json")}) {
    SCOPED_TRACE(body);
    ASSERT_TRUE(service_.QueueCannedAnswer(kDelWorkPath, 200, body));
    EXPECT_EQ(GetUserObj().DeleteMyFixUpJob(work_.workId), 0);
    EXPECT_TRUE(AllKept());
  }
  // Drain lets any posted message arrive; none does, since nothing was deleted.
  messages_->Drain();
  EXPECT_TRUE(messages_->got().empty());
}

TEST_F(RecallWorkTest, AnAcceptedRecallRemovesTheWorkEverywhere) {
  // With no canned answer queued, the recall goes to the service, and everything local and remote
  // for the work is removed.
  EXPECT_EQ(GetUserObj().DeleteMyFixUpJob(work_.workId), 1);
  EXPECT_FALSE(fs::exists(work_.Folder()));
  EXPECT_FALSE(HasCopyTask(work_));
  EXPECT_EQ(DetailCount(work_), 0);
  EXPECT_EQ(RowsOf(work_), (RowsLeft{false, false, false, false}));
  PublishedWorkRecord left;
  EXPECT_EQ(GetUserObj().GetPublishWorkRecord(work_.workId, left), 0);
  EXPECT_EQ(Standin("SELECT COUNT(*) FROM homework_works WHERE work_id = '" + work_.workId + "'")[0][0], "0");
  // The folder's progress reaches the windows with the last delete task's
  // number (none ran: 0).
  messages_->Drain();
  // The two files give 50 and 100, reported under task number 0; no end message follows.
  EXPECT_EQ(messages_->got(), (std::vector<Received>{{kProgress, 0, 50}, {kProgress, 0, 100}}));
}

TEST_F(RecallWorkTest, AWorkIdThatLeavesItsFolderIsNotRecalled) {
  // Ids that leave the homework folder return 0 before any request is sent.
  for (const std::string& workId : std::vector<std::string>{"..", "../" + work_.workId, ""}) {
    SCOPED_TRACE(workId);
    EXPECT_EQ(GetUserObj().DeleteMyFixUpJob(workId), 0);
  }
  EXPECT_TRUE(service_.RequestsTo(kDelWorkPath).empty()) << "the service was not asked";
  EXPECT_TRUE(AllKept());
}

}  // namespace
