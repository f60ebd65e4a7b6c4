// The teacher's classes, students and schools in the user object, and the
// service-state agent, against the stand-in: the agent's request ids,
// result keys and announcements; the rules of the class list; service texts
// rebuilt on every answer; and the lists used from several threads at once
// while the agent delivers (a case ThreadSanitizer watches).
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "userdata/server_state_query_agent.h"
#include "userdata/tests/user_obj_login_support.h"
#include "store/user_relation_db.h"

namespace {

namespace demo = standin::demo;

// One service-state announcement: the message name, its key as the request id, and its first data
// value as the result key used to collect the answer.
struct Announcement {
  std::string name;
  std::int32_t requestId;
  std::uintptr_t resultKey;
  bool operator==(const Announcement&) const = default;
};

// Records the service-state announcements and passes each on.
class AnnouncementRecorder : public ZMsgObj {
 public:
  // Both recording and Got take the mutex, so a copy never sees a half-added entry.
  int OnBroadcastMsg(sMsgInfo* msg) override {
    if (msg && msg->strName == kServiceStateResultMsg) {
      std::lock_guard lock(mutex_);
      got_.push_back({msg->strName, msg->nKey, msg->nData1});
    }
    return 1;
  }
  std::vector<Announcement> Got() const {
    std::lock_guard lock(mutex_);
    return got_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Announcement> got_;
};

// Pumps the test's thread until the agent's last announced id reaches requestId or 60 seconds
// pass. Since ids grow, a later announcement also satisfies the wait.
bool WaitForAnnouncement(const ZServerStateQueryAgent& agent, std::int32_t requestId) {
  return userdata_test::PumpUntil([&] { return agent.GetLastAnnouncedRequest() >= requestId; },
                                  std::chrono::seconds(60));
}

class ClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signin_test::LoadLinkedBrand();
    signin_test::LeaveEarlierCasesFolders();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    client_ = signin_test::DemoTeacherClient();
    ASSERT_NE(client_, nullptr);
    ASSERT_TRUE(OpenUserRelationDb(demo::kTeacherUserId));
    GetUserObj().DeleteClassObjects();
    GetUserObj().DeleteSchoolObjects();
  }

  // The students of a class as the service lists them, with the service
  // texts its state answer gives them.
  std::vector<ZStudentObj> ExpectedStudents(std::int32_t classId) {
    // Every member's id goes into the comma list, e.g. 5,6,9, so states are asked for all of them.
    // Only members with bit 1 of userRole become students.
    std::vector<ClassMemberRecord> members;
    EXPECT_EQ(client_->GetClassMembers(classId, members), 1);
    std::string ids;
    std::vector<ZStudentObj> students;
    for (const ClassMemberRecord& m : members) {
      ids += (ids.empty() ? "" : ",") + std::to_string(m.userId);
      if (m.userRole & 1) students.emplace_back(m);
    }
    std::vector<UserServiceState> states;
    client_->GetServiceState(ids, states);
    for (ZStudentObj& s : students) ZClassObj::UpdateStudentServiceState(states, s);
    return students;
  }

  // Waits until every class's last state query has been announced.
  void WaitForClassStates() {
    // Takes the highest pending query id over all classes; waiting for it also covers the lower
    // ones.
    std::int32_t last = 0;
    std::vector<ClassRecord> classes;
    GetUserObj().RefreshClassList(classes, false);
    for (const ClassRecord& c : classes)
      last = std::max(last, GetUserObj().GetClassById(c.classId)->GetPendingStateQuery());
    ASSERT_TRUE(WaitForAnnouncement(GetServerStateQueryAgent(), last));
  }

  // Workers end while the test's thread can still join them.
  void TearDown() override { GetUserObj().StopWorkThread(); }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  ZWebApiObj* client_ = nullptr;
};

