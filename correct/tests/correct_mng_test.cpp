// The correction manager with real threads and real downloads from the
// stand-in service: every accepted record comes back once, whether its
// package was there, downloaded, missing at the service or never
// downloadable; refused records never come back; the progress of a pass;
// a download that ends before its id is stored; a stop in the middle of a
// pass. The corrections here are a recording stand-in that reports, as the
// real ones do, whether the package was on disk.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "correct/correct_codes.h"
#include "correct/correct_mng.h"
#include "records/do_work_record.h"
#include "correct/tests/correct_mng_pass.h"
#include "correct/tests/teacher_context.h"
#include "correct/unit_test_correct.h"
#include "correct/work_folders.h"
#include "service/tests/service_test_support.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

using correct_test::DrivePass;
using correct_test::PassOptions;
using correct_test::PassOutcome;
namespace demo = standin::demo;

constexpr char kDownloadHost[] = "download.brelo.example";

std::string PackagePath(const DoWorkRecord& record) {
  return GetStudentWorkFolder(demo::kTeacherUserId, record) + "/Res.zip";
}

std::string ServedPath(const DoWorkRecord& record) { return "/dowork/" + record.strDoWorkId + "/Res.zip"; }

long FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Stands in for CorrectWork: notes what each correction found on disk and
// gives the codes the real ones give for a package that is there or not.
class RecordingCorrection {
 public:
  struct Seen {
    std::string package;  // the bytes of "Res.zip" when the correction ran
    int runs = 0;
  };

  ZCorrectMng::Correction Function() {
    return [this](DoWorkRecord* record) {
      std::string bytes = testenv::ReadFile(PackagePath(*record));
      {
        std::lock_guard lock(mutex_);
        Seen& seen = seen_[record];
        seen.package = bytes;
        ++seen.runs;
      }
      record->nCorrectCode = bytes.empty() ? kCorrectPackageMissing : kCorrectOk;
      return record->nCorrectCode;
    };
  }

  Seen Of(const DoWorkRecord& record) {
    std::lock_guard lock(mutex_);
    auto found = seen_.find(&record);
    return found == seen_.end() ? Seen{} : found->second;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }

 private:
  std::mutex mutex_;
  std::map<const DoWorkRecord*, Seen> seen_;
};

