// The copy manager on a played USB drive (a folder named in
// BRELO_REMOVABLE_DRIVES): what lands where on the drive, which work-record
// rows go along, what a second copy moves, databases copied while they are
// written, no writes without a drive, and the queue's states and reports.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win/tests/mode_refusal.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "testing/test_env.h"
#include "store/answer_item_db.h"
#include "store/setting_db.h"
#include "store/sign_in_record.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using Mng = ZWorkSynchronizMng;
constexpr std::int32_t kTeacher = 321;

// Makes the parent folders before writing; a failed ASSERT here ends only this helper, not the
// calling test.
void Put(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(EnsureParentFolder(path));
  testenv::WriteFile(path, bytes);
}

// Waits for a condition with a generous bound, so a fault fails the test
// instead of hanging it.
bool WaitFor(const std::function<bool()>& done) {
  // Polls every 2 ms for up to 60 seconds; returns false on timeout so callers can ASSERT on it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

using WorkState = std::tuple<std::string, std::int32_t, std::int32_t>;

// Records what the manager tells; can hold the worker inside the final
// report of one folder until released.
class Recorder : public WorkSynchronizNotify {
 public:
  // Collects the program copy's percentages, which the manager reports separately from each
  // folder's reports.
  void OnSyncProgress(std::int32_t percent) override {
    std::lock_guard lock(mutex_);
    progress.push_back(percent);
  }
  // Runs on the manager's worker. The report is stored and waiters are woken before any hold. When
  // the report is the final one (percent 0) for holdFolder, the worker blocks here until Release,
  // so nothing behind that copy in the queue can start meanwhile.
  void OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) override {
    std::unique_lock lock(mutex_);
    states.emplace_back(folder, state, percent);
    changed_.notify_all();
    if (percent == 0 && folder == holdFolder) changed_.wait(lock, [this] { return released_; });
  }
  // Returns a copy, so callers can filter it without holding the lock while the worker keeps
  // reporting.
  std::vector<WorkState> States() {
    std::lock_guard lock(mutex_);
    return states;
  }
  std::vector<std::int32_t> Progress() {
    std::lock_guard lock(mutex_);
    return progress;
  }
  // The final reports (percent 0), in order.
  std::vector<WorkState> Finals() {
    std::vector<WorkState> finals;
    for (const WorkState& s : States())
      if (std::get<1>(s) != Mng::kTaskCopying) finals.push_back(s);
    return finals;
  }
  // Only the in-progress reports of one folder, in arrival order; seven doodles give 14, 28, 42,
  // 57, 71, 85, 100.
  std::vector<std::int32_t> PercentsOf(const std::string& folder) {
    std::vector<std::int32_t> percents;
    for (const auto& [f, state, percent] : States())
      if (f == folder && state == Mng::kTaskCopying) percents.push_back(percent);
    return percents;
  }
  // Once set, released_ stays true, so later final reports of the held folder pass straight
  // through. TearDown calls this so that a held worker cannot block StopWorkThread.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  // Set before StartCopy of the folder to hold; it is read under the mutex when the report
  // arrives.
  std::string holdFolder;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<WorkState> states;
  std::vector<std::int32_t> progress;
};

// Failures are EXPECTs, so a bad database yields an empty or partial result and the test goes on.
// The values are sorted, so comparisons do not depend on row order.
std::vector<std::string> Column(const std::string& dbPath, const std::string& statement) {
  ZDbObj db;
  EXPECT_EQ(db.Open(dbPath), 0) << dbPath;
  ZSqlite3_StmtObj stmt;
  EXPECT_TRUE(ZDbObj::IsOk(db.Select(statement, stmt))) << statement << ": " << db.LastError();
  std::vector<std::string> values;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) values.push_back(stmt.Column_Text(0));
  std::sort(values.begin(), values.end());
  return values;
}

// A sound SQLite database answers integrity_check with the single row "ok"; more rows list
// problems, and those are folded into one string that never equals "ok".
std::string IntegrityOf(const std::string& dbPath) {
  const std::vector<std::string> answer = Column(dbPath, "PRAGMA integrity_check");
  return answer.size() == 1 ? answer[0] : "no single answer";
}