// A new agent numbers its requests from 101, and its announcements carry result keys 1 and 2.
// Other agents may announce to the recorder too, so only this agent's ids are kept.
TEST_F(ClassesTest, TheAgentNumbersRequestsFrom101AndHandsEachResultOutOnce) {
  AnnouncementRecorder recorder;
  ZServerStateQueryAgent agent;
  const std::int32_t empty = agent.QueryServiceState("");
  const std::string ids = std::to_string(demo::kFirstStudentUserId) + "," + std::to_string(demo::kFirstStudentUserId + 1);
  const std::int32_t two = agent.QueryServiceState(ids);
  EXPECT_EQ(empty, 101);
  EXPECT_EQ(two, 102);
  ASSERT_TRUE(WaitForAnnouncement(agent, two));

  std::vector<Announcement> mine;
  for (const Announcement& a : recorder.Got())
    if (a.requestId == empty || a.requestId == two) mine.push_back(a);
  ASSERT_EQ(mine, (std::vector<Announcement>{{kServiceStateResultMsg, 101, 1}, {kServiceStateResultMsg, 102, 2}}));

  // Starting with a stale entry shows that collecting replaces the list rather than appending to
  // it.
  std::vector<UserServiceState> results{{7, {}}};
  EXPECT_EQ(agent.GetServiceState(1, results), 1);
  EXPECT_TRUE(results.empty()) << "an empty list is queried and announced empty";
  std::vector<UserServiceState> expected;
  client_->GetServiceState(ids, expected);
  results.clear();
  EXPECT_EQ(agent.GetServiceState(2, results), 1);
  EXPECT_EQ(results, expected);
  EXPECT_EQ(agent.GetServiceState(2, results), 0) << "each answer can be taken once";
  EXPECT_EQ(agent.GetServiceState(99, results), 0);

  // StoreResult files a result under the next key, 3, which can be collected like a query's
  // answer.
  EXPECT_EQ(agent.StoreResult({{5, {}}}), 3);
  results.clear();
  EXPECT_EQ(agent.GetServiceState(3, results), 1);
  EXPECT_EQ(results, (std::vector<UserServiceState>{{5, {}}}));
}

// Another agent, made and ended, leaves the process-wide one what stops it:
// the user object's stop ends that agent's worker after the query in
// progress, and the query queued behind it waits for the next start.
TEST_F(ClassesTest, AnotherAgentsEndLeavesTheProcessWideWorkerToTheUserObjectsStop) {
  constexpr char kStatePath[] = "/v4/relation/user/get_service_state";
  ZServerStateQueryAgent& agent = GetServerStateQueryAgent();
  { ZServerStateQueryAgent other; }
  const std::string ids = std::to_string(demo::kFirstStudentUserId);
  // Queries an earlier case's stop left queued go first; the held one is ours.
  ASSERT_TRUE(WaitForAnnouncement(agent, agent.QueryServiceState(ids)));
  ASSERT_TRUE(service_.HoldNext(kStatePath));
  const std::int32_t held = agent.QueryServiceState(ids);
  ASSERT_GT(held, 0);
  // Waiting until the request is held makes sure the worker is inside held before queued is added.
  ASSERT_TRUE(service_.WaitUntilHeld(kStatePath));
  const std::int32_t queued = agent.QueryServiceState(ids);
  ASSERT_GT(queued, held);

  std::atomic<bool> stopping{false};
  std::atomic<std::int32_t> announcedWhenStopped{-1};
  // StopWorkThread blocks until the query in hand finishes, so it runs on its own thread while
  // this one pumps and releases the held request.
  std::thread stopper([&] {
    stopping.store(true);
    GetUserObj().StopWorkThread();
    announcedWhenStopped.store(agent.GetLastAnnouncedRequest());
  });
  // The held request is released only after the stopper has started, so the stop is already under
  // way when held finishes.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return stopping.load(); }));
  ASSERT_TRUE(service_.Release(kStatePath));
  stopper.join();
  EXPECT_EQ(announcedWhenStopped.load(), held)
      << "the stop waited for the query in progress and no later one was taken";
  ASSERT_TRUE(WaitForAnnouncement(agent, held));
  EXPECT_EQ(agent.GetLastAnnouncedRequest(), held);

  // The next query starts the worker again, and the queued one goes first.
  const std::int32_t next = agent.QueryServiceState(ids);
  // Waiting for next, the later id, also covers the queued query taken before it.
  ASSERT_TRUE(WaitForAnnouncement(agent, next));
}

