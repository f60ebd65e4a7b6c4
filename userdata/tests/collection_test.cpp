// Collection without the service: the teacher is offline and the submission
// lists come from the work-records cache, the correction of each record is
// the test's own (so it can be held and counted), and everything else is
// the program's: the job queue, the correction manager, the receive map,
// the collected-work details and a real "workrecords.db".
//
// Sections: a correction the tests hold; the state table of a collection;
// the correction drive; re-correction from the stored results; pages and
// the worker at once (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/helpers_data_paths.h"
#include "userdata/tests/collection_test_support.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using collection_test::CacheSubmissions;
using collection_test::kTeacher;
using collection_test::PlacePackage;
using collection_test::Submission;
using collection_test::SubmissionRecord;

// ---- A correction the tests hold ------------------------------------------------

// Marks every record it corrects with a score no service answer holds and
// counts it; while held, each correction waits until it is let go.
constexpr float kCorrectedScore = 87.25f;

// Test double for the per-record correction: one mutex guards the hold flag, the entry count and
// the list of corrected ids, and one condition variable signals both a new entry and a release.
// The entry count rises before the wait, so a test can learn that a correction is in progress
// while it is still blocked.
class HeldCorrection {
 public:
  // Not held by default, so a plain HeldCorrection corrects at once; CollectionTest builds its own
  // held one.
  explicit HeldCorrection(bool held = false) : held_(held) {}

  // The lambda captures this, so this object must outlive every correction run through it.
  ZUserObj::Correction Make() {
    return [this](DoWorkRecord* record) {
      std::unique_lock lock(mutex_);
      ++entered_;
      // Wakes WaitEntered, which may be waiting for this entry.
      changed_.notify_all();
      // Bounded at 60 seconds and the predicate's result is ignored, so a test that never releases
      // still sees the record corrected rather than hanging forever.
      changed_.wait_for(lock, std::chrono::seconds(60), [this] { return !held_; });
      corrected_.push_back(record->strDoWorkId);
      record->fActualScore = kCorrectedScore;
      record->nCorrectCode = 0;
      return 0;
    };
  }

  // Counts entries, not completions, and the count is never reset. For example, WaitEntered(3) is
  // true once three corrections are inside at once. Returns false if that count is not reached
  // within 30 seconds.
  bool WaitEntered(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return entered_ >= count; });
  }

  // Release is permanent: nothing sets held_ again. Every waiting correction wakes at once.
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }

  // Returns a copy made under the lock, so it can be read while the worker runs. The order is the
  // order in which corrections got past the wait, which is why tests sort it.
  std::vector<std::string> Corrected() const {
    std::lock_guard lock(mutex_);
    return corrected_;
  }

 private:
  // Mutable, so that the const Corrected can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_;
  int entered_ = 0;
  std::vector<std::string> corrected_;
};

// Ids are prefix-0 … prefix-(count-1), and user ids run on from firstUser. For example,
// Submissions("b", 2, 4001) gives b-0/4001 and b-1/4002.
std::vector<Submission> Submissions(const std::string& prefix, int count, int firstUser = 3001) {
  std::vector<Submission> list;
  for (int i = 0; i < count; ++i) list.push_back({prefix + "-" + std::to_string(i), firstUser + i});
  return list;
}

// Installs a held correction, so any collection blocks at its first record until the test calls
// Release.
class CollectionTest : public collection_test::OfflineCollectionTest {
 protected:
  void SetUp() override {
    OfflineCollectionTest::SetUp();
    // If the base set-up failed (for example, the records database did not open), no correction is
    // installed.
    if (HasFatalFailure()) return;
    GetUserObj().SetCorrectionForTesting(correction_.Make());
  }

  void TearDown() override {
    // Released first, so a correction still waiting lets the worker finish before the base
    // tear-down stops the work thread.
    correction_.Release();
    OfflineCollectionTest::TearDown();
  }

  // A work id with no record fails the expectation and yields a default detail.
  RecvDetail State(const std::string& workId) {
    RecvDetail detail;
    EXPECT_EQ(GetUserObj().GetRecvState(workId, detail), 1) << workId;
    return detail;
  }