// Every file name below a folder that a copy left half-done.
std::vector<std::string> LeftoverTemporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : testenv::FolderEntries(folder)) {
    const std::string path = folder + "/" + name;
    if (name.find(".part-") != std::string::npos) found.push_back(path);
    if (IsDirectoryExist(path)) {
      const auto below = LeftoverTemporaries(path);
      found.insert(found.end(), below.begin(), below.end());
    }
  }
  return found;
}

class DriveCopy : public ::testing::Test {
 protected:
  // The drive is a fresh temporary folder named in the removable-drives variable, so the drive
  // lookup finds it. The program-copied flag is reset through a static call because it persists
  // across manager objects; otherwise only the first test would copy the program.
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    project = CProjectModuleController::GetInstance()->projectname;
    ASSERT_FALSE(project.empty());
    drive = testenv::MakeTempDir("usb");
    ASSERT_EQ(setenv(kRemovableDrivesVariable, drive.c_str(), 1), 0);
    Mng::ResetProgramCopiedForTest();

    // Makes kTeacher the signed-in user, whose data lives under GetDataPath()/321.
    sUserInfo teacher;
    teacher.userId = kTeacher;
    GetUserObj().SetUserInfo(teacher);
    userFolder = CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(kTeacher);

    // The program folder holds three files that should go to the drive, plus a dot-folder and a
    // link to the folder itself; following that link would loop. The first test expects only
    // brelo, lib and skin on the drive, and three program files give progress 33, 66, 100.
    program = testenv::MakeTempDir("program");
    Put(program + "/brelo", "#!/bin/sh\necho brelo\n");
    ASSERT_EQ(::chmod((program + "/brelo").c_str(), 0755), 0);
    Put(program + "/lib/libx.so", std::string(3000, 'x'));
    Put(program + "/skin/Images1/a.png", "png");
    Put(program + "/.cache/junk", "not for the drive");
    ASSERT_EQ(::symlink(program.c_str(), (program + "/self").c_str()), 0);

    MakeDatabases();
    workFolder = userFolder + "/MyJob/w1";
    // Seven files give seven progress steps. The .svn folder below must not reach the drive, which
    // should hold only Doodle.
    for (int i = 1; i <= 7; ++i) Put(workFolder + "/Doodle/" + std::to_string(i) + ".png", "doodle " + std::to_string(i));
    Put(workFolder + "/.svn/entries", "skipped");
    unitFolder = userFolder + "/UnitTest/7/12";
    Put(unitFolder + "/card.jpg", "card");