class CorrectMngTest : public service_test::SignedInWorkTest {
 protected:
  void SetUp() override {
    // Packages live in the data home this case started with: one an earlier
    // case placed is not there to be found.
    ForgetWorkRootForTesting();
    SignedInWorkTest::SetUp();
    if (HasFatalFailure()) return;
    service_test::OpenServiceLogs();
    // The stand-in's first package is built alone: its ZIP writer's types
    // are not made safely by two first builds at once.
    std::vector<DoWorkRecord> first = Submissions(1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(Served(first.back()).empty());
    service_.ForgetRequests();
  }

  // The submissions of the demo work that has the most, as the collection
  // reads them from the service.
  std::vector<DoWorkRecord> Submissions(std::size_t atLeast) {
    auto rows = Standin(
        "SELECT s.work_id FROM homework_submissions s JOIN homework_works w ON w.work_id = s.work_id"
        " JOIN homework_batches b ON b.batch_id = w.batch_id WHERE b.publish_user_id = " +
        std::to_string(demo::kTeacherUserId) + " GROUP BY s.work_id ORDER BY COUNT(*) DESC, s.work_id LIMIT 1");
    std::vector<DoWorkRecord> works;
    EXPECT_FALSE(rows.empty());
    if (rows.empty()) return works;
    EXPECT_EQ(client_->GetStudentSubmitWorks(rows[0][0], works), 1);
    EXPECT_GE(works.size(), atLeast);
    for (const DoWorkRecord& work : works) EXPECT_FALSE(GetStudentWorkFolder(demo::kTeacherUserId, work).empty());
    return works;
  }

  std::string Served(const DoWorkRecord& record) {
    httplib::Client http("127.0.0.1", service_.port());
    httplib::Result result = http.Get(ServedPath(record).c_str(), httplib::Headers{{"Host", kDownloadHost}});
    return result && result->status == 200 ? result->body : std::string();
  }

  // A package put in place before the pass, as an earlier pass leaves it.
  static void PlacePackage(const DoWorkRecord& record, const std::string& bytes) {
    ASSERT_TRUE(CreateDirectories(GetStudentWorkFolder(demo::kTeacherUserId, record)));
    testenv::WriteFile(PackagePath(record), bytes);
  }

  // The demo teacher the card correction corrects for.
  correct_test::TeacherContext teacher_{demo::kTeacherUserId};
};

TEST_F(CorrectMngTest, AMixedPassGivesOneResultPerAcceptedRecord) {
  std::vector<DoWorkRecord> records = Submissions(5);
  ASSERT_GE(records.size(), 5u);
  records.resize(5);
  // 0: its package is there already; 1: downloaded over an empty "Res.zip";
  // 2: the service answers 404; 3: an address that cannot be downloaded;
  // 4: downloaded. Then the same do-work as 1 again, and one without address.
  PlacePackage(records[0], "present package bytes");
  PlacePackage(records[1], "");
  ASSERT_TRUE(service_.QueueCannedAnswer(ServedPath(records[2]), 404, "no such package", "text/plain"));
  records[3].strDoWorkPackageUrl = "ftp://" + std::string(kDownloadHost) + ServedPath(records[3]);
  records.push_back(records[1]);
  records.push_back(records[4]);
  records.back().strDoWorkId += "-x";
  records.back().strDoWorkPackageUrl.clear();

  RecordingCorrection correction;
  ZCorrectMng manager(demo::kTeacherUserId, correction.Function());
  PassOutcome pass = DrivePass(manager, records);

  EXPECT_FALSE(pass.timedOut);
  EXPECT_EQ(pass.end, 0);
  EXPECT_EQ(pass.added, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
  ASSERT_EQ(pass.delivered.size(), 5u);
  std::set<DoWorkRecord*> delivered(pass.delivered.begin(), pass.delivered.end());
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(delivered.count(&records[i])) << i;
  EXPECT_EQ(correction.Count(), 5u) << "the refused records are not corrected";

  EXPECT_TRUE(service_.RequestsTo(ServedPath(records[0])).empty()) << "a package on disk is not downloaded";
  EXPECT_EQ(service_.RequestsTo(ServedPath(records[1])).size(), 1u) << "the duplicate is downloaded once";
  EXPECT_EQ(service_.RequestsTo(ServedPath(records[2])).size(), 1u);
  EXPECT_TRUE(service_.RequestsTo(ServedPath(records[3])).empty());

  struct Expect {
    std::size_t index;
    std::string package;  // the bytes the correction found
    int code;
  };
  const Expect expects[] = {
      {0, "present package bytes", kCorrectOk},
      {1, Served(records[1]), kCorrectOk},
      {2, "", kCorrectPackageMissing},
      {3, "", kCorrectPackageMissing},
      {4, Served(records[4]), kCorrectOk},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.index);
    RecordingCorrection::Seen seen = correction.Of(records[e.index]);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.package.size(), e.package.size());
    EXPECT_TRUE(seen.package == e.package);
    EXPECT_EQ(records[e.index].nCorrectCode, e.code);
    EXPECT_EQ(FileSize(GetStudentWorkFolder(demo::kTeacherUserId, records[e.index]) + "/Res.temp"), -1);
  }
  EXPECT_FALSE(expects[1].package.empty());
}

TEST_F(CorrectMngTest, ProgressOfThreeRecordsIs33And66And100) {
  std::vector<DoWorkRecord> records = Submissions(3);
  ASSERT_GE(records.size(), 3u);
  records.resize(3);
  RecordingCorrection correction;
  ZCorrectMng manager(demo::kTeacherUserId, correction.Function());
  PassOutcome pass = DrivePass(manager, records);
  EXPECT_FALSE(pass.timedOut);
  EXPECT_EQ(pass.end, 0);
  EXPECT_EQ(pass.percents, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(pass.delivered.size(), 3u);
}

TEST_F(CorrectMngTest, AnEmptyListEndsAtOnceWithoutProgress) {
  std::vector<DoWorkRecord> records;
  RecordingCorrection correction;
  ZCorrectMng manager(demo::kTeacherUserId, correction.Function());
  PassOutcome pass = DrivePass(manager, records);
  EXPECT_EQ(pass.end, 0);
  EXPECT_TRUE(pass.percents.empty());
  EXPECT_EQ(correction.Count(), 0u);
}

// What the notices of the next test did; it outlives the manager, whose
// destruction waits for a notice in progress.
struct NoticeLog {
  void Add(std::set<std::int64_t>& ids, std::int64_t id) {
    {
      std::lock_guard lock(mutex);
      ids.insert(id);
    }
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::int64_t> arrived;
  std::set<std::int64_t> handled;
  int early = 0;      // notices that arrived before the id was stored
  int overtaken = 0;  // of those, notices handled before the id was stored
};

// Holds every download back, between its start and the storing of its id,
// until its notice has arrived.
class EarlyNoticeManager : public ZCorrectMng {
 public:
  EarlyNoticeManager(Correction correct, NoticeLog& log)
      : ZCorrectMng(demo::kTeacherUserId, std::move(correct)), log_(log) {}

  void OnDownLoadFinish(std::int64_t id) override {
    log_.Add(log_.arrived, id);
    ZCorrectMng::OnDownLoadFinish(id);
    log_.Add(log_.handled, id);
  }
  void OnDownLoadFail(std::int64_t id) override {
    log_.Add(log_.arrived, id);
    ZCorrectMng::OnDownLoadFail(id);
    log_.Add(log_.handled, id);
  }

 protected:
  void OnDownStarted(std::int64_t id) override {
    std::unique_lock lock(log_.mutex);
    if (!log_.changed.wait_for(lock, std::chrono::seconds(30), [&] { return log_.arrived.count(id) > 0; })) return;
    ++log_.early;
    // A notice that did not wait for the id would be through in far less.
    if (log_.changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return log_.handled.count(id) > 0; })) {
      ++log_.overtaken;
    }
  }

 private:
  NoticeLog& log_;
};