  HeldCorrection correction_{true};
};

// ---- The state table of a collection ------------------------------------------------

TEST_F(CollectionTest, AHomeworkIsCollectedCorrectedStoredAndAnnounced) {
  // Released before starting, so the worker corrects without waiting.
  correction_.Release();
  CacheSubmissions("w-a", Submissions("a", 3));
  GetUserObj().StartRecvMyFixUpJob("w-a", 7);
  const RecvDetail started = State("w-a");
  EXPECT_EQ(started.nKind, RecvDetail::kKindMyFixUpJob);
  EXPECT_EQ(started.nTag, 7);
  // WaitForEnd pumps the test thread's window until the end message with this task id arrives.
  ASSERT_TRUE(WaitForEnd(started.nTaskId));

  // The percent is done × 100 / 3, truncated: 33, 66, 100.
  EXPECT_EQ(Progress(started.nTaskId), (std::vector<LPARAM>{33, 66, 100}));
  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails("w-a", details);
  ASSERT_EQ(details.size(), 3u);
  // The score shows that each record went through the test's correction.
  for (const DoWorkRecord& d : details) EXPECT_EQ(d.fActualScore, kCorrectedScore) << d.strDoWorkId;
  // Every package was on disk: none counts as not received.
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, started.nTaskId).front().lParam, 3 << 16);
  // kMsgRecvStopped carries 3 in the high 16 bits and 0 in the low 16 bits.
  const RecvDetail ended = State("w-a");
  EXPECT_EQ(ended.nState, RecvDetail::kStateEnded);
  EXPECT_EQ(ended.nProgress, 100);
  EXPECT_EQ(ended.nTaskId, started.nTaskId);

  // The stored rows, keyed by submission id, must equal each detail's ToJson, with no extra or
  // missing row.
  std::map<std::string, std::string> stored;
  for (const CorrectResultRow& row : LoadMyFixUpJobCorrectResults("w-a")) stored[row.doWorkId] = row.json;
  std::map<std::string, std::string> expected;
  for (const DoWorkRecord& d : details) expected[d.strDoWorkId] = d.ToJson();
  EXPECT_EQ(stored, expected);
  // Offline: no receive date is kept.
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("w-a"), kNoRecvDate);
  // LogGets pumps, because the job writes its last log line after its last message.
  EXPECT_TRUE(LogGets("-----------------开始收取作业:WorkID=w-a"));
  EXPECT_TRUE(LogGets("-----------------收取作业完成:WorkID=w-a"));
}

TEST_F(CollectionTest, AHomeworkWithoutSubmissionsEndsWithNothingAndRegistersNoFolder) {
  correction_.Release();
  // No submissions were cached for w-none, so the offline list is empty.
  GetUserObj().StartRecvMyFixUpJob("w-none", 1);
  const RecvDetail started = State("w-none");
  ASSERT_TRUE(WaitForEnd(started.nTaskId));
  EXPECT_TRUE(Progress(started.nTaskId).empty());
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, started.nTaskId).front().lParam, 0);
  sWorkSyncInfo task;
  // A result of 0 means no copy state was registered for this work, and the synchronizer holds no
  // tasks.
  EXPECT_EQ(GetWorkSynchronizMng().GetWorkCopyState("w-none", task), 0);
  EXPECT_EQ(GetWorkSynchronizMng().GetTaskCount(), 0);
}

