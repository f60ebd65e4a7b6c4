// The new-work agent against the stand-in on a manual clock: counts answered
// from the cache until it is 300,000 ms old and asked again at that age,
// unit-test resets, failed calls that post and store nothing, self-study
// answers kept in their cache and announced through the message store, the
// request ids (1001 first, one counter, messages carry the low half); the
// listener set; and resets on the test's thread racing the worker's inserts
// (a case ThreadSanitizer watches).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "service/tests/service_test_support.h"
#include "shell/msg_store.h"
#include "standins/service/endpoint_checks.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/tests/signed_in_user_support.h"
#include "userdata/tests/user_obj_test_support.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using userdata_test::PumpUntil;
using userdata_test::Received;
using userdata_test::RecordingWindow;
using Agent = ZNewWorkQueryAgent;

constexpr char kAddCountPath[] = "/v5/vestrawork/getAddCount";
constexpr char kPaperAddCountPath[] = "/v5/vestrawork/getPaperWorkAddCount";
constexpr char kSelfLearnAddCountPath[] = "/v5/vestrawork/getSelfLearnAddCount";
constexpr char kNoRecvDateText[] = "1997-07-01 14:25:12";
constexpr char kChildVariable[] = "BRELO_NEW_WORK_FIRST_ID_CHILD";

std::int32_t Int(const std::string& text) { return static_cast<std::int32_t>(std::stol(text)); }

// What a result message carries of a request id: its low half. The ids come
// from one counter for the process, which a case may have set past 2^32.
WPARAM Carried(std::int64_t requestId) { return static_cast<std::uint32_t>(requestId); }

// A self-study announcement as the self-study page receives it.
struct Announcement {
  std::string key;
  std::int32_t requestId = 0;
  bool operator==(const Announcement&) const = default;
};

// Takes the self-study announcements off the broadcast, as the self-study
// page does, and lets every other record go on.
class SelfLearnReceiver : public ZMsgObj {
 public:
  int OnBroadcastMsg(sMsgInfo* msg) override {
    if (!msg || msg->strName != Agent::kSelfLearnResultMsg) return 1;
    got.push_back({msg->strParam, msg->nKey});
    return 0;
  }
  std::vector<Announcement> got;  // the test's thread only
};

struct ListenerCall {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::int32_t count = 0;
  bool operator==(const ListenerCall&) const = default;
};

class RecordingListener : public INewWorkQueryNotify {
 public:
  explicit RecordingListener(std::function<void()> during = {}) : during_(std::move(during)) {
    RegisterNewWorkNotify(this);
  }
  ~RecordingListener() override { UnRegisterNewWorkNotify(this); }
  void OnNewWorkQueryResult(std::uint32_t low, std::uint32_t high, std::int32_t count) override {
    calls.push_back({low, high, count});
    if (during_) during_();
  }
  std::vector<ListenerCall> calls;

 private:
  std::function<void()> during_;
};

// One kind of count: the service's path, the query, and a key of it with
// submissions in the stand-in's tables.
struct CountKind {
  const char* name;
  const char* path;
  std::function<std::int64_t(Agent&, const std::string& lastDate)> query;
  std::int32_t submissions = 0;    // every submission of the key
  std::string lastSubmitDate;       // the newest: nothing came after it
};

class NewWorkAgentTest : public userdata_test::SignedInWorkTest {
 protected:
  void SetUp() override {
    SignedInWorkTest::SetUp();
    if (HasFatalFailure()) return;
    win::SetClockForTesting(&clock_);
    agent_.SetMainWindow(window_.hwnd);
    ASSERT_TRUE(service_.ForgetRequests());
  }
  void TearDown() override {
    agent_.StopWorkThread();
    StopNewWorkQueryAgent();
    win::SetClockForTesting(nullptr);
    SignedInWorkTest::TearDown();
  }