    // The notifier is registered before the tasks are added, and both tasks are added so that
    // StateOf finds them. The unit test folder stays waiting unless a test copies it.
    mng.SetProgramFolder(program);
    mng.SetUserId(kTeacher);
    mng.RegisterNotify(&recorder);
    mng.AddPulledWork(Published());
    mng.AddPulledWork(Unit());
  }

  // Release comes first so that a worker held inside a final report can return before
  // StopWorkThread waits for it.
  void TearDown() override {
    recorder.Release();
    mng.StopWorkThread();
    mng.UnRegisterNotify(&recorder);
    GetUserObj().StopWorkThread();
    CloseWorkRecordsDb();
  }

  // Fills each local database the copy must carry. The work records hold two published works, w1
  // and w2, plus one unit test for class 7 and code 12, so that later checks can tell that only
  // the copied homework's rows reach the drive.
  void MakeDatabases() {
    GetUserObj().OpenAnswerItemDb();
    ASSERT_TRUE(GetUserObj().GetAnswerItemDb().db.IsOpen());
    ASSERT_TRUE(ZDbObj::IsOk(CreateExaminationTable(GetUserObj().GetAnswerItemDb(), 7, 12, "第一单元")));
    ASSERT_TRUE(OpenUserRelationDb(kTeacher));
    ASSERT_TRUE(SaveSchoolListJson(kTeacher, R"({"schools":[1]})"));
    ZDbObj upload;
    ASSERT_EQ(OpenUploadDb(upload, GetUploadDbPath(kTeacher)), 0);
    ASSERT_TRUE(SaveUploadRecord(upload, "dw1", "B卡", "http://img.example/1.jpg"));
    ASSERT_TRUE(signin_record::Remember(CProjectModuleController::GetInstance()->GetDataPath(), kTeacher, "teacher",
                                        "secret", 1000));

    ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
    ZLockedDbObj& local = WorkRecordsDb();
    for (const char* workId : {"w1", "w2"}) {
      JobCacheRecord work;
      work.json = std::string(R"({"batch":")") + workId + "\"}";
      work.workInfo = std::string(R"({"workId":")") + workId + "\"}";
      // w1 gets batch 41 and w2 gets batch 42; after copying w1, the drive must hold only 41.
      work.batchId = workId[1] == '1' ? 41 : 42;
      work.createTime = 1000;
      ASSERT_TRUE(SaveMyFixUpJob(local, {{workId, work}}));
      ASSERT_TRUE(SaveWorkMembers(local, workId, R"({"members":[]})"));
      ASSERT_TRUE(SaveStudentSubmitWorks(local, workId, R"({"list":[]})"));
      ASSERT_TRUE(SaveMyFixUpJobCorrectResult(local, std::string("dw-") + workId, workId, "v1", "{}", 1));
    }
    JobCacheRecord test;
    test.json = R"({"codeId":12})";
    // The key for code 12 and class 7; the drive later shows it as "12_7".
    ASSERT_TRUE(SaveUnitTestJob(local, {{MakeCodeClassKey(12, 7), test}}));
    ASSERT_TRUE(SaveUnitTestSubmitWorks(local, 7, 12, R"({"list":[1]})"));
    ASSERT_TRUE(SaveUnitTestReferAnswers(local, 12, R"({"answers":[]})"));
    ASSERT_TRUE(SaveUnitTestCorrectResult(local, "dw-unit", 12, 7, "{}", 1));
  }

  // Its work id w1 ties the task to the w1 rows in the work records, which are the rows that must
  // go along with it.
  sWorkSyncInfo Published() const {
    sWorkSyncInfo task;
    task.strTitle = "第一次作业";
    task.strFolder = workFolder;
    task.strWorkId = "w1";
    task.nKind = Mng::kKindPublished;
    return task;
  }
  // Class 7 and code 12 match both unitFolder's path and the unit test rows in the work records.
  sWorkSyncInfo Unit() const {
    sWorkSyncInfo task;
    task.strTitle = "单元测试";
    task.strFolder = unitFolder;
    task.nClassID = 7;
    task.nCodeID = 12;
    task.nKind = Mng::kKindUnitTest;
    return task;
  }

  // -1 means the manager knows no task for this folder.
  std::int32_t StateOf(const std::string& folder) {
    sWorkSyncInfo task;
    return mng.FindCopyTask(folder, task) ? task.nState : -1;
  }
  // Copies one folder and waits until the manager is idle again and has
  // told the copy's end, which comes after it stops waiting.
  void CopyAndWait(const std::string& folder) {
    // Counts the final reports already seen, so a second copy of the same folder waits for its own
    // report. An idle queue alone can show before the report arrives.
    const std::size_t told = recorder.Finals().size();
    // 1 means the request was accepted; a folder with no task gives 0.
    ASSERT_EQ(mng.StartCopy(folder), 1);
    ASSERT_TRUE(WaitFor([&] { return !mng.HasWaitingRequests() && recorder.Finals().size() > told; }));
  }
  std::string OnDrive(const std::string& relative) const { return drive + "/" + project + relative; }
  std::string DriveData(const std::string& relative) const {
    return OnDrive("/Data/" + std::to_string(kTeacher) + relative);
  }

  std::string project;
  std::string drive;
  std::string program;
  std::string userFolder;
  std::string workFolder;
  std::string unitFolder;
  Recorder recorder;
  Mng mng;
};