// Jobs run one at a time in queue order, so a homework queued last ends
// after everything queued before it: its end is the moment to count.
TEST_F(CollectionTest, StartingAgainWhileQueuedOrCollectingQueuesNothing) {
  CacheSubmissions("w-a", Submissions("a", 1));
  CacheSubmissions("w-b", Submissions("b", 2, 4001));
  CacheSubmissions("w-c", Submissions("c", 1, 5001));
  GetUserObj().StartRecvMyFixUpJob("w-a", 1);
  // The worker is now blocked inside w-a's only correction, so everything queued after it waits.
  ASSERT_TRUE(correction_.WaitEntered(1));
  EXPECT_EQ(State("w-a").nState, RecvDetail::kStateCollecting);
  GetUserObj().StartRecvMyFixUpJob("w-b", 2);
  EXPECT_EQ(State("w-b").nState, RecvDetail::kStateWaiting);
  // Restarts of a collecting and a queued homework: the checks below show that the first tags, 1
  // and 2, are kept.
  GetUserObj().StartRecvMyFixUpJob("w-a", 5);
  GetUserObj().StartRecvMyFixUpJob("w-b", 6);
  GetUserObj().StartRecvMyFixUpJob("w-c", 3);
  EXPECT_EQ(State("w-a").nTag, 1);
  EXPECT_EQ(State("w-b").nTag, 2);
  correction_.Release();

  // Because jobs run in queue order, w-c's end means w-a's and w-b's jobs have finished.
  ASSERT_TRUE(WaitForEnd(State("w-c").nTaskId));
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, State("w-a").nTaskId).size(), 1u);
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, State("w-b").nTaskId).size(), 1u);
  std::vector<std::string> corrected = correction_.Corrected();
  std::sort(corrected.begin(), corrected.end());
  // Each submission is corrected exactly once, so the repeated starts queued no second job.
  EXPECT_EQ(corrected, (std::vector<std::string>{"a-0", "b-0", "b-1", "c-0"}));
}

TEST_F(CollectionTest, ARestartKeepsTaskIdAndTagAndResetsTheRecord) {
  CacheSubmissions("w-a", Submissions("a", 2));
  correction_.Release();
  GetUserObj().StartRecvMyFixUpJob("w-a", 7);
  const RecvDetail first = State("w-a");
  ASSERT_TRUE(WaitForEnd(first.nTaskId));
  ASSERT_EQ(State("w-a").nProgress, 100);

  // A fresh held correction stops the second run inside its first record, so the state can be read
  // mid-run.
  HeldCorrection held(true);
  GetUserObj().SetCorrectionForTesting(held.Make());
  GetUserObj().StartRecvMyFixUpJob("w-a", 9);
  ASSERT_TRUE(held.WaitEntered(1));
  const RecvDetail again = State("w-a");
  EXPECT_EQ(again.nTaskId, first.nTaskId);
  // The restart's tag 9 is ignored; the first run's task id and tag 7 stay.
  EXPECT_EQ(again.nTag, 7);
  EXPECT_EQ(again.nProgress, 0);
  EXPECT_EQ(again.bCancel, 0);
  EXPECT_EQ(again.nState, RecvDetail::kStateCollecting);
  held.Release();
  // The same task id receives a second end message, hence a count of 2.
  ASSERT_TRUE(WaitForEnd(first.nTaskId, 2));
  // Progress accumulates per task id across runs: two records give 50 and 100, twice.
  EXPECT_EQ(Progress(first.nTaskId), (std::vector<LPARAM>{50, 100, 50, 100}));
}

TEST_F(CollectionTest, AStopBeforeTheJobRunsPostsTheEndAndTheJobDoesNothing) {
  CacheSubmissions("w-a", Submissions("a", 1));
  CacheSubmissions("w-b", Submissions("b", 2, 4001));
  CacheSubmissions("w-c", Submissions("c", 1, 5001));
  GetUserObj().StartRecvMyFixUpJob("w-a", 1);
  ASSERT_TRUE(correction_.WaitEntered(1));
  GetUserObj().StartRecvMyFixUpJob("w-b", 2);
  const std::int32_t b = State("w-b").nTaskId;
  // Stopping a homework that is still queued.
  GetUserObj().StopRecvMyFixUpJob("w-b");
  // Posted by the stop itself, while the worker is still busy with w-a.
  ASSERT_TRUE(WaitForEnd(b));
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, b).front().lParam, 0);
  EXPECT_EQ(State("w-b").nState, RecvDetail::kStateEnded);
  EXPECT_EQ(State("w-b").bCancel, 1);
  // w-c is queued after the stopped w-b; its end proves the worker has passed w-b's slot.
  GetUserObj().StartRecvMyFixUpJob("w-c", 3);
  correction_.Release();

  ASSERT_TRUE(WaitForEnd(State("w-c").nTaskId));
  // Still one end message: the job for w-b posted nothing more and corrected none of b-0 and b-1.
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, b).size(), 1u);
  EXPECT_TRUE(Progress(b).empty());
  EXPECT_TRUE(LoadMyFixUpJobCorrectResults("w-b").empty());
  std::vector<std::string> corrected = correction_.Corrected();
  EXPECT_EQ(std::count_if(corrected.begin(), corrected.end(), [](const std::string& id) { return id[0] == 'b'; }),
            0);
}