  // The published work with the most submissions.
  CountKind WorkKind() {
    Rows rows = Standin(
        "SELECT s.work_id, COUNT(*), MAX(s.submit_date) FROM homework_submissions s"
        " JOIN homework_works w ON w.work_id = s.work_id JOIN homework_batches b ON b.batch_id = w.batch_id"
        " WHERE b.publish_user_id = " + std::to_string(standin::demo::kTeacherUserId) +
        " GROUP BY s.work_id ORDER BY COUNT(*) DESC, s.work_id LIMIT 1");
    EXPECT_EQ(rows.size(), 1u);
    if (rows.empty()) return {};
    const std::string workId = rows[0][0];
    return {"work", kAddCountPath,
            [workId](Agent& agent, const std::string& date) { return agent.QueryWorkAddCount(workId, date); },
            Int(rows[0][1]), standin::ServiceTimeText(std::stoll(rows[0][2]))};
  }

  // A unit test the teacher gave, with its submissions.
  CountKind UnitTestKind(std::int32_t* codeId = nullptr, std::int32_t* classId = nullptr) {
    Rows rows = Standin(
        "SELECT s.code_id, s.class_id, COUNT(*), MAX(s.submit_date) FROM unit_test_submissions s"
        " JOIN unit_tests t ON t.code_id = s.code_id AND t.class_id = s.class_id"
        " WHERE t.teacher_id = " + std::to_string(standin::demo::kTeacherUserId) +
        " GROUP BY s.code_id, s.class_id ORDER BY COUNT(*) DESC, s.code_id, s.class_id LIMIT 1");
    EXPECT_EQ(rows.size(), 1u);
    if (rows.empty()) return {};
    const std::int32_t code = Int(rows[0][0]);
    const std::int32_t cls = Int(rows[0][1]);
    if (codeId) *codeId = code;
    if (classId) *classId = cls;
    return {"unit test", kPaperAddCountPath,
            [code, cls](Agent& agent, const std::string& date) { return agent.QueryUnitTestAddCount(code, cls, date); },
            Int(rows[0][2]), standin::ServiceTimeText(std::stoll(rows[0][3]))};
  }

  // A self-study book of a class the teacher teaches (the service refuses
  // others), with submissions.
  struct Book {
    std::int32_t productId = 0;
    std::int32_t classId = 0;
    std::string lastSubmitDate;
  };
  Book SelfLearnBook() {
    Rows books = Standin(
        "SELECT package_id, class_id, MAX(submit_date) FROM self_learn_submissions"
        " GROUP BY package_id, class_id ORDER BY COUNT(*) DESC, package_id, class_id");
    for (const auto& row : books) {
      std::vector<SelfLearnAddCount> probe;
      if (client_->GetSelfLearnAddCount(Int(row[0]), Int(row[1]), kNoRecvDateText, probe) == 1 && !probe.empty()) {
        EXPECT_TRUE(service_.ForgetRequests());
        return {Int(row[0]), Int(row[1]), standin::ServiceTimeText(std::stoll(row[2]))};
      }
    }
    return {};
  }

  // The count that reached the main window for a request; waits for it.
  std::optional<std::int32_t> CountFor(std::int64_t requestId) {
    std::optional<std::int32_t> count;
    PumpUntil([&] {
      for (const Received& r : window_.Got(Agent::kMsgNewWorkResult))
        if (r.wParam == Carried(requestId)) count = static_cast<std::int32_t>(r.lParam);
      return count.has_value();
    }, std::chrono::seconds(60));
    return count;
  }

  // Waits for the announcement of a self-study request.
  std::optional<Announcement> AnnouncementFor(std::int64_t requestId) {
    std::optional<Announcement> found;
    PumpUntil([&] {
      for (const Announcement& a : receiver_.got)
        if (a.requestId == static_cast<std::int32_t>(requestId)) found = a;
      return found.has_value();
    }, std::chrono::seconds(60));
    return found;
  }

  std::vector<WPARAM> PostedIds() {
    std::vector<WPARAM> ids;
    for (const Received& r : window_.Got(Agent::kMsgNewWorkResult)) ids.push_back(r.wParam);
    return ids;
  }

  std::size_t RequestCount(const char* path) { return service_.RequestsTo(path).size(); }