// Only the answer entry whose id matches the student counts. VIP entries are kept and named in the
// opened text, joined by /, whether expired or not. Non-VIP entries are kept and named in the
// trial text only while unexpired.
TEST(StudentServiceState, TextsAreRebuiltFromEachAnswer) {
  auto entry = [](const char* name, bool vip, bool expired) {
    UserServiceRecord r;
    r.ServiceTypeName = name;
    r.IsVip = vip;
    r.bExpired = expired;
    return r;
  };
  struct Case {
    const char* what;
    std::vector<UserServiceRecord> entries;
    std::string opened;
    std::string trial;
    std::size_t kept;
  };
  const Case cases[] = {
      {"two VIPs", {entry("VIP", true, false), entry("听说", true, true)}, "VIP/听说", "", 2},
      {"trial and expired", {entry("阅读", false, false), entry("过期", false, true)}, "", "阅读", 1},
      {"one of each", {entry("A", true, false), entry("B", false, false), entry("C", false, true)}, "A", "B", 2},
      {"nothing active", {entry("C", false, true)}, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZStudentObj student;
    student.userId = 42;
    const std::vector<UserServiceState> answer{{41, {entry("other", true, false)}}, {42, c.entries}};
    // Two rounds with the same answer: the second would show repeated names if the texts were
    // appended to instead of rebuilt.
    for (int round = 0; round < 2; ++round) {
      ZClassObj::UpdateStudentServiceState(answer, student);
      EXPECT_EQ(student.openedServiceNames, c.opened) << "round " << round;
      EXPECT_EQ(student.trialServiceNames, c.trial) << "round " << round;
      EXPECT_EQ(student.hasOpenedServices, c.opened.empty() ? 0 : 1);
      EXPECT_EQ(student.hasTrialServices, c.trial.empty() ? 0 : 1);
      EXPECT_EQ(student.services.size(), c.kept);
    }
  }
  ZStudentObj untouched;
  untouched.userId = 7;
  untouched.openedServiceNames = "kept";
  ZClassObj::UpdateStudentServiceState({{8, {entry("X", true, false)}}}, untouched);
  EXPECT_EQ(untouched.openedServiceNames, "kept") << "no answer for the student: unchanged";
}

// Of the four listed elements, 62 (role 1) is dropped and the second 61 is a duplicate, leaving 61
// and 63 in list order; roles 2 and 3 both pass.
TEST_F(ClassesTest, OnlyClassesWithTheTeacherRoleBecomeClassObjectsAndNoneTwice) {
  auto element = [](int id, int type, int role) {
    return "{\"classId\":" + std::to_string(id) + ",\"classType\":" + std::to_string(type) +
           ",\"userRole\":" + std::to_string(role) + ",\"className\":\"班" + std::to_string(id) +
           "\",\"classAvatar\":\"\",\"gradeId\":3}";
  };
  const std::string body = "{\"ret\":0,\"errcode\":0,\"msg\":\"success\",\"data\":[" + element(61, 1, 2) + "," +
                           element(62, 1, 1) + "," + element(63, 6, 3) + "," + element(61, 1, 2) + "]}";
  ASSERT_TRUE(service_.QueueCannedAnswer("/v4/relation/class/get_my_classes", 200, body));
  std::vector<ClassRecord> classes;
  ASSERT_EQ(GetUserObj().RefreshClassList(classes, true), 1);
  std::vector<std::int32_t> ids;
  for (const ClassRecord& c : classes) ids.push_back(c.classId);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{61, 63}));

  // Appending a class already held answers 1 and adds no object, so the count stays 2.
  EXPECT_EQ(GetUserObj().AppendClassObj(classes.front()), 1);
  EXPECT_EQ(GetUserObj().GetClassCount(), 2u);
}

// With the list fetched and the recorded requests cleared, creating a class adds its record
// directly. No list request follows, and the count grows by one.
TEST_F(ClassesTest, ACreatedClassIsAppendedWithoutFetchingTheList) {
  std::vector<ClassRecord> before;
  ASSERT_EQ(GetUserObj().RefreshClassList(before, true), 1);
  ASSERT_TRUE(service_.ForgetRequests());
  ClassCreateParams params{"四年级(3)班", 2, 1104, demo::kSchoolIds[0]};
  NewClassRecord created;
  ASSERT_EQ(GetUserObj().CreateClass(params, created), "success");
  EXPECT_TRUE(service_.RequestsTo("/v4/relation/class/get_my_classes").empty());
  ClassRecord record;
  ASSERT_TRUE(GetUserObj().GetClassRecord(created.classId, record));
  EXPECT_EQ(record.className, "四年级(3)班");
  EXPECT_EQ(record.classType, 6);
  EXPECT_EQ(record.userRole, 2);
  EXPECT_EQ(GetUserObj().GetClassCount(), before.size() + 1);
}