// A unit test's and a self-study work's collection stop as a homework's
// does, while the worker is held in another collection: the record is
// ended and cancelled, and 1128 with 0 goes out at once.
TEST_F(CollectionTest, EveryKindOfCollectionStopsWithTheEndAndNoCounts) {
  CacheSubmissions("w-a", Submissions("a", 1));
  GetUserObj().StartRecvMyFixUpJob("w-a", 1);
  ASSERT_TRUE(correction_.WaitEntered(1));
  struct Case {
    const char* kind;
    std::function<void()> start;
    std::function<void()> stop;
    std::string key;
  };
  // Each case pairs a start and a stop with the key its record is stored under.
  const std::vector<Case> cases = {
      {"unit test", [] { GetUserObj().StartRecvUnitTest(52011, 7001); },
       [] { GetUserObj().StopRecvUnitTest(52011, 7001); }, MakeRecvDetailKey(52011, 7001)},
      {"self-study", [] { GetUserObj().StartRecvAutoLearning(52011, 30, "c-1"); },
       [] { GetUserObj().StopRecvAutoLearning(52011, 30, "c-1"); }, MakeRecordKey(52011, 30, "c-1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.start();
    RecvDetail started;
    ASSERT_EQ(GetUserObj().GetRecvDetail(c.key, started), 1);
    // Waiting, because the worker is held inside w-a.
    ASSERT_EQ(started.nState, RecvDetail::kStateWaiting);
    c.stop();
    ASSERT_TRUE(WaitForEnd(started.nTaskId));
    EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, started.nTaskId).front().lParam, 0);
    RecvDetail stopped;
    ASSERT_EQ(GetUserObj().GetRecvDetail(c.key, stopped), 1);
    EXPECT_EQ(stopped.nState, RecvDetail::kStateEnded);
    EXPECT_EQ(stopped.bCancel, 1);
  }
  // Released at the end so w-a finishes before tear-down.
  correction_.Release();
  ASSERT_TRUE(WaitForEnd(State("w-a").nTaskId));
}

TEST_F(CollectionTest, AStopDuringCorrectionEndsAfterTheRecordInHandAndStoresWhatWasMerged) {
  CacheSubmissions("w-a", Submissions("a", 3));
  GetUserObj().StartRecvMyFixUpJob("w-a", 1);
  const std::int32_t a = State("w-a").nTaskId;
  // Three corrections inside at once: the records of one homework are corrected concurrently, and
  // the stop arrives while all three are held.
  ASSERT_TRUE(correction_.WaitEntered(3));
  GetUserObj().StopRecvMyFixUpJob("w-a");
  correction_.Release();
  // Two end messages arrive for this task id.
  ASSERT_TRUE(WaitForEnd(a, 2));
  // Only the first finished record's progress is posted; after that, the stop ends the drive.
  EXPECT_EQ(Progress(a), (std::vector<LPARAM>{33}));
  for (const auto& end : Got(ZUserObj::kMsgRecvStopped, a)) EXPECT_EQ(end.lParam, 0);
  EXPECT_TRUE(LogGets("停止作业批阅:TRUE == m_bStopRecv || pDetail->IsHadCancle()"));
  EXPECT_TRUE(LogGets("-----------------取消收取作业:WorkID=w-a"));
  // What was merged is kept: the details and the stored results agree.
  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails("w-a", details);
  // Whatever was merged before the stop is also what was stored.
  EXPECT_EQ(LoadMyFixUpJobCorrectResults("w-a").size(), details.size());
  EXPECT_EQ(State("w-a").nState, RecvDetail::kStateEnded);
}