  win::ManualClock clock_;
  // Answers 3038 as the main frame does.
  RecordingWindow window_{[](const Received& r) {
    if (r.msg == kMsgStoreMessage) ZMsgObj::DispatchMsg(r.lParam, r.wParam);
  }};
  SelfLearnReceiver receiver_;
  Agent agent_;
};

TEST_F(NewWorkAgentTest, CountsComeFromTheCacheUntilItIs300000MsOld) {
  for (const CountKind& kind : {WorkKind(), UnitTestKind()}) {
    SCOPED_TRACE(kind.name);
    ASSERT_GT(kind.submissions, 0);
    ASSERT_TRUE(service_.ForgetRequests());

    EXPECT_EQ(CountFor(kind.query(agent_, kNoRecvDateText)), kind.submissions);
    EXPECT_EQ(RequestCount(kind.path), 1u);

    // A later date would count nothing: the answer is the cached one.
    clock_.Advance(Agent::kCacheLifetimeMs - 1);
    EXPECT_EQ(CountFor(kind.query(agent_, kind.lastSubmitDate)), kind.submissions);
    EXPECT_EQ(RequestCount(kind.path), 1u) << "answered at 299,999 ms without the service";

    clock_.Advance(1);
    EXPECT_EQ(CountFor(kind.query(agent_, kind.lastSubmitDate)), 0);
    ASSERT_EQ(RequestCount(kind.path), 2u) << "asked again at 300,000 ms";
    EXPECT_EQ(service_.RequestsTo(kind.path)[1].params["lastDate"], kind.lastSubmitDate);

    // The refreshed entry answers from now on.
    clock_.Advance(Agent::kCacheLifetimeMs - 1);
    EXPECT_EQ(CountFor(kind.query(agent_, kNoRecvDateText)), 0);
    EXPECT_EQ(RequestCount(kind.path), 2u);
    clock_.Advance(1);
  }
}

TEST_F(NewWorkAgentTest, AResetUnitTestCountsZeroUntilTheEntryAgesOut) {
  std::int32_t codeId = 0;
  std::int32_t classId = 0;
  const CountKind unit = UnitTestKind(&codeId, &classId);
  const CountKind work = WorkKind();
  ASSERT_GT(unit.submissions, 0);

  // Resetting a key nobody asked for leaves nothing behind to answer.
  agent_.ResetUnitTestCount(codeId, classId);
  EXPECT_EQ(CountFor(unit.query(agent_, kNoRecvDateText)), unit.submissions);
  EXPECT_EQ(CountFor(work.query(agent_, kNoRecvDateText)), work.submissions);
  ASSERT_EQ(RequestCount(kPaperAddCountPath), 1u);

  clock_.Advance(1000);
  agent_.ResetUnitTestCount(codeId, classId);
  agent_.ResetUnitTestCount(codeId + 1, classId);  // another test's key: absent, nothing changes
  EXPECT_EQ(CountFor(unit.query(agent_, kNoRecvDateText)), 0);
  EXPECT_EQ(CountFor(work.query(agent_, kNoRecvDateText)), work.submissions) << "the work's entry is not reset";
  EXPECT_EQ(RequestCount(kPaperAddCountPath), 1u);
  EXPECT_EQ(RequestCount(kAddCountPath), 1u);

  clock_.Advance(Agent::kCacheLifetimeMs - 1000 - 1);
  EXPECT_EQ(CountFor(unit.query(agent_, kNoRecvDateText)), 0) << "still reset at 299,999 ms";
  clock_.Advance(1);
  EXPECT_EQ(CountFor(unit.query(agent_, kNoRecvDateText)), unit.submissions);
  EXPECT_EQ(RequestCount(kPaperAddCountPath), 2u);
}