TEST_F(CorrectMngTest, ADownloadEndingBeforeItsIdIsStoredStillYieldsItsResult) {
  std::vector<DoWorkRecord> submissions = Submissions(2);
  ASSERT_GE(submissions.size(), 2u);
  // One pass each, as the one notice thread waits for the stored id: one
  // download finishes, one fails, both before the manager stored its id.
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failed" : "finished");
    std::vector<DoWorkRecord> records{submissions[fails ? 1 : 0]};
    if (fails) {
      ASSERT_TRUE(service_.QueueCannedAnswer(ServedPath(records[0]), 404, "no such package", "text/plain"));
    }
    RecordingCorrection correction;
    NoticeLog log;
    EarlyNoticeManager manager(correction.Function(), log);
    PassOptions options;
    options.watchdog = std::chrono::seconds(40);
    PassOutcome pass = DrivePass(manager, records, options);
    {
      std::lock_guard lock(log.mutex);
      EXPECT_EQ(log.early, 1);
      EXPECT_EQ(log.overtaken, 0);
    }
    EXPECT_FALSE(pass.timedOut);
    EXPECT_EQ(pass.end, 0);
    EXPECT_EQ(pass.delivered, std::vector<DoWorkRecord*>{&records[0]});
    EXPECT_EQ(records[0].nCorrectCode, fails ? kCorrectPackageMissing : kCorrectOk);
    if (!fails) {
      EXPECT_EQ(correction.Of(records[0]).package, Served(records[0]));
    }
  }
}

TEST_F(CorrectMngTest, StopMidPassEndsTheWaitAndTheDestructorReturns) {
  std::vector<DoWorkRecord> records = Submissions(7);
  ASSERT_GE(records.size(), 7u);
  records.resize(7);
  // Six corrections on two threads, each held until the gate opens; the
  // seventh record's download is held at the service.
  for (std::size_t i = 0; i < 6; ++i) PlacePackage(records[i], "package " + std::to_string(i));
  ASSERT_TRUE(service_.HoldNext(ServedPath(records[6])));

  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int finished = 0;
  bool open = false;
  auto held = [&](DoWorkRecord* record) {
    std::unique_lock lock(mutex);
    ++running;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    ++finished;
    record->nCorrectCode = kCorrectOk;
    return kCorrectOk;
  };
  std::thread gate;
  {
    ZCorrectMng manager(demo::kTeacherUserId, held);
    manager.Start(2);
    for (DoWorkRecord& record : records) EXPECT_EQ(manager.AddWork(&record), 1);
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return running == 2; }));
    }
    ASSERT_TRUE(service_.WaitUntilHeld(ServedPath(records[6])));

    std::atomic<int> waiterResult{-1};
    std::thread waiter([&] {
      DoWorkRecord* out = nullptr;
      waiterResult = manager.WaitPop(out);
    });
    manager.Stop();
    waiter.join();
    EXPECT_EQ(waiterResult.load(), ZCorrectMng::kPassStopped);
    DoWorkRecord* out = nullptr;
    EXPECT_EQ(manager.WaitPop(out), ZCorrectMng::kPassStopped) << "every later wait ends at once";
    DoWorkRecord late = records[0];
    late.strDoWorkId += "-late";
    EXPECT_EQ(manager.AddWork(&late), 0) << "a stopped pass takes nothing";

    // The running corrections are let go while the manager is destroyed,
    // which waits for them.
    gate = std::thread([&] {
      std::lock_guard lock(mutex);
      open = true;
      changed.notify_all();
    });
  }
  gate.join();
  std::lock_guard lock(mutex);
  EXPECT_EQ(running, 2) << "the waiting corrections were dropped";
  EXPECT_EQ(finished, 2) << "the running ones finished before the manager went";
  EXPECT_EQ(records[6].nCorrectCode, 0) << "the held download was abandoned";
  service_.Release(ServedPath(records[6]));
}