TEST_F(CollectionTest, AFailedStoreKeepsThePreviousResults) {
  correction_.Release();
  CacheSubmissions("w-a", Submissions("a", 2));
  // Seeds one earlier result row for the same work.
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(WorkRecordsDb(), "old-1", "w-a", "v-1", "{\"old\":1}", 1));
  // A trigger makes every new row of the table fail, as a full disk would.
  {
    // The database is shared with the worker, so the trigger is created under its lock.
    ZAutoLock lock(&WorkRecordsDb().section);
    ASSERT_TRUE(ZDbObj::IsOk(WorkRecordsDb().db.Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON CorrectResultJson_FixMyJob BEGIN SELECT RAISE(ABORT, 'full'); END",
        {})));
  }
  GetUserObj().StartRecvMyFixUpJob("w-a", 1);
  const std::int32_t a = State("w-a").nTaskId;
  ASSERT_TRUE(WaitForEnd(a));
  const std::vector<CorrectResultRow> rows = LoadMyFixUpJobCorrectResults("w-a");
  // Only the seeded row remains: the failed insert neither removed it nor added a new one.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].doWorkId, "old-1");
  EXPECT_EQ(rows[0].json, "{\"old\":1}");
  const std::string log = Log();
  EXPECT_NE(log.find("保存批阅结果失败,保留原有结果:w-a"), std::string::npos);
}

// ---- The correction drive -------------------------------------------------------------

class CorrectionDriveTest : public CollectionTest {
 protected:
  // A collection record that has ended, whose task id the drive reports to.
  std::int32_t EndedCollection(const std::string& workId) {
    // Not held, and w-d has no cached submissions, so the collection ends at once with an ended
    // record whose task id later drives report to. The fixture's correction is put back
    // afterwards.
    HeldCorrection none;
    GetUserObj().SetCorrectionForTesting(none.Make());
    GetUserObj().StartRecvMyFixUpJob(workId, 0);
    const std::int32_t taskId = State(workId).nTaskId;
    EXPECT_TRUE(WaitForEnd(taskId));
    GetUserObj().SetCorrectionForTesting(correction_.Make());
    return taskId;
  }

  // Ids are d-0, d-1, …, each with its package on disk, so the correction manager corrects without
  // downloading.
  std::vector<DoWorkRecord> Records(const std::string& workId, int count) {
    std::vector<DoWorkRecord> records;
    for (const Submission& s : Submissions("d", count)) {
      records.push_back(SubmissionRecord(workId, s));
      PlacePackage(records.back());
    }
    return records;
  }

  // The progress the window got once its queue is drained.
  std::vector<LPARAM> DrainedProgress(std::int32_t taskId) {
    // Progress is posted to the window; pumping delivers what is queued before reading.
    win::PumpMessages();
    return Progress(taskId);
  }
};

TEST_F(CorrectionDriveTest, ProgressIsThePercentOfTheAcceptedRecordsDone) {
  correction_.Release();
  const std::int32_t taskId = EndedCollection("w-d");
  struct Case {
    int records;
    std::vector<LPARAM> percents;
  } cases[] = {{1, {100}}, {3, {33, 66, 100}}, {0, {}}};
  std::size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::vector<DoWorkRecord> records = Records("w-d", c.records);
    EXPECT_EQ(GetUserObj().CorrectRecvWork(records, taskId), 0);
    std::vector<LPARAM> got = DrainedProgress(taskId);
    // Progress for one task id accumulates across calls, so only the values after the earlier
    // count are compared.
    EXPECT_EQ(std::vector<LPARAM>(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()), c.percents);
    before = got.size();
    // Every case reuses d-0, so the same submission in a separate call is corrected again.
    for (const DoWorkRecord& r : records) EXPECT_EQ(r.fActualScore, kCorrectedScore) << r.strDoWorkId;
  }
}