TEST_F(DriveCopy, TheDriveIsFoundAndHoldsTheProgramTheDatabasesAndTheHomework) {
  std::string found;
  // With the variable set, the lookup returns 1 and the drive's path.
  ASSERT_EQ(GetUserObj().OnUDiskArrived(found), 1);
  EXPECT_EQ(found, drive);
  mng.SetTargetDrive(found);
  CopyAndWait(workFolder);

  EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone);
  EXPECT_EQ(StateOf(unitFolder), Mng::kTaskWaiting);
  // Only the work folder was started; the unit test task was never requested.
  EXPECT_EQ(mng.GetCopyStarted(), 1);
  // The program, its executable bit and no dot-folder or folder link.
  EXPECT_EQ(testenv::FolderEntries(OnDrive("/App")), (std::vector<std::string>{"brelo", "lib", "skin"}));
  EXPECT_EQ(testenv::ReadFile(OnDrive("/App/brelo")), "#!/bin/sh\necho brelo\n");
  struct stat info {};
  ASSERT_EQ(::stat(OnDrive("/App/brelo").c_str(), &info), 0);
  // All three execute bits of the 0755 source survive the copy.
  EXPECT_EQ(info.st_mode & 0111, 0111u);
  EXPECT_EQ(testenv::ReadFile(OnDrive("/App/skin/Images1/a.png")), "png");
  EXPECT_EQ(Mng::GetProgramCopied(), 1);
  // Three program files: 1*100/3 = 33, then 66, then 100.
  EXPECT_EQ(recorder.Progress(), (std::vector<std::int32_t>{33, 66, 100}));

  // The homework below the same path as below the local work root.
  EXPECT_EQ(OnDrive("/Data/321/MyJob/w1"), drive + StripWorkRoot(workFolder));
  EXPECT_EQ(testenv::FolderEntries(DriveData("/MyJob/w1")), std::vector<std::string>{"Doodle"});
  EXPECT_EQ(testenv::ReadFile(DriveData("/MyJob/w1/Doodle/3.png")), "doodle 3");
  EXPECT_EQ(recorder.PercentsOf(workFolder), (std::vector<std::int32_t>{14, 28, 42, 57, 71, 85, 100}));
  // A single final report: the unit test task sent none.
  EXPECT_EQ(recorder.Finals(), (std::vector<WorkState>{{workFolder, Mng::kTaskDone, 0}}));

  // The databases, whole and sound.
  EXPECT_EQ(Column(DriveData("/AnswerItemV3.db"), "SELECT Name FROM ExaminationTable"),
            std::vector<std::string>{"第一单元"});
  EXPECT_EQ(Column(DriveData("/Upload.db"), "SELECT Url FROM UploadRecord"),
            std::vector<std::string>{"http://img.example/1.jpg"});
  // All four databases must pass integrity_check on the drive.
  for (const char* name : {"/AnswerItemV3.db", "/userrelation.db", "/Upload.db", "/workrecords.db"})
    EXPECT_EQ(IntegrityOf(DriveData(name)), "ok") << name;
  // The drive's sign-ins check the password against the same record.
  EXPECT_EQ(testenv::ReadFile(DriveData("/signin.json")), testenv::ReadFile(userFolder + "/signin.json"));
  EXPECT_EQ(LeftoverTemporaries(drive), std::vector<std::string>{});
}

TEST_F(DriveCopy, AProgramCopyCutShortStillEndsItsProgressAt100) {
  // A file where the program's folder goes: the copy fails at once.
  Put(OnDrive("/App"), "not a folder");
  mng.SetTargetDrive(drive);
  CopyAndWait(workFolder);
  // The only progress report is the closing 100, so the progress shown for the program copy still
  // ends.
  EXPECT_EQ(recorder.Progress(), std::vector<std::int32_t>{100}) << "the pages' progress must close";
  EXPECT_EQ(testenv::ReadFile(OnDrive("/App")), "not a folder");
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone) << "the homework is copied all the same";
}