TEST_F(NewWorkAgentTest, SelfStudyAnswersAreKeptAndAnnouncedThroughTheMessageStore) {
  const Book book = SelfLearnBook();
  ASSERT_NE(book.productId, 0) << "no self-study book of the teacher's classes";
  const std::int32_t productId = book.productId;
  const std::int32_t classId = book.classId;
  const std::string lastDate = book.lastSubmitDate;
  ASSERT_TRUE(service_.ForgetRequests());
  std::vector<NewWorkCountEntry> expected;
  for (const auto& row : Standin("SELECT c_id, COUNT(*) FROM self_learn_submissions WHERE package_id = " +
                                 std::to_string(productId) + " AND class_id = " + std::to_string(classId) +
                                 " GROUP BY c_id ORDER BY c_id"))
    expected.push_back({row[0], Int(row[1])});
  ASSERT_FALSE(expected.empty());

  const std::string key = Agent::SelfLearnKey(productId, classId);
  EXPECT_EQ(key, "ProductID=" + std::to_string(productId) + "@ClassID=" + std::to_string(classId));
  SelfLearnCountEntry entry;
  EXPECT_EQ(agent_.GetSelfLearnCountCache(key, entry), 0);

  const std::int64_t first = agent_.QuerySelfLearnAddCount(productId, classId, kNoRecvDateText);
  EXPECT_EQ(AnnouncementFor(first), (Announcement{key, static_cast<std::int32_t>(first)}));
  ASSERT_EQ(agent_.GetSelfLearnCountCache(key, entry), 1);
  EXPECT_EQ(entry.key, key);
  EXPECT_EQ(entry.results, expected);
  EXPECT_EQ(entry.timeStamp, win::GetTickCount());
  EXPECT_EQ(RequestCount(kSelfLearnAddCountPath), 1u);
  EXPECT_TRUE(window_.Got(Agent::kMsgNewWorkResult).empty()) << "self-study counts go through the store only";

  clock_.Advance(Agent::kCacheLifetimeMs - 1);
  const std::int64_t cached = agent_.QuerySelfLearnAddCount(productId, classId, lastDate);
  EXPECT_EQ(AnnouncementFor(cached), (Announcement{key, static_cast<std::int32_t>(cached)}));
  ASSERT_EQ(agent_.GetSelfLearnCountCache(key, entry), 1);
  EXPECT_EQ(entry.results, expected);
  EXPECT_EQ(RequestCount(kSelfLearnAddCountPath), 1u);

  clock_.Advance(1);
  const std::int64_t refreshed = agent_.QuerySelfLearnAddCount(productId, classId, lastDate);
  EXPECT_EQ(AnnouncementFor(refreshed), (Announcement{key, static_cast<std::int32_t>(refreshed)}));
  ASSERT_EQ(agent_.GetSelfLearnCountCache(key, entry), 1);
  EXPECT_TRUE(entry.results.empty()) << "nothing came after the newest submission";
  EXPECT_EQ(entry.timeStamp, win::GetTickCount());
  EXPECT_EQ(RequestCount(kSelfLearnAddCountPath), 2u);
  EXPECT_EQ(window_.Got(kMsgStoreMessage).size(), 3u);
  EXPECT_EQ(receiver_.got.size(), 3u);
}