TEST_F(CorrectionDriveTest, RefusedAndRepeatedRecordsDoNotHangTheDrive) {
  correction_.Release();
  const std::int32_t taskId = EndedCollection("w-d");
  std::vector<DoWorkRecord> records = Records("w-d", 3);
  records[1].strDoWorkPackageUrl.clear();  // refused: no package address
  records.push_back(records[0]);           // refused: the same submission twice
  EXPECT_EQ(GetUserObj().CorrectRecvWork(records, taskId), 0);
  // Percents are of the two accepted records, not all four given: 50, 100.
  EXPECT_EQ(DrainedProgress(taskId), (std::vector<LPARAM>{50, 100}));
  std::vector<std::string> corrected = correction_.Corrected();
  std::sort(corrected.begin(), corrected.end());
  EXPECT_EQ(corrected, (std::vector<std::string>{"d-0", "d-2"}));

  std::vector<DoWorkRecord> refused = Records("w-d", 1);
  refused[0].strDoWorkPackageUrl.clear();
  // With every record refused, the call still returns 0 and posts no progress.
  EXPECT_EQ(GetUserObj().CorrectRecvWork(refused, taskId), 0);
  EXPECT_EQ(DrainedProgress(taskId).size(), 2u);
}

TEST_F(CorrectionDriveTest, WithoutItsCollectionRecordTheDriveStopsAtOnce) {
  std::vector<DoWorkRecord> records = Records("w-d", 2);
  // An unknown task id makes the drive return 1 before correcting anything.
  EXPECT_EQ(GetUserObj().CorrectRecvWork(records, 99'999'999), 1);
  EXPECT_TRUE(correction_.Corrected().empty());
  const std::string log = Log();
  EXPECT_NE(log.find("停止作业批阅:NULL == pDetail"), std::string::npos);
}

TEST_F(CorrectionDriveTest, AStopDuringTheFirstRecordEndsAfterItsProgress) {
  const std::int32_t taskId = EndedCollection("w-d");
  GetUserObj().SetCorrectionForTesting(correction_.Make());
  std::vector<DoWorkRecord> records = Records("w-d", 3);
  std::atomic<int> result{-1};
  // The drive blocks while the correction is held, so it runs on its own thread and the stop comes
  // from this one.
  std::thread drive([&] { result = GetUserObj().CorrectRecvWork(records, taskId); });
  ASSERT_TRUE(correction_.WaitEntered(1));
  GetUserObj().StopRecvMyFixUpJob("w-d");
  correction_.Release();
  drive.join();
  EXPECT_EQ(result.load(), 1);
  // The record that was in hand completes and posts 33; the other two are not reported.
  EXPECT_EQ(DrainedProgress(taskId), (std::vector<LPARAM>{33}));
}

TEST_F(CorrectionDriveTest, TheExitFlagStopsTheDriveAsAStopDoes) {
  const std::int32_t taskId = EndedCollection("w-d");
  std::vector<DoWorkRecord> records = Records("w-d", 2);
  std::atomic<int> result{-1};
  std::thread drive([&] { result = GetUserObj().CorrectRecvWork(records, taskId); });
  ASSERT_TRUE(correction_.WaitEntered(1));
  GetUserObj().SetExitFlag(1);
  correction_.Release();
  drive.join();
  // Cleared right after the join, so the flag does not stay set for tear-down and later cases.
  GetUserObj().SetExitFlag(0);
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(DrainedProgress(taskId), (std::vector<LPARAM>{50}));
}

// ---- Re-correction from the stored results ------------------------------------------------

class RecorrectionTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    // Recorrection runs straight through with no hold.
    correction_.Release();
  }

  // A stored result written as another program would: indented, so a
  // rewrite by the user object (compact) shows.
  static std::string Indented(const DoWorkRecord& record) {
    // The parse result is ignored. The styled output is indented, so any row the user object
    // rewrites differs from what was saved.
    Json::Value value;
    Json::Reader().parse(record.ToJson(), value);
    return Json::StyledWriter().write(value);
  }

  static DoWorkRecord Listening(const std::string& workId, const std::string& doWorkId, std::int32_t userId,
                                bool unpacked) {
    DoWorkRecord record = SubmissionRecord(workId, {doWorkId, userId});
    // A main JSON path marks the record as already unpacked.
    if (unpacked) record.AnswersContentOfTingShuoMoKao.strMainJsonFile = "/MyJob/" + doWorkId + "/main.json";
    return record;
  }

  static std::map<std::string, std::string> Rows(const std::vector<CorrectResultRow>& rows) {
    std::map<std::string, std::string> out;
    for (const CorrectResultRow& row : rows) out[row.doWorkId] = row.json;
    return out;
  }
};