// After copying w1, the drive's work records hold only w1's rows and none of w2's or the unit
// test's. A later unit copy adds the unit rows and keeps w1's.
TEST_F(DriveCopy, TheDrivesWorkRecordsHoldOnlyTheCopiedHomework) {
  mng.SetTargetDrive(drive);
  CopyAndWait(workFolder);
  const std::string records = DriveData("/workrecords.db");
  struct Expected {
    const char* statement;
    std::vector<std::string> values;
  };
  const Expected afterWork[] = {
      {"SELECT WorkID FROM MyFixUpJob", {"w1"}},
      {"SELECT BatchID FROM MyFixUpJob_Batch", {"41"}},
      {"SELECT WorkID FROM WorkMembers", {"w1"}},
      {"SELECT WorkID FROM StudentSubmitWorks", {"w1"}},
      {"SELECT DoWorkID FROM CorrectResultJson_FixMyJob", {"dw-w1"}},
      {"SELECT CodeClassKey FROM UnitTestJob", {}},
      {"SELECT DoWorkID FROM CorrectResultJson_UnitTest", {}},
  };
  for (const Expected& e : afterWork) EXPECT_EQ(Column(records, e.statement), e.values) << e.statement;
  const std::vector<std::string> firstCopyTime = Column(records, "SELECT CreateTime FROM MyFixUpJob");
  // The local CreateTime is 1000; the drive's row must carry a different value written by the
  // copy.
  EXPECT_NE(firstCopyTime, std::vector<std::string>{"1000"}) << "the copy stamps its own time";

  CopyAndWait(unitFolder);
  EXPECT_EQ(StateOf(unitFolder), Mng::kTaskDone);
  const Expected afterUnit[] = {
      {"SELECT WorkID FROM MyFixUpJob", {"w1"}},
      {"SELECT CodeClassKey FROM UnitTestJob", {"12_7"}},
      {"SELECT ClassID || '/' || CodeID FROM StudentSubmitWorks_UnitTest", {"7/12"}},
      {"SELECT CodeID FROM ReferAnswers_DanYuanCeShi", {"12"}},
      {"SELECT DoWorkID FROM CorrectResultJson_UnitTest", {"dw-unit"}},
  };
  for (const Expected& e : afterUnit) EXPECT_EQ(Column(records, e.statement), e.values) << e.statement;
  EXPECT_EQ(testenv::ReadFile(DriveData("/UnitTest/7/12/card.jpg")), "card");
  EXPECT_EQ(LeftoverTemporaries(drive), std::vector<std::string>{});
}

TEST_F(DriveCopy, ASecondCopyMovesOnlyChangedFilesAndNotTheProgramAgain) {
  mng.SetTargetDrive(drive);
  CopyAndWait(workFolder);
  struct stat before {};
  ASSERT_EQ(::stat(DriveData("/MyJob/w1/Doodle/1.png").c_str(), &before), 0);
  Put(workFolder + "/Doodle/2.png", "changed");
  Put(workFolder + "/Doodle/8.png", "new");
  // A file that exists only on the drive; the second copy must leave it alone.
  Put(DriveData("/MyJob/w1/only-on-drive.txt"), "stays");
  Put(program + "/brelo", "a newer program");

  CopyAndWait(workFolder);
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone);
  const std::vector<std::int32_t> percents = recorder.PercentsOf(workFolder);
  // Seven percents from the first copy, then two from the second: only 2.png and 8.png changed,
  // giving 1*100/2 = 50 and 100.
  ASSERT_EQ(percents.size(), 9u);
  EXPECT_EQ(std::vector<std::int32_t>(percents.begin() + 7, percents.end()), (std::vector<std::int32_t>{50, 100}));
  struct stat after {};
  ASSERT_EQ(::stat(DriveData("/MyJob/w1/Doodle/1.png").c_str(), &after), 0);
  // The same inode shows the file was not replaced; a rewrite through a temporary name would leave
  // a new inode.
  EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged file stays as it was";
  EXPECT_EQ(testenv::ReadFile(DriveData("/MyJob/w1/Doodle/2.png")), "changed");
  EXPECT_EQ(testenv::ReadFile(DriveData("/MyJob/w1/Doodle/8.png")), "new");
  EXPECT_EQ(testenv::ReadFile(DriveData("/MyJob/w1/only-on-drive.txt")), "stays");
  // The program folder changed, but the program-copied flag is still set, so the drive keeps the
  // first version.
  EXPECT_EQ(testenv::ReadFile(OnDrive("/App/brelo")), "#!/bin/sh\necho brelo\n") << "the program goes once a run";
  // Still three program reports, all from the first copy.
  EXPECT_EQ(recorder.Progress().size(), 3u);
}