// A class object made on its own starts a state query when fetching members. Its id, above 100,
// comes from the process-wide agent's numbering.
TEST_F(ClassesTest, AnAnnouncementOfAnotherRequestIsPassedOn) {
  const auto demoClass = signin_test::DemoTeacherClasses(*client_).front();
  ClassRecord record;
  record.classId = demoClass.classId;
  ZClassObj classObj(record);
  ASSERT_EQ(classObj.FetchMembers(), 1);
  const std::int32_t pending = classObj.GetPendingStateQuery();
  ASSERT_GT(pending, 100);
  ASSERT_TRUE(WaitForAnnouncement(GetServerStateQueryAgent(), pending));
  // A state result for another request and a message with another name are both answered 1 and
  // leave the students as fetched.
  sMsgInfo other;
  other.strName = kServiceStateResultMsg;
  other.nKey = pending + 1000;
  EXPECT_EQ(classObj.OnMsg(other), 1);
  sMsgInfo renamed;
  renamed.strName = "别的消息";
  renamed.nKey = pending;
  EXPECT_EQ(classObj.OnMsg(renamed), 1);
  EXPECT_EQ(static_cast<std::int32_t>(classObj.GetStudentCount()), demoClass.studentCount);
}

// One thread refreshes the list four times, alternating the second argument true and false, and
// fetches every class's members. Meanwhile two readers copy classes, students and schools until it
// is done.
TEST_F(ClassesTest, ListsServeSeveralThreadsWhileTheAgentDeliversAndTextsNeverRepeat) {
  std::vector<ClassRecord> classes;
  ASSERT_EQ(GetUserObj().RefreshClassList(classes, true), 1);
  ASSERT_FALSE(classes.empty());

  std::atomic<bool> done{false};
  std::atomic<int> readerRounds{0};
  std::thread refresher([&] {
    for (int round = 0; round < 4; ++round) {
      std::vector<ClassRecord> fresh;
      GetUserObj().RefreshClassList(fresh, round % 2 == 0);
      for (const ClassRecord& c : fresh) GetUserObj().FetchClassMembers(c.classId);
    }
    done.store(true);
  });
  auto reader = [&] {
    while (!done.load()) {
      std::vector<ClassRecord> seen;
      GetUserObj().RefreshClassList(seen, false);
      for (const ClassRecord& c : seen) {
        std::vector<ZStudentObj> students;
        GetUserObj().CopyClassStudents(students, c.classId);
        ZStudentObj student;
        if (!students.empty()) GetUserObj().FindClassStudent(c.classId, students.front().userId, student);
        ClassRecord copy;
        GetUserObj().GetClassRecord(c.classId, copy);
      }
      std::vector<SchoolRecord> schools;
      GetUserObj().GetSchoolList(schools);
      ++readerRounds;
    }
  };
  std::thread readerA(reader);
  std::thread readerB(reader);
  refresher.join();
  readerA.join();
  readerB.join();
  EXPECT_GT(readerRounds.load(), 0);

  // Once every state answer has arrived, each class's students must equal the service's own list,
  // with texts rebuilt from its state answer.
  WaitForClassStates();
  bool anyService = false;
  for (const ClassRecord& c : classes) {
    const std::vector<ZStudentObj> expected = ExpectedStudents(c.classId);
    std::vector<ZStudentObj> students;
    ASSERT_EQ(GetUserObj().CopyClassStudents(students, c.classId), 1);
    EXPECT_EQ(students, expected) << c.className;
    for (const ZStudentObj& s : students) anyService |= s.hasOpenedServices || s.hasTrialServices;
  }
  EXPECT_TRUE(anyService) << "the demo students have services, or the texts were never tested";

  // A second answer for the same students rebuilds their texts.
  for (const ClassRecord& c : classes) GetUserObj().FetchClassMembers(c.classId);
  WaitForClassStates();
  for (const ClassRecord& c : classes) {
    std::vector<ZStudentObj> students;
    GetUserObj().CopyClassStudents(students, c.classId);
    EXPECT_EQ(students, ExpectedStudents(c.classId)) << c.className;
  }
}