TEST_F(CorrectMngTest, ACancelledCollectionStopsThePass) {
  std::vector<DoWorkRecord> records = Submissions(4);
  ASSERT_GE(records.size(), 4u);
  records.resize(4);
  RecordingCorrection correction;
  ZCorrectMng manager(demo::kTeacherUserId, correction.Function());
  PassOptions options;
  options.poolThreads = 1;
  options.cancelled = [] { return true; };
  PassOutcome pass = DrivePass(manager, records, options);
  EXPECT_EQ(pass.end, 1);
  EXPECT_EQ(pass.percents, (std::vector<int>{25}));
}

// ---- Without the service ----------------------------------------------------

class RecordingNotify : public CorrectNotify {
 public:
  void OnCorrectFinish(DoWorkRecord* record) override { reported.push_back(record); }
  std::vector<DoWorkRecord*> reported;
};

TEST(CorrectObj, RunsItsCorrectionAndReportsOnlyWithARecord) {
  int runs = 0;
  auto correction = [&](DoWorkRecord* record) {
    ++runs;
    record->nCorrectCode = kCorrectNotHandled;
    return kCorrectNotHandled;
  };
  RecordingNotify notify;
  ZCorrectObj empty(&notify, nullptr, correction);
  empty.Run();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(notify.reported.empty()) << "a task without a record reports nothing";

  DoWorkRecord record;
  ZCorrectObj task(&notify, &record, correction);
  task.Run();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(notify.reported, std::vector<DoWorkRecord*>{&record});
  EXPECT_EQ(record.nCorrectCode, kCorrectNotHandled);

  ZCorrectObj unheard(nullptr, &record, correction);
  unheard.Run();
  EXPECT_EQ(runs, 2) << "a task without a receiver corrects all the same";
}

TEST(CorrectMng, WorkKeysAndPackageNames) {
  DoWorkRecord unitTest;
  unitTest.nModuleId = kModuleUnitTest;
  unitTest.nClassID = 52011;
  unitTest.nCodeId = 7;
  unitTest.strWorkId = "ignored";
  unitTest.strDoWorkId = "dw-1";
  EXPECT_EQ(ZCorrectMng::WorkKeyOf(unitTest), "ClassID=52011@CodeID=7@DoworkID=dw-1");
  DoWorkRecord homework = unitTest;
  homework.nModuleId = kModuleListenSpeak;
  homework.strWorkId = "w-9";
  EXPECT_EQ(ZCorrectMng::WorkKeyOf(homework), "WorkID=w-9@ClassID=52011@DoworkID=dw-1");

  const std::pair<const char*, const char*> names[] = {
      {"/d/a/Res.temp", "/d/a/Res.zip"},
      {"/d/a/Res", "/d/a/Res.zip"},
      {"/d/a.b/Res", "/d/a.b/Res.zip"},
      {"/d/a/Res.tar.temp", "/d/a/Res.tar.zip"},
      {"Res.temp", "Res.zip"},
  };
  for (const auto& [downloaded, package] : names) EXPECT_EQ(ZCorrectMng::PackagePathOf(downloaded), package);
}

class CorrectMngRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetWorkRootForTesting();
    service_test::LoadLinkedBrand();
    service_test::OpenServiceLogs();
  }
};