TEST_F(RecorrectionTest, InvalidAndUnreadableRowsAreSkippedAndUnpackedWorkIsNotWritten) {
  ZLockedDbObj& db = WorkRecordsDb();
  const DoWorkRecord good = Listening("w-r", "r-good", 3001, true);
  const DoWorkRecord invalid = Listening("w-r", "r-invalid", 3002, true);
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "r-good", "w-r", "v-1", Indented(good), 1));
  // Saved with flag 0, unlike the other rows; together with the unparsable and wrongly typed rows
  // it is skipped.
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "r-invalid", "w-r", "v-1", Indented(invalid), 0));
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "r-broken", "w-r", "v-1", "{\"nUserId\": [", 1));
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "r-wrong", "w-r", "v-1", "{\"nUserId\":\"three\"}", 1));
  const auto before = Rows(LoadMyFixUpJobCorrectResults("w-r"));

  GetUserObj().RecorrectMyFixUpJob("w-r");
  EXPECT_EQ(correction_.Corrected(), std::vector<std::string>{"r-good"});
  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails("w-r", details);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].strDoWorkId, "r-good");
  EXPECT_EQ(details[0].fActualScore, kCorrectedScore);
  // Byte-identical rows: with only unpacked work read, nothing was written back.
  EXPECT_EQ(Rows(LoadMyFixUpJobCorrectResults("w-r")), before);

  // The details are in memory now: nothing is read or corrected again.
  ASSERT_EQ(DeleteMyFixUpJobCorrectResults("w-r"), 1);
  GetUserObj().RecorrectMyFixUpJob("w-r");
  EXPECT_EQ(correction_.Corrected().size(), 1u);
  details.clear();
  GetUserObj().WorkDetails().CollectWorkDetails("w-r", details);
  EXPECT_EQ(details.size(), 1u);
}

TEST_F(RecorrectionTest, ARecordNeverUnpackedHasEveryRecordOfTheWorkStoredAgain) {
  ZLockedDbObj& db = WorkRecordsDb();
  const DoWorkRecord unpacked = Listening("w-r", "r-1", 3001, true);
  const DoWorkRecord fresh = Listening("w-r", "r-2", 3002, false);
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "r-1", "w-r", "v-1", Indented(unpacked), 1));
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "r-2", "w-r", "v-1", Indented(fresh), 1));

  GetUserObj().RecorrectMyFixUpJob("w-r");
  std::vector<DoWorkRecord> details;
  GetUserObj().WorkDetails().CollectWorkDetails("w-r", details);
  ASSERT_EQ(details.size(), 2u);
  std::map<std::string, std::string> expected;
  for (const DoWorkRecord& d : details) expected[d.strDoWorkId] = d.ToJson();
  // r-2 was never unpacked, so both rows are rewritten, r-1 included, as the compact ToJson of the
  // details.
  EXPECT_EQ(Rows(LoadMyFixUpJobCorrectResults("w-r")), expected);
}

TEST_F(RecorrectionTest, SelfStudyIsRebuiltByItsKeyAndCounted) {
  const std::string key = MakeRecordKey(52011, 3058, "30586");
  DoWorkRecord record = Listening(key, "s-1", 3001, false);
  record.eWorkType = kWorkTypeAutoLearning;
  record.nClassID = 52011;
  record.strPackageId = "3058";
  record.strCId = "30586";
  ASSERT_TRUE(SaveAutoLearningCorrectResult("s-1", key, Indented(record), 1));
  // A self-study work is stored under its class, package and cId key, and the record's work id is
  // that key.
  EXPECT_EQ(GetUserObj().RecorrectAutoLearningByKey(key), 1);
  const std::vector<CorrectResultRow> rows = LoadAutoLearningCorrectResults(key);
  ASSERT_EQ(rows.size(), 1u);
  DoWorkRecord stored;
  ASSERT_TRUE(stored.FromJson(rows[0].json, kTeacher));
  EXPECT_EQ(stored.fActualScore, kCorrectedScore);
  // The second call still returns 1, but the count of corrections stays at 1: nothing was
  // corrected again.
  EXPECT_EQ(GetUserObj().RecorrectAutoLearningByKey(key), 1);
  EXPECT_EQ(correction_.Corrected().size(), 1u);
}