// Looks for a service type that one student holds as VIP and another as non-VIP, then for a
// student without that type, to build a canned members answer.
TEST_F(ClassesTest, WorkMembersCarryTheStateOfTheirStudentsServiceAndAreCachedPerWork) {
  std::vector<ClassRecord> classes;
  ASSERT_EQ(GetUserObj().RefreshClassList(classes, true), 1);
  const std::int32_t classId = classes.front().classId;
  ASSERT_EQ(GetUserObj().FetchClassMembers(classId), 1);
  WaitForClassStates();
  std::vector<ZStudentObj> students;
  ASSERT_EQ(GetUserObj().CopyClassStudents(students, classId), 1);

  // A service type some student has as VIP and another has on trial.
  const ZStudentObj* vip = nullptr;
  const ZStudentObj* trial = nullptr;
  const ZStudentObj* without = nullptr;
  std::int32_t type = 0;
  for (const ZStudentObj& a : students) {
    for (const UserServiceRecord& e : a.services) {
      if (!e.IsVip) continue;
      for (const ZStudentObj& b : students) {
        auto same = std::find_if(b.services.begin(), b.services.end(),
                                 [&](const UserServiceRecord& f) { return f.ServiceType == e.ServiceType; });
        if (same != b.services.end() && !same->IsVip && !trial) {
          vip = &a;
          trial = &b;
          type = e.ServiceType;
        }
      }
    }
  }
  ASSERT_TRUE(vip && trial) << "the demo class has VIP and trial students of one service";
  for (const ZStudentObj& s : students) {
    if (std::none_of(s.services.begin(), s.services.end(),
                     [&](const UserServiceRecord& e) { return e.ServiceType == type; }))
      without = &s;
  }
  ASSERT_TRUE(without);

  auto member = [](std::int32_t id) {
    return "{\"userId\":\"" + std::to_string(id) + "\",\"userName\":\"u" + std::to_string(id) + "\"}";
  };
  // The answer lists vip, trial, without, vip again and an unknown id, with each userId as a
  // string.
  const std::string body = "{\"ret\":0,\"errcode\":0,\"msg\":\"success\",\"data\":[" + member(vip->userId) + "," +
                           member(trial->userId) + "," + member(without->userId) + "," + member(vip->userId) + "," +
                           member(99999999) + "]}";
  ASSERT_TRUE(service_.QueueCannedAnswer("/v2/vestrawork/work_members", 200, body));
  // Starts with a stale entry, which the answer replaces.
  std::vector<WorkMemberRecord> members{{1, "stale", 5}};
  GetUserObj().GetWorkMembers("work-77", members, classId, type);
  std::vector<std::pair<std::int32_t, std::int32_t>> states;
  for (const WorkMemberRecord& m : members) states.emplace_back(m.userId, m.state);
  // VIP gives 2, non-VIP gives 1 and no entry of the type gives 0; the repeated vip and the
  // unknown id also get 0.
  EXPECT_EQ(states, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                        {vip->userId, 2}, {trial->userId, 1}, {without->userId, 0}, {vip->userId, 0}, {99999999, 0}}))
      << "a student answers for its first member only";

  // The same work id again is served from the cache, so the service sees one request in all.
  std::vector<WorkMemberRecord> again;
  GetUserObj().GetWorkMembers("work-77", again, classId, type);
  EXPECT_EQ(again, members);
  EXPECT_EQ(service_.RequestsTo("/v2/vestrawork/work_members").size(), 1u) << "the second answer is the cached one";

  // An empty work id sends nothing and leaves the list as passed.
  std::vector<WorkMemberRecord> untouched{{1, "kept", 5}};
  GetUserObj().GetWorkMembers("", untouched, classId, type);
  EXPECT_EQ(untouched, (std::vector<WorkMemberRecord>{{1, "kept", 5}}));
}