TEST_F(CorrectMngRefusalTest, RecordsWithoutAddressFolderOrAKeyOfTheirOwnAreRefused) {
  DoWorkRecord usable;
  usable.nModuleId = kModuleListenSpeak;
  usable.eWorkType = kWorkTypeMyJob;
  usable.strWorkId = "w-1";
  usable.strVersionId = "v-1";
  usable.strDoWorkId = "dw-1";
  // Not downloadable: corrected at once without its package.
  usable.strDoWorkPackageUrl = "ftp://files.example/dw-1/Res.zip";

  struct Case {
    const char* what;
    void (*change)(DoWorkRecord&);
    int added;
  };
  const Case cases[] = {
      {"usable", [](DoWorkRecord&) {}, 1},
      {"the same key again", [](DoWorkRecord&) {}, 0},
      {"the same do-work in another class", [](DoWorkRecord& r) { r.nClassID = 2; }, 1},
      {"no address", [](DoWorkRecord& r) { r.strDoWorkId = "dw-2"; r.strDoWorkPackageUrl.clear(); }, 0},
      {"no work type", [](DoWorkRecord& r) { r.strDoWorkId = "dw-3"; r.eWorkType = kWorkTypeNotSet; }, 0},
      {"a work id leaving its folder", [](DoWorkRecord& r) { r.strDoWorkId = "dw-4"; r.strWorkId = ".."; }, 0},
      {"a version id leaving its folder", [](DoWorkRecord& r) { r.strDoWorkId = "dw-5"; r.strVersionId = "a/b"; }, 0},
  };
  std::vector<DoWorkRecord> records;
  records.reserve(std::size(cases) + 1);
  for (const Case& c : cases) {
    records.push_back(usable);
    c.change(records.back());
  }
  RecordingCorrection correction;
  ZCorrectMng manager(demo::kTeacherUserId, correction.Function());
  EXPECT_EQ(manager.AddWork(nullptr), 0);
  PassOutcome pass = DrivePass(manager, records);
  ASSERT_EQ(pass.added.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(pass.added[i], cases[i].added) << cases[i].what;
  EXPECT_EQ(pass.end, 0);
  EXPECT_EQ(pass.delivered.size(), 2u);
  EXPECT_EQ(correction.Count(), 2u);
  EXPECT_EQ(records[0].nCorrectCode, kCorrectPackageMissing);
}

// The answer-card correction itself behind the manager: unit-test
// submissions of a class as the service lists them, their packages the
// stand-in's scanned cards, the paper's answers from the service.
TEST_F(CorrectMngTest, AUnitTestPassWithTheCardCorrection) {
  auto rows = Standin("SELECT class_id, code_id FROM unit_test_submissions GROUP BY class_id, code_id"
                      " ORDER BY COUNT(*) DESC, class_id, code_id LIMIT 1");
  ASSERT_EQ(rows.size(), 1u);
  std::vector<DoWorkRecord> records;
  ASSERT_EQ(client_->GetStudentUnitTestWorks(std::stoi(rows[0][0]), std::stoi(rows[0][1]), records), 1);
  // Hand-ins the teacher has not checked: a checked one takes its stored
  // correction from the service even without its package.
  std::erase_if(records, [](const DoWorkRecord& r) { return r.nWorkStatus == kWorkStatusChecked; });
  ASSERT_GE(records.size(), 4u);
  records.resize(4);
  teacher_.OpenAnswerItemDb();
  ASSERT_FALSE(HasFatalFailure());
  // 0: its package is there already; 1: downloaded; 2: the service answers
  // 404; 3: an address that cannot be downloaded; then 1 again.
  PlacePackage(records[0], Served(records[0]));
  ASSERT_TRUE(service_.QueueCannedAnswer(ServedPath(records[2]), 404, "no such package", "text/plain"));
  records[3].strDoWorkPackageUrl = "ftp://" + std::string(kDownloadHost) + ServedPath(records[3]);
  records.push_back(records[1]);

  // Stores the code as the dispatch by work type does.
  ZCorrectMng manager(demo::kTeacherUserId, [context = teacher_.Context()](DoWorkRecord* record) {
    return record->nCorrectCode = CorrectUnitTest(record, context);
  });
  PassOutcome pass = DrivePass(manager, records);
  EXPECT_FALSE(pass.timedOut);
  EXPECT_EQ(pass.added, (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_EQ(pass.delivered.size(), 4u);
  const struct {
    int code;
    int resources;
  } expects[] = {{kCorrectOk, kResReceived},
                 {kCorrectOk, kResReceived},
                 {kCorrectPackageMissing, kResNotReceived},
                 {kCorrectPackageMissing, kResNotReceived}};
  for (std::size_t i = 0; i < std::size(expects); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].nCorrectCode, expects[i].code);
    EXPECT_EQ(records[i].nResRecvStatu, expects[i].resources);
  }
  EXPECT_NE(records[1].nUserId, 0) << "the student number was read from the card";
}

}  // namespace