TEST_F(NewWorkAgentTest, AFailedCallPostsAndStoresNothing) {
  std::int32_t codeId = 0;
  std::int32_t classId = 0;
  const CountKind unit = UnitTestKind(&codeId, &classId);
  const std::vector<CountKind> kinds{WorkKind(), unit};
  struct Failure {
    const char* name;
    int status;
    const char* body;
    const char* contentType;
  };
  const Failure failures[] = {
      {"server error", 500, "Internal Server Error", "text/plain"},
      {"not JSON", 200, "<html>维护中</html>", "text/html"},
      {"refused", 200, R"({"ret":-1,"errcode":40001,"msg":"参数错误","data":null})", "application/json"},
  };
  for (const CountKind& kind : kinds) {
    for (const Failure& failure : failures) {
      SCOPED_TRACE(std::string(kind.name) + ": " + failure.name);
      Agent agent;  // nothing cached yet
      agent.SetMainWindow(window_.hwnd);
      ASSERT_TRUE(service_.ForgetRequests());
      ASSERT_TRUE(service_.QueueCannedAnswer(kind.path, failure.status, failure.body, failure.contentType));
      const std::int64_t failed = kind.query(agent, kNoRecvDateText);
      // The next request of the same key is handled after it, and asks the
      // service again: the failure stored nothing.
      const std::int64_t next = kind.query(agent, kNoRecvDateText);
      EXPECT_EQ(CountFor(next), kind.submissions);
      EXPECT_EQ(RequestCount(kind.path), 2u);
      const std::vector<WPARAM> posted = PostedIds();
      EXPECT_EQ(std::count(posted.begin(), posted.end(), Carried(failed)), 0) << "the failure posted";
      agent.StopWorkThread();
    }
  }

  const Book book = SelfLearnBook();
  ASSERT_NE(book.productId, 0);
  const std::string key = Agent::SelfLearnKey(book.productId, book.classId);
  for (const Failure& failure : failures) {
    SCOPED_TRACE(std::string("self-study: ") + failure.name);
    Agent agent;
    agent.SetMainWindow(window_.hwnd);
    ASSERT_TRUE(service_.QueueCannedAnswer(kSelfLearnAddCountPath, failure.status, failure.body,
                                           failure.contentType));
    const std::int64_t failed = agent.QuerySelfLearnAddCount(book.productId, book.classId, kNoRecvDateText);
    // The unit-test request queued behind it ends after it.
    const std::int64_t after = agent.QueryUnitTestAddCount(codeId, classId, kNoRecvDateText);
    EXPECT_EQ(CountFor(after), unit.submissions);
    SelfLearnCountEntry entry;
    EXPECT_EQ(agent.GetSelfLearnCountCache(key, entry), 0);
    for (const Announcement& a : receiver_.got) EXPECT_NE(a.requestId, static_cast<std::int32_t>(failed));
    agent.StopWorkThread();
  }
  EXPECT_TRUE(window_.Got(kMsgStoreMessage).empty());
}

TEST_F(NewWorkAgentTest, MessagesCarryTheLowHalfOfTheRequestId) {
  const std::int64_t base = (std::int64_t{1} << 32) + 41;
  Agent::SetLastRequestIdForTesting(base - 1);
  const CountKind work = WorkKind();
  const CountKind unit = UnitTestKind();
  const std::int64_t workId = work.query(agent_, kNoRecvDateText);
  const std::int64_t unitId = unit.query(agent_, kNoRecvDateText);
  EXPECT_EQ(workId, base);
  EXPECT_EQ(unitId, base + 1) << "one counter for every kind";
  ASSERT_EQ(CountFor(unitId), unit.submissions);
  EXPECT_EQ(window_.Got(Agent::kMsgNewWorkResult),
            (std::vector<Received>{{Agent::kMsgNewWorkResult, 41, work.submissions},
                                   {Agent::kMsgNewWorkResult, 42, unit.submissions}}));
}

TEST_F(NewWorkAgentTest, WithoutAMainWindowAnswersAreKeptButNothingIsPostedOrStored) {
  Agent agent;
  std::int32_t codeId = 0;
  std::int32_t classId = 0;
  const CountKind unit = UnitTestKind(&codeId, &classId);
  const Book book = SelfLearnBook();
  ASSERT_NE(book.productId, 0);
  // Handled on this thread: done when the calls return.
  CReqPack count(Agent::kRequestUnitTestAddCount, codeId, classId, kNoRecvDateText);
  count.nValue2 = 77;
  agent.HandlePack(&count);
  CReqPack selfStudy(Agent::kRequestSelfLearnAddCount, book.productId, book.classId, kNoRecvDateText);
  selfStudy.nValue2 = 78;
  agent.HandlePack(&selfStudy);
  SelfLearnCountEntry entry;
  EXPECT_EQ(agent.GetSelfLearnCountCache(Agent::SelfLearnKey(book.productId, book.classId), entry), 1);
  EXPECT_FALSE(entry.results.empty());
  // Store ids run on: had the answer been stored, it would sit just below.
  const WPARAM probe = ZMsgObj::StoreMsg(sMsgInfo{});
  sMsgInfo left;
  if (probe > 1) {
    EXPECT_FALSE(ZMsgObj::TakeMsg(probe - 1, left)) << left.strName;
  }
  EXPECT_TRUE(ZMsgObj::TakeMsg(probe, left));

  // Told the window now, the agent answers from the entry stored before.
  agent.SetMainWindow(window_.hwnd);
  EXPECT_EQ(agent.GetMainWindow(), window_.hwnd);
  const std::int64_t told = unit.query(agent, kNoRecvDateText);
  EXPECT_EQ(CountFor(told), unit.submissions);
  EXPECT_EQ(RequestCount(kPaperAddCountPath), 1u);
  EXPECT_EQ(PostedIds(), std::vector<WPARAM>{Carried(told)});
  EXPECT_TRUE(receiver_.got.empty());
  agent.StopWorkThread();
}