// The record goes to the drive as a sign-in would read it: never through a
// link, never a file too large to be a record, never a damaged one; the
// drive then keeps the record of its last copy.
TEST_F(DriveCopy, TheSignInRecordIsCarriedOnlyWhenUsableAndNeverThroughALink) {
  mng.SetTargetDrive(drive);
  CopyAndWait(workFolder);
  const std::string record = userFolder + "/signin.json";
  const std::string carried = testenv::ReadFile(DriveData("/signin.json"));
  ASSERT_EQ(carried, testenv::ReadFile(record));
  // The local record is confirmed readable and sound before the bad replacements are tried.
  ASSERT_EQ(signin_record::ReadRecord(CProjectModuleController::GetInstance()->GetDataPath(), kTeacher).fault,
            signin_record::Fault::kNone);

  const std::string elsewhere = testenv::MakeTempDir("elsewhere");
  Put(elsewhere + "/private.txt", "another user's file");
  // A sound record of this teacher with another password, planted elsewhere.
  ASSERT_TRUE(signin_record::Remember(elsewhere, kTeacher, "teacher", "planted", 1500));
  // The sound record's bytes are kept to build the "cut in half" case.
  const std::string sound = testenv::ReadFile(record);
  const std::pair<const char*, std::function<void()>> replacements[] = {
      {"a link to another user's file",
       [&] { ASSERT_EQ(::symlink((elsewhere + "/private.txt").c_str(), record.c_str()), 0); }},
      {"a link to a planted record",
       [&] { ASSERT_EQ(::symlink(signin_record::RecordPath(elsewhere, kTeacher).c_str(), record.c_str()), 0); }},
      {"a 3 GB sparse file",
       [&] {
         testenv::WriteFile(record, "");
         // Truncating to 3 << 30 bytes makes a 3 GiB sparse file without using disk space.
         ASSERT_EQ(::truncate(record.c_str(), off_t{3} << 30), 0);
       }},
      {"cut in half", [&] { testenv::WriteFile(record, sound.substr(0, sound.size() / 2)); }},
      {"a folder", [&] { ASSERT_EQ(::mkdir(record.c_str(), 0700), 0); }},
  };
  for (const auto& [what, make] : replacements) {
    SCOPED_TRACE(what);
    // remove_all removes a link itself, not its target, so each case starts from an empty path and
    // the planted files survive.
    std::filesystem::remove_all(record);
    make();
    CopyAndWait(workFolder);
    EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone);
    struct stat info {};
    // lstat does not follow links, so the test sees whether the drive's record is itself a link.
    ASSERT_EQ(::lstat(DriveData("/signin.json").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(testenv::ReadFile(DriveData("/signin.json")), carried) << "the drive keeps its last record";
  }
  std::filesystem::remove_all(record);
  // No case wrote through the link to the other file.
  EXPECT_EQ(testenv::ReadFile(elsewhere + "/private.txt"), "another user's file");

  // A new password's record goes along with the next copy.
  ASSERT_TRUE(signin_record::Remember(CProjectModuleController::GetInstance()->GetDataPath(), kTeacher, "teacher",
                                      "changed", 2000));
  // A new record with another password, time 2000, replaces the drive's copy on the next copy.
  CopyAndWait(workFolder);
  EXPECT_EQ(testenv::ReadFile(DriveData("/signin.json")), testenv::ReadFile(record));
  EXPECT_NE(testenv::ReadFile(DriveData("/signin.json")), carried);
  EXPECT_EQ(LeftoverTemporaries(drive), std::vector<std::string>{});
}

// A FAT drive mounted for another owner refuses the record's owner-only
// mode; the record goes along all the same, as every sign-in from the drive
// checks against it. A file system with modes that refuses it gets none.
TEST_F(DriveCopy, TheSignInRecordIsCarriedWhereOnlyADriveWithoutModesRefusesItsMode) {
  mng.SetTargetDrive(drive);
  {
    // The guard's mode refusal applies only within this scope; the kind chosen here is a file
    // system that has modes, so the record must not be written there.
    testmodes::RefusedModes refused(win::ModeRefusal::kOnThisFileSystem);
    CopyAndWait(workFolder);
  }
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone) << "the homework goes all the same";
  // The homework went to the drive, but no record did.
  EXPECT_FALSE(PathFileExist(DriveData("/signin.json")));

  {
    // This kind is a drive without modes, where the refusal is expected and the record is still
    // carried.
    testmodes::RefusedModes refused(win::ModeRefusal::kOnModelessDrive);
    CopyAndWait(workFolder);
  }
  EXPECT_EQ(testenv::ReadFile(DriveData("/signin.json")), testenv::ReadFile(userFolder + "/signin.json"));
  for (const std::string& name : testenv::FolderEntries(DriveData("")))
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary left: " << name;
}