TEST_F(ClassesTest, WithAMainWindowTheStateArrivesOnItsThreadAndTheClassAnnouncesItsUpdate) {
  struct Update {
    std::string name;
    std::int32_t classId;
    std::thread::id thread;
  };
  // mutex and updates are declared before the recorder, so they outlive it.
  std::mutex mutex;
  std::vector<Update> updates;
  class UpdateRecorder : public ZMsgObj {
   public:
    UpdateRecorder(std::mutex& m, std::vector<Update>& u) : mutex_(m), updates_(u) {}
    int OnBroadcastMsg(sMsgInfo* msg) override {
      if (msg && msg->strName == kStudentServiceUpdatedMsg) {
        std::lock_guard lock(mutex_);
        updates_.push_back({msg->strName, msg->nKey, std::this_thread::get_id()});
      }
      return 1;
    }

   private:
    std::mutex& mutex_;
    std::vector<Update>& updates_;
  } recorder(mutex, updates);

  // The main window hands every stored record to the receivers, as the
  // main frame does.
  userdata_test::RecordingWindow mainWindow([](const userdata_test::Received& got) {
    // The stored record goes to DispatchMsg with lParam first, then wParam.
    if (got.msg == kMsgStoreMessage) ZMsgObj::DispatchMsg(got.lParam, got.wParam);
  });
  ZMsgObj::SetMainWnd(mainWindow.hwnd);
  // Resets the main window even when an assertion leaves the test early, so later cases never use
  // this test's window.
  struct ResetMainWnd {
    ~ResetMainWnd() { ZMsgObj::SetMainWnd(nullptr); }
  } reset;

  std::vector<ClassRecord> classes;
  ASSERT_EQ(GetUserObj().RefreshClassList(classes, true), 1);
  const std::int32_t classId = classes.front().classId;
  ASSERT_EQ(GetUserObj().FetchClassMembers(classId), 1);
  // The update can only be delivered while this thread pumps the main window's messages.
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] {
        std::lock_guard lock(mutex);
        return !updates.empty();
      },
      std::chrono::seconds(60)));
  std::lock_guard lock(mutex);
  // Exactly one update, keyed by the class id, for the single member fetch.
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].classId, classId);
  EXPECT_EQ(updates[0].thread, std::this_thread::get_id()) << "delivered on the main window's thread";
  std::vector<ZStudentObj> students;
  GetUserObj().CopyClassStudents(students, classId);
  EXPECT_EQ(students, ExpectedStudents(classId));
}

TEST_F(ClassesTest, KickedOutStudentsLeaveTheClassRefusedIdsComeBackAndAnApplyBringsOneBack) {
  std::vector<ClassRecord> classes;
  ASSERT_EQ(GetUserObj().RefreshClassList(classes, true), 1);
  const std::int32_t classId = classes.front().classId;
  std::vector<ZStudentObj> students;
  ASSERT_EQ(GetUserObj().GetClassStudents(students, classId), 1);
  ASSERT_GE(students.size(), 2u);
  const std::int32_t leaving = students[1].userId;
  std::shared_ptr<ZClassObj> classObj = GetUserObj().GetClassById(classId);
  ASSERT_TRUE(classObj);

  // ids is both input and output: the kicked student is removed from it and the refused unknown id
  // is handed back.
  std::vector<std::int32_t> ids{leaving, 99999999};
  ASSERT_EQ(classObj->KickOutMember(ids), 1);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{99999999})) << "only the refused id is handed back";
  ZStudentObj found;
  EXPECT_FALSE(classObj->FindStudent(leaving, found));
  EXPECT_EQ(classObj->GetStudentCount(), students.size() - 1);

  // Applying to join brings the student back and the count returns to its first value; a class the
  // teacher does not have gives an empty answer.
  EXPECT_EQ(GetUserObj().ApplyJoinClass(classId, leaving), "success");
  EXPECT_EQ(GetUserObj().FindClassStudent(classId, leaving, found), 1);
  EXPECT_EQ(found.userId, leaving);
  EXPECT_EQ(classObj->GetStudentCount(), students.size());
  EXPECT_EQ(GetUserObj().ApplyJoinClass(424242, leaving), "") << "no such class";
  // Waits for the classes' pending state queries to be announced before TearDown stops the
  // workers.
  WaitForClassStates();
}

}  // namespace