// Resets of every other key on this thread while the worker inserts: every
// answer is the one the service gave, reset entries answer 0 and the others
// their count.
TEST_F(NewWorkAgentTest, ResetsRaceTheWorkersInsertsSafely) {
  constexpr int kQueries = 40;
  constexpr std::int32_t kClassId = 52011;
  for (int i = 0; i < kQueries; ++i)
    ASSERT_TRUE(service_.QueueCannedAnswer(kPaperAddCountPath, 200,
                                           service_test::SuccessWithData(std::to_string(100 + i))));
  std::vector<std::int64_t> ids;
  for (int i = 0; i < kQueries; ++i) ids.push_back(agent_.QueryUnitTestAddCount(i, kClassId, kNoRecvDateText));
  int resets = 0;
  ASSERT_TRUE(PumpUntil([&] {
    for (int i = 0; i < kQueries; i += 2) agent_.ResetUnitTestCount(i, kClassId);
    ++resets;
    return window_.Got(Agent::kMsgNewWorkResult).size() == kQueries;
  }, std::chrono::seconds(60)));
  EXPECT_GT(resets, 0);
  const std::vector<Received> answers = window_.Got(Agent::kMsgNewWorkResult);
  for (int i = 0; i < kQueries; ++i)
    EXPECT_EQ(answers[i], (Received{Agent::kMsgNewWorkResult, Carried(ids[i]), 100 + i})) << i;

  // A count is posted before it is stored: a request queued now is handled
  // after the last store. Then the even entries are reset once more, and
  // the odd ones, never reset, keep their counts.
  EXPECT_EQ(CountFor(agent_.QueryUnitTestAddCount(1, kClassId, kNoRecvDateText)), 101);
  for (int i = 0; i < kQueries; i += 2) agent_.ResetUnitTestCount(i, kClassId);
  for (int i = 0; i < kQueries; ++i) {
    const std::int64_t id = agent_.QueryUnitTestAddCount(i, kClassId, kNoRecvDateText);
    EXPECT_EQ(CountFor(id), i % 2 ? 100 + i : 0) << i;
  }
  EXPECT_EQ(RequestCount(kPaperAddCountPath), static_cast<std::size_t>(kQueries));
}

// ---- Request ids -----------------------------------------------------------------

// Run by the case below in a process of its own, so no other case has
// taken an id before.
TEST(NewWorkFirstIdChild, TheFirstRequestOfTheProcessIs1001) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by NewWorkRequestIds";
  // Offline the web client asks nothing; only the ids matter here.
  GetUserObj().SetOfflineFlag(1);
  EXPECT_EQ(Agent::LastRequestId(), 1000);
  Agent one;
  Agent two;
  EXPECT_EQ(one.QueryWorkAddCount("w1", kNoRecvDateText), 1001);
  EXPECT_EQ(two.QueryUnitTestAddCount(1, 2, kNoRecvDateText), 1002);
  EXPECT_EQ(GetNewWorkQueryAgent().QuerySelfLearnAddCount(3, 4, kNoRecvDateText), 1003);
  EXPECT_EQ(one.QueryUnitTestAddCount(1, 2, kNoRecvDateText), 1004);
  EXPECT_EQ(Agent::LastRequestId(), 1004);
  one.StopWorkThread();
  two.StopWorkThread();
  StopNewWorkQueryAgent();
}