// A writer thread keeps adding 40 result rows and a new examination table (code 100 + round) per
// round. The first copy waits until one round is written, so the five copies overlap live writes,
// and each copy must be sound and non-empty.
TEST_F(DriveCopy, DatabasesCopiedWhileAnotherThreadWritesThemAreSound) {
  mng.SetTargetDrive(drive);
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    for (int round = 0; !stop.load(); ++round) {
      std::vector<ExamResultRow> rows;
      for (int student = 0; student < 40; ++student)
        rows.push_back({"v" + std::to_string(round), "第" + std::to_string(student) + "题", "1", student, 5, 1, student});
      SaveExamResults(GetUserObj().GetAnswerItemDb(), 7, 100 + round, rows);
      CreateExaminationTable(GetUserObj().GetAnswerItemDb(), 7, 100 + round, "测验 " + std::to_string(round));
      ++written;
    }
  });
  ASSERT_TRUE(WaitFor([&] { return written.load() > 0; }));
  for (int copy = 0; copy < 5; ++copy) {
    CopyAndWait(workFolder);
    EXPECT_EQ(IntegrityOf(DriveData("/AnswerItemV3.db")), "ok") << copy;
    EXPECT_FALSE(Column(DriveData("/AnswerItemV3.db"), "SELECT Name FROM ExaminationTable").empty()) << copy;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(LeftoverTemporaries(drive), std::vector<std::string>{});
}

TEST_F(DriveCopy, WithoutAKnownDriveNothingIsWrittenAnywhere) {
  // Without the variable, the lookup either finds nothing and leaves found untouched, or finds a
  // real drive on this machine, which must not be the test's folder.
  ASSERT_EQ(unsetenv(kRemovableDrivesVariable), 0);
  std::string found = "unchanged";
  if (GetUserObj().OnUDiskArrived(found) == 0) {
    EXPECT_EQ(found, "unchanged");
  } else {
    EXPECT_NE(found, drive) << "a real USB disk on this machine";
  }
  // Snapshots of the user folder and the working directory, so the test can show that no copy went
  // to either.
  const std::vector<std::string> userFolderBefore = testenv::FolderEntries(userFolder);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::vector<std::string> cwdBefore = testenv::FolderEntries(cwd);

  // No target drive was set. The copy still reports a final kTaskWaiting, which ends CopyAndWait.
  CopyAndWait(workFolder);
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskWaiting);
  EXPECT_EQ(recorder.Finals(), (std::vector<WorkState>{{workFolder, Mng::kTaskWaiting, 0}}));

  // A drive pulled out: its folder is gone and must not come back.
  const std::string pulled = testenv::MakeTempDir("pulled");
  // The folder is removed right away, standing for a drive that was taken out.
  ASSERT_EQ(::rmdir(pulled.c_str()), 0);
  mng.SetTargetDrive(pulled);
  CopyAndWait(workFolder);
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskWaiting);
  EXPECT_FALSE(PathFileExist(pulled));

  EXPECT_TRUE(testenv::FolderEntries(drive).empty());
  EXPECT_EQ(testenv::FolderEntries(userFolder), userFolderBefore);
  EXPECT_EQ(testenv::FolderEntries(cwd), cwdBefore);
  EXPECT_EQ(Mng::GetProgramCopied(), 0);
}