TEST_F(RecorrectionTest, AUnitTestIsCorrectedAgainButNeverWritten) {
  ZLockedDbObj& db = WorkRecordsDb();
  DoWorkRecord card;
  card.eWorkType = kWorkTypeUnitTest;
  card.nModuleId = kModuleUnitTest;
  card.strDoWorkId = "u-1";
  card.nClassID = 52011;
  card.nCodeId = 7001;
  card.nUserId = 3001;
  ASSERT_TRUE(SaveUnitTestCorrectResult(db, "u-1", 7001, 52011, Indented(card), 1));
  // This row is not JSON, so it is skipped; the rows below are unchanged because unit tests are
  // never written back.
  ASSERT_TRUE(SaveUnitTestCorrectResult(db, "u-2", 7001, 52011, "not json", 1));
  const auto before = Rows(LoadUnitTestCorrectResults(7001, 52011));
  GetUserObj().RecorrectUnitTest(52011, 7001);
  EXPECT_EQ(correction_.Corrected(), std::vector<std::string>{"u-1"});
  EXPECT_EQ(Rows(LoadUnitTestCorrectResults(7001, 52011)), before);
}

// ---- Pages and the worker at once ------------------------------------------------------------

TEST_F(CollectionTest, PagesStartAndReadWhileTheWorkerCollects) {
  correction_.Release();
  CacheSubmissions("w-a", Submissions("a", 12));
  GetUserObj().StartRecvMyFixUpJob("w-a", 4);
  const std::int32_t a = State("w-a").nTaskId;
  std::atomic<bool> done{false};
  std::atomic<int> faults{0};
  // A page's worker reads while the job changes the record.
  std::thread reader([&] {
    std::int32_t lastProgress = 0;
    while (!done) {
      RecvDetail copy;
      if (!GetUserObj().FindRecvDetailByOwner(a, copy) || copy.strKey != "w-a" || copy.nTag != 4) ++faults;
      if (copy.nState == RecvDetail::kStateCollecting && copy.nProgress < lastProgress) ++faults;
      if (copy.nState == RecvDetail::kStateCollecting) lastProgress = copy.nProgress;
      RecvDetail other;
      // Looks up unit-test records that the starter thread may be creating; only the absence of
      // races matters, so the result is ignored.
      GetUserObj().GetUnitTestRecvDetail(52011, 7001 + (copy.nProgress % 5), other);
    }
  });
  // Another page starts unit tests meanwhile: new records while the job runs.
  std::thread starter([&] {
    // Creates five unit-test collections while the homework job runs.
    for (int code = 7001; code < 7006; ++code) GetUserObj().StartRecvUnitTest(52011, code);
  });
  starter.join();
  // The result is kept and asserted only after the reader joins. An early ASSERT would return with
  // a joinable thread, and destroying that thread terminates the process.
  const bool ended = WaitForEnd(a);
  for (int code = 7001; code < 7006; ++code) {
    RecvDetail unitTest;
    ASSERT_EQ(GetUserObj().GetUnitTestRecvDetail(52011, code, unitTest), 1);
    EXPECT_TRUE(WaitForEnd(unitTest.nTaskId)) << code;
  }
  done = true;
  reader.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(Progress(a).back(), 100);
  // All 12 packages were on disk: 12 in the high 16 bits, 0 in the low.
  EXPECT_EQ(Got(ZUserObj::kMsgRecvStopped, a).front().lParam, 12 << 16);
}

}  // namespace