TEST(NewWorkRequestIds, StartAt1001AndComeFromOneCounterForEveryAgent) {
  if (std::getenv(kChildVariable)) GTEST_SKIP();
  win::StartOptions options;
  options.environment = testenv::ChildSanitizerEnvironment();
  options.environment.push_back({kChildVariable, "1"});
  options.environment.push_back({"BRELO_TEST_CHILD", "1"});
  win::Process child = win::Process::Start(
      {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=NewWorkFirstIdChild.*"}, options);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  ASSERT_EQ(child.Wait(120'000), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitCode(), std::optional<int>(0)) << "see the child's output";
}

// ---- The listener set ------------------------------------------------------------

TEST(NewWorkListeners, EveryRegisteredListenerGetsTheLowIdZeroAndTheCount) {
  RecordingListener first;
  RecordingListener second;
  {
    RecordingListener gone;
    DispatchNewWorkResult(7, 0, 3);
    EXPECT_EQ(gone.calls, (std::vector<ListenerCall>{{7, 0, 3}}));
  }
  DispatchNewWorkResult(WPARAM{0xFFFFFFFFu}, 0, -1);
  UnRegisterNewWorkNotify(&second);
  DispatchNewWorkResult(9, 0, 0);
  EXPECT_EQ(first.calls, (std::vector<ListenerCall>{{7, 0, 3}, {0xFFFFFFFFu, 0, -1}, {9, 0, 0}}));
  EXPECT_EQ(second.calls, (std::vector<ListenerCall>{{7, 0, 3}, {0xFFFFFFFFu, 0, -1}}));
}

TEST(NewWorkListeners, AListenerMayUnregisterItselfAndOthersDuringItsCall) {
  // Whichever of the two is called first removes both; the other is not
  // called after its removal.
  std::unique_ptr<RecordingListener> a;
  std::unique_ptr<RecordingListener> b;
  auto removeBoth = [&] {
    UnRegisterNewWorkNotify(a.get());
    UnRegisterNewWorkNotify(b.get());
  };
  a = std::make_unique<RecordingListener>(removeBoth);
  b = std::make_unique<RecordingListener>(removeBoth);
  RecordingListener added;
  DispatchNewWorkResult(5, 0, 2);
  EXPECT_EQ(a->calls.size() + b->calls.size(), 1u);
  EXPECT_EQ(added.calls, (std::vector<ListenerCall>{{5, 0, 2}}));
  DispatchNewWorkResult(6, 0, 1);
  EXPECT_EQ(a->calls.size() + b->calls.size(), 1u);

  // A listener that registers a new one during the call does not deadlock.
  std::unique_ptr<RecordingListener> late;
  RecordingListener adder([&] {
    if (!late) late = std::make_unique<RecordingListener>();
  });
  DispatchNewWorkResult(8, 0, 4);
  ASSERT_NE(late, nullptr);
  DispatchNewWorkResult(9, 0, 5);
  EXPECT_EQ(late->calls.back(), (ListenerCall{9, 0, 5}));
}

TEST(NewWorkAgentPosts, PostResultReachesTheMainWindowOnlyOnceItIsSet) {
  RecordingWindow window;
  Agent agent;
  agent.PostResult(3, 0, 9);
  agent.SetMainWindow(window.hwnd);
  agent.PostResult(4, 1, 10);
  ASSERT_TRUE(PumpUntil([&] { return !window.Got(Agent::kMsgNewWorkResult).empty(); }));
  EXPECT_EQ(window.Got(Agent::kMsgNewWorkResult), (std::vector<Received>{{Agent::kMsgNewWorkResult, 4, 10}}));
  EXPECT_EQ(Agent::UnitTestKey(880, 52011), "CodeID=880@ClassID=52011");
}

}  // namespace