// The work folder's copy is held in its final report while the test queues, re-queues and cancels
// the unit test copy. Cancelling a finished task keeps it done. An unknown folder is refused
// everywhere with 0.
TEST_F(DriveCopy, QueuedCopiesAreQueuedOnceCancelsReportNotCopiedAndCopiedTasksStayCopied) {
  mng.SetTargetDrive(drive);
  EXPECT_EQ(mng.StartCopy(userFolder + "/MyJob/unknown"), 0);
  EXPECT_FALSE(mng.HasWaitingRequests());

  recorder.holdFolder = workFolder;
  ASSERT_EQ(mng.StartCopy(workFolder), 1);
  // Waits until the worker is blocked in workFolder's final report.
  ASSERT_TRUE(WaitFor([this] { return !recorder.Finals().empty(); }));  // held in its report
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone);
  // Told done, the copy waits no more: a page acting on the notice must not
  // find it still pending.
  EXPECT_FALSE(mng.HasWaitingRequests());

  EXPECT_EQ(mng.StartCopy(unitFolder), 1);
  // The worker is still held, so the unit test copy can only wait in the queue.
  EXPECT_TRUE(mng.HasWaitingRequests());
  EXPECT_EQ(StateOf(unitFolder), Mng::kTaskQueued);
  EXPECT_EQ(mng.StartCopy(unitFolder), 1);  // waiting already: not queued again
  // Cancelling a queued copy returns its state to waiting; its final report after release says
  // kTaskWaiting.
  EXPECT_EQ(mng.CancelCopy(unitFolder), 1);
  EXPECT_EQ(StateOf(unitFolder), Mng::kTaskWaiting);
  EXPECT_EQ(mng.CancelCopy(workFolder), 1);
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone);
  EXPECT_EQ(mng.CancelCopy(userFolder + "/MyJob/unknown"), 0);

  recorder.Release();
  // Two final reports in total: the held work folder's, then the cancelled unit test's.
  ASSERT_TRUE(WaitFor([this] { return !mng.HasWaitingRequests() && recorder.Finals().size() == 2; }));
  EXPECT_EQ(recorder.Finals(),
            (std::vector<WorkState>{{workFolder, Mng::kTaskDone, 0}, {unitFolder, Mng::kTaskWaiting, 0}}));
  EXPECT_EQ(StateOf(unitFolder), Mng::kTaskWaiting);
  EXPECT_FALSE(PathFileExist(DriveData("/UnitTest"))) << "a cancelled copy copies no homework";
  EXPECT_EQ(StateOf(workFolder), Mng::kTaskDone);
}

TEST(CopyProgress, PercentIsTheWholePartOfDoneOverTotal) {
  const std::tuple<std::int32_t, std::int32_t, std::int32_t> cases[] = {
      {3, 7, 42}, {0, 0, 100}, {7, 7, 100}, {0, 5, 0}, {1, 3, 33}, {2'000'000'000, 2'000'000'000, 100}};
  for (const auto& [done, total, percent] : cases)
    EXPECT_EQ(Mng::ProgressPercent(done, total), percent) << done << "/" << total;
}

TEST(CopyListeners, AreCalledOnceEachUntilUnregistered) {
  Mng mng;
  Recorder first;
  Recorder second;
  mng.RegisterNotify(&first);
  // A duplicate registration must still give one call per notice, and registering nullptr must be
  // ignored.
  mng.RegisterNotify(&first);
  mng.RegisterNotify(&second);
  mng.RegisterNotify(nullptr);
  mng.NotifyWorkState("/f", 2, 42);
  mng.NotifyProgress(10);
  mng.UnRegisterNotify(&second);
  // Unregistering nullptr changes nothing, so first still gets the next report.
  mng.UnRegisterNotify(nullptr);
  mng.NotifyWorkState("/f", 3, 0);
  EXPECT_EQ(first.States(), (std::vector<WorkState>{{"/f", 2, 42}, {"/f", 3, 0}}));
  EXPECT_EQ(second.States(), (std::vector<WorkState>{{"/f", 2, 42}}));
  EXPECT_EQ(first.Progress(), std::vector<std::int32_t>{10});
}

}  // namespace
