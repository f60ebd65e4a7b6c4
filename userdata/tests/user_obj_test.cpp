// Tests of the user object: jobs run one at a time on its worker in queue
// order, codes without a handler are logged and dropped, results reach the
// registered windows that still exist, the refused-token notice is sent and
// waited for while windows come and go on another thread, the timer queues
// the unread-message job on its schedule, and stopping (or destroying) the
// object ends a worker that is blocked sending to the stopping thread.
// The test's main thread plays the UI thread.
#include "userdata/user_obj.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "shell/log_file.h"
#include "testing/test_env.h"
#include "userdata/tests/user_obj_test_support.h"

namespace {

using userdata_test::PumpUntil;
using userdata_test::Received;
using userdata_test::RecordingWindow;

constexpr auto kPatience = std::chrono::seconds(10);
const CReqPack kUnreadJob(ZUserObj::kJobQueryUnreadMsgCount, 0, 0);

std::vector<WPARAM> WParams(const std::vector<Received>& received) {
  std::vector<WPARAM> values;
  for (const Received& r : received) values.push_back(r.wParam);
  return values;
}

// The lines of the user log after the marker line, without their stamps.
std::vector<std::string> UserLogLinesAfter(const std::string& path, const std::string& marker) {
  std::vector<std::string> lines;
  bool seen = false;
  const std::string text = testenv::ReadFile(path);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line = line.substr(line.find(':') + 1);
    if (seen) lines.push_back(line);
    if (line == marker) seen = true;
    start = end + 2;
  }
  return lines;
}

TEST(UserObjJobs, RunOneAtATimeOnOneWorkerInQueueOrderAndCodesWithoutHandlerAreLoggedAndDropped) {
  const std::string logPath = testenv::MakeTempDir("log") + "/user.txt";
  ASSERT_TRUE(UserLog().Open(logPath));
  const std::string marker = "jobs test " + std::to_string(reinterpret_cast<std::uintptr_t>(&logPath));
  UserLog().WriteLog(marker);

  ZUserObj user;
  RecordingWindow window;
  user.AddRegisteredWindow(window.hwnd);
  std::mutex mutex;
  std::vector<std::thread::id> threads;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  long calls = 0;
  user.SetUnreadMsgCountQuery([&](const std::string&, long& count) {
    if (++inside > 1) overlapped = true;
    {
      std::lock_guard lock(mutex);
      threads.push_back(std::this_thread::get_id());
      count = ++calls;
    }
    UserLog().WriteLog("query " + std::to_string(count));
    --inside;
    return true;
  });

  const std::int32_t codes[] = {106, 99, 106, 108, 101, 102, 106, 103, 104, 105, 107, 106};
  for (std::int32_t code : codes) ASSERT_TRUE(user.PostJob(CReqPack(code, 0, 0)));
  ASSERT_TRUE(PumpUntil([&] { return window.Got(ZUserObj::kMsgUnreadMsgCount).size() == 4; }));
  user.StopWorkThread();

  EXPECT_EQ(WParams(window.Got(ZUserObj::kMsgUnreadMsgCount)), (std::vector<WPARAM>{1, 2, 3, 4}));
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(threads.size(), 4u);
  for (const std::thread::id& id : threads) {
    EXPECT_EQ(id, threads[0]);
    EXPECT_NE(id, std::this_thread::get_id());
  }
  const std::string dropped = "任务队列:没有处理的任务代码:";
  // The collection jobs (101 to 103) run and find no collection of their
  // key; the delete jobs (104, 105) find no task and do nothing.
  EXPECT_EQ(UserLogLinesAfter(logPath, marker),
            (std::vector<std::string>{"query 1", dropped + "99", "query 2", dropped + "108",
                                      "-----------------开始收取作业:WorkID=",
                                      "-----------------开始收取单元测试作业:ClassID=0  CodeID=0", "query 3",
                                      "-----------------开始收取自主练习作业:ClassID=0  lpstrCid=  lpstrPackageID=0",
                                      dropped + "107", "query 4"}));
}

TEST(UserObjWindows, PostsReachEveryRegisteredWindowThatStillExistsOnce) {
  ZUserObj user;
  EXPECT_EQ(user.PostToWindows(ZUserObj::kMsgLocalDeleteDone, 1, 2), 0);  // nobody registered

  RecordingWindow first;
  RecordingWindow second;
  RecordingWindow gone;
  user.AddRegisteredWindow(first.hwnd);
  user.AddRegisteredWindow(first.hwnd);  // a second add keeps one entry
  user.AddRegisteredWindow(gone.hwnd);
  user.AddRegisteredWindow(second.hwnd);
  user.AddRegisteredWindow(nullptr);
  EXPECT_EQ(user.GetRegisteredWindows(), (std::vector<HWND>{first.hwnd, gone.hwnd, second.hwnd}));
  gone.Destroy();  // destroyed without leaving the registry

  EXPECT_EQ(user.PostToWindows(ZUserObj::kMsgLocalDeleteDone, 7, 8), 1);
  win::PumpMessages();
  const std::vector<Received> expected{{ZUserObj::kMsgLocalDeleteDone, 7, 8}};
  EXPECT_EQ(first.Got(ZUserObj::kMsgLocalDeleteDone), expected);
  EXPECT_EQ(second.Got(ZUserObj::kMsgLocalDeleteDone), expected);

  user.RemoveRegisteredWindow(first.hwnd);
  user.RemoveRegisteredWindow(second.hwnd);
  EXPECT_EQ(user.PostToWindows(ZUserObj::kMsgLocalDeleteDone, 9, 9), 0);  // only the dead one is left
  win::PumpMessages();
  EXPECT_EQ(first.Got(ZUserObj::kMsgLocalDeleteDone).size(), 1u);
}

// The notice comes from the user object's worker, as a refused web call
// there makes it; meanwhile another thread keeps registering, answering
// and unregistering windows of its own.
TEST(UserObjWindows, TokenNoticeIsSentAndWaitedForWhileAnotherThreadRegistersAndUnregistersWindows) {
  ZUserObj user;
  std::atomic<int> mainReceived{0};
  RecordingWindow mainWindow([&](const Received& r) {
    if (r.msg == ZUserObj::kMsgTokenInvalid) ++mainReceived;
  });
  user.AddRegisteredWindow(mainWindow.hwnd);

  constexpr int kNotices = 150;
  std::atomic<int> notices{0};
  std::atomic<int> notWaitedFor{0};
  user.SetUnreadMsgCountQuery([&](const std::string&, long&) {
    const int before = mainReceived.load();
    user.NotifyTokenInvalid();
    if (mainReceived.load() != before + 1) ++notWaitedFor;
    ++notices;
    return false;
  });

  std::atomic<bool> stop{false};
  std::atomic<int> registrations{0};
  std::atomic<int> otherReceived{0};
  std::thread registrar([&] {
    while (!stop) {
      RecordingWindow other([&](const Received& r) {
        if (r.msg == ZUserObj::kMsgTokenInvalid) ++otherReceived;
      });
      user.AddRegisteredWindow(other.hwnd);
      ++registrations;
      win::PumpMessages();
      user.RemoveRegisteredWindow(other.hwnd);
      win::PumpMessages();
    }
  });

  ASSERT_TRUE(PumpUntil([&] { return registrations.load() > 0; }));
  for (int i = 0; i < kNotices; ++i) ASSERT_TRUE(user.PostJob(kUnreadJob));
  const bool allSent = PumpUntil([&] { return notices.load() == kNotices; });
  stop = true;
  registrar.join();
  ASSERT_TRUE(allSent);

  EXPECT_EQ(mainReceived.load(), kNotices);
  EXPECT_EQ(notWaitedFor.load(), 0);
  const std::vector<Received> got = mainWindow.Got(ZUserObj::kMsgTokenInvalid);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), (Received{ZUserObj::kMsgTokenInvalid, 0, 0}));
  EXPECT_LE(otherReceived.load(), kNotices);
  EXPECT_EQ(user.GetRegisteredWindows(), std::vector<HWND>{mainWindow.hwnd});
}

TEST(UserObjWindows, TokenNoticeSkipsWindowsThatNoLongerExistAndGoesToEachLiveOneOnce) {
  ZUserObj user;
  RecordingWindow live;
  RecordingWindow gone;
  user.AddRegisteredWindow(gone.hwnd);
  user.AddRegisteredWindow(live.hwnd);
  gone.Destroy();
  user.NotifyTokenInvalid();  // on the windows' own thread: answered at once
  EXPECT_EQ(live.Got(ZUserObj::kMsgTokenInvalid), (std::vector<Received>{{ZUserObj::kMsgTokenInvalid, 0, 0}}));
}

// How the worker is ended: by the shutdown's stop, or by the destructor.
enum class Ending { kStopWorkThread, kDestroy };

void PrintTo(Ending ending, std::ostream* out) { *out << (ending == Ending::kDestroy ? "destroy" : "stop"); }

class UserObjShutdown : public ::testing::TestWithParam<Ending> {};

TEST_P(UserObjShutdown, EndsAWorkerBlockedInASendToTheEndingThread) {
  auto user = std::make_unique<ZUserObj>();
  ZUserObj* const self = user.get();  // the pointer stays valid while the destructor joins
  RecordingWindow window;
  user->AddRegisteredWindow(window.hwnd);
  std::binary_semaphore entered{0};
  std::atomic<bool> returned{false};
  user->SetUnreadMsgCountQuery([&, self](const std::string&, long&) {
    entered.release();
    self->NotifyTokenInvalid();  // this thread pumps nothing: only the join can answer
    returned = true;
    return false;
  });
  ASSERT_TRUE(user->PostJob(kUnreadJob));
  ASSERT_TRUE(user->PostJob(CReqPack(ZUserObj::kJobQueryUnreadMsgCount, 1, 0)));  // waits behind it
  ASSERT_TRUE(entered.try_acquire_for(kPatience));

  if (GetParam() == Ending::kStopWorkThread) {
    user->StopWorkThread();
    EXPECT_TRUE(user->IsJobQueued(CReqPack(ZUserObj::kJobQueryUnreadMsgCount, 1, 0)));  // kept for a restart
  } else {
    user.reset();
  }
  EXPECT_TRUE(returned);
  EXPECT_EQ(window.Got(ZUserObj::kMsgTokenInvalid).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Endings, UserObjShutdown, ::testing::Values(Ending::kStopWorkThread, Ending::kDestroy),
                         [](const auto& info) { return info.param == Ending::kDestroy ? "Destroy" : "Stop"; });

TEST(UserObjUnreadQuery, PostsTheCountOnlyWhenTheQuerySucceedsWithAtLeastOne) {
  struct Case {
    const char* what;
    bool setQuery;
    bool succeeds;
    long count;
    bool posts;
  };
  const Case cases[] = {
      {"three unread", true, true, 3, true},   {"one unread", true, true, 1, true},
      {"none unread", true, true, 0, false},   {"negative count", true, true, -2, false},
      {"query failed", true, false, 5, false}, {"no web client yet", false, false, 0, false},
  };
  for (const Case& c : cases) {
    ZUserObj user;
    RecordingWindow window;
    user.AddRegisteredWindow(window.hwnd);
    std::string brandSeen;
    if (c.setQuery) {
      user.SetUnreadMsgCountQuery([&](const std::string& brand, long& count) {
        brandSeen = brand;
        count = c.count;
        return c.succeeds;
      });
    }
    user.StartTimer("4521");
    user.KillUnreadMsgTimer();
    EXPECT_TRUE(user.DoQueryUnreadMsgCount()) << c.what;
    win::PumpMessages();
    const std::vector<Received> expected =
        c.posts ? std::vector<Received>{{ZUserObj::kMsgUnreadMsgCount, static_cast<WPARAM>(c.count), 0}}
                : std::vector<Received>{};
    EXPECT_EQ(window.Got(ZUserObj::kMsgUnreadMsgCount), expected) << c.what;
    if (c.setQuery) {
      EXPECT_EQ(brandSeen, "4521") << c.what;
    }
  }
}

class UserObjTimer : public ::testing::Test {
 protected:
  void SetUp() override { win::SetClockForTesting(&clock); }
  void TearDown() override {
    user.KillUnreadMsgTimer();
    user.StopWorkThread();
    win::SetClockForTesting(nullptr);
  }

  // Moves time on and lets due timers tick on this thread.
  void Advance(std::uint64_t ms) {
    clock.Advance(ms);
    win::PumpMessages();
  }

  // Whether job 106 was queued by now: a queued job either still waits or
  // runs, or it has already called the query. Asked in that order, so a
  // job that ends in between is still seen.
  long QueriesSoFar() {
    if (user.IsJobQueued(kUnreadJob)) return -1;
    return queries.load();
  }

  win::ManualClock clock;
  ZUserObj user;
  std::atomic<long> queries{0};
};

TEST_F(UserObjTimer, QueuesJob106FirstAfter10000MsThenEvery900000Ms) {
  RecordingWindow window;
  user.AddRegisteredWindow(window.hwnd);
  std::mutex mutex;
  std::vector<std::string> brands;
  user.SetUnreadMsgCountQuery([&](const std::string& brand, long& count) {
    std::lock_guard lock(mutex);
    brands.push_back(brand);
    count = ++queries;
    return true;
  });
  user.StartTimer("77");
  ASSERT_NE(user.GetUnreadMsgTimerId(), 0u);

  struct Step {
    std::uint64_t advanceMs;
    long queriesAfter;
  };
  const Step steps[] = {{9'999, 0}, {1, 1}, {899'999, 1}, {1, 2}, {900'000, 3}, {450'000, 3}, {450'000, 4}};
  UINT_PTR periodicId = 0;
  long expected = 0;
  for (const Step& step : steps) {
    Advance(step.advanceMs);
    if (step.queriesAfter > expected) {
      expected = step.queriesAfter;
      ASSERT_TRUE(PumpUntil([&] { return QueriesSoFar() == expected; })) << "at " << clock.NowMs();
      ASSERT_TRUE(PumpUntil([&] { return window.Got(ZUserObj::kMsgUnreadMsgCount).size() == std::size_t(expected); }));
      if (expected == 1) periodicId = user.GetUnreadMsgTimerId();
      EXPECT_EQ(user.GetUnreadMsgTimerId(), periodicId) << "later ticks leave the timer as it is";
    } else {
      EXPECT_EQ(QueriesSoFar(), expected) << "at " << clock.NowMs();
    }
  }
  EXPECT_EQ(WParams(window.Got(ZUserObj::kMsgUnreadMsgCount)), (std::vector<WPARAM>{1, 2, 3, 4}));

  // A second start keeps the running timer and its schedule, but the text.
  user.StartTimer("78");
  EXPECT_EQ(user.GetUnreadMsgTimerId(), periodicId);
  Advance(899'999);
  EXPECT_EQ(QueriesSoFar(), 4);
  Advance(1);
  ASSERT_TRUE(PumpUntil([&] { return QueriesSoFar() == 5; }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(brands, (std::vector<std::string>{"77", "77", "77", "77", "78"}));
}

TEST_F(UserObjTimer, TicksOfOtherTimersAreIgnoredAndAKilledTimerQueuesNothing) {
  user.SetUnreadMsgCountQuery([&](const std::string&, long&) {
    ++queries;
    return false;
  });
  user.OnTimer(0, 0);  // no timer runs yet
  user.StartTimer("1");
  const UINT_PTR id = user.GetUnreadMsgTimerId();
  user.OnTimer(id + 1, 0);
  EXPECT_EQ(QueriesSoFar(), 0);

  user.KillUnreadMsgTimer();
  EXPECT_EQ(user.GetUnreadMsgTimerId(), 0u);
  Advance(10'000);
  user.OnTimer(id, 0);  // a stale tick of the killed timer
  EXPECT_EQ(QueriesSoFar(), 0);
}

TEST(UserObjFolderDelete, ProgressPostsThePercentWithTheRunningOperationNumber) {
  struct Case {
    int operation;
    long done;
    long total;
    LPARAM percent;
  };
  const Case cases[] = {
      {0, 1, 3, 33},     {1981, 3, 3, 100},  {1982, 0, 7, 0},
      {1983, 0, 0, 100},  // nothing to count is done
      {1984, 3'000'000'000L, 4'000'000'000L, 75},  // the product needs 64 bits
      {1985, 4, 3, 100},  // files that came after the count stop at 100
  };
  for (const Case& c : cases) {
    ZUserObj user;
    RecordingWindow window;
    user.AddRegisteredWindow(window.hwnd);
    if (c.operation) user.SetFolderOperationNumber(c.operation);
    user.OnDeleteProgress(c.done, c.total);
    user.OnDeleteFail("/some/path");  // nothing is reported for a failure
    win::PumpMessages();
    EXPECT_EQ(window.Got(ZUserObj::kMsgFolderDeleteProgress),
              (std::vector<Received>{{ZUserObj::kMsgFolderDeleteProgress, static_cast<WPARAM>(c.operation), c.percent}}))
        << c.done << "/" << c.total;
  }
}

class CountedClass : public ZClassObj {
 public:
  explicit CountedClass(std::atomic<int>& deleted) : ZClassObj(ClassRecord{}), deleted_(deleted) {}
  ~CountedClass() override { ++deleted_; }

 private:
  std::atomic<int>& deleted_;
};

TEST(UserObjLifecycle, DestructionEndsTheRunningJobBeforeReleasingTheWebClientAndDeletesTheClasses) {
  std::atomic<int> deleted{0};
  int releases = 0;
  std::atomic<bool> jobFinished{false};
  bool jobFinishedAtRelease = false;
  int exitFlagAtRelease = -1;
  RecordingWindow window;  // outlives the user object, so its send is answered, not skipped
  {
    ZUserObj user;
    EXPECT_EQ(user.GetExitFlag(), 0);
    user.AddClassObj(std::make_unique<CountedClass>(deleted));
    user.AddClassObj(std::make_unique<CountedClass>(deleted));
    user.AddClassObj(nullptr);
    EXPECT_EQ(user.GetClassCount(), 2u);
    user.DeleteClassObjects();
    EXPECT_EQ(deleted.load(), 2);
    EXPECT_EQ(user.GetClassCount(), 0u);
    user.AddClassObj(std::make_unique<CountedClass>(deleted));

    // A job that can end only when this thread answers its send, which it
    // does only inside the destructor's join.
    user.AddRegisteredWindow(window.hwnd);
    std::binary_semaphore entered{0};
    user.SetUnreadMsgCountQuery([&](const std::string&, long&) {
      entered.release();
      user.NotifyTokenInvalid();
      jobFinished = true;
      return false;
    });
    user.SetWebClientRelease([&] {
      ++releases;
      jobFinishedAtRelease = jobFinished.load();
      exitFlagAtRelease = user.GetExitFlag();
    });
    ASSERT_TRUE(user.PostJob(kUnreadJob));
    ASSERT_TRUE(entered.try_acquire_for(kPatience));
  }
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(jobFinishedAtRelease);
  EXPECT_EQ(exitFlagAtRelease, 1);
  EXPECT_EQ(deleted.load(), 3);
}

TEST(UserObjTeacher, RecordsAreCopiedWholeAndNeverSeenHalfWritten) {
  ZUserObj user;
  EXPECT_EQ(user.GetUserId(), 0);
  EXPECT_EQ(user.GetUserInfo(), sUserInfo{});
  EXPECT_EQ(user.GetBoundMobile(), "");

  sUserInfo a;
  a.userId = 3001;
  a.sex = 1;
  a.birthdayType = 2;
  a.birthday = -5;
  int field = 0;
  for (std::string* text : {&a.realName, &a.avatar, &a.nickName, &a.birthdayTypeText, &a.constellation,
                            &a.nowAddress, &a.homeTown, &a.myselfintroduce, &a.qq, &a.mobile, &a.phone, &a.email,
                            &a.connAddress, &a.homePage})
    *text = "王老师 '" + std::to_string(++field) + std::string(40, 'a');
  sUserInfo b;
  b.userId = 4002;
  b.realName = "李老师";

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      user.SetUserInfo(i % 2 ? a : b);
      user.SetBoundMobile(i % 2 ? "13800000000" : "");
    }
  });
  int torn = 0;
  for (int i = 0; i < 2000; ++i) {
    const sUserInfo seen = user.GetUserInfo();
    if (!(seen == a || seen == b || seen == sUserInfo{})) ++torn;
    const std::int32_t id = user.GetUserId();
    if (id != 0 && id != a.userId && id != b.userId) ++torn;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(torn, 0);

  user.SetUserInfo(a);
  EXPECT_EQ(user.GetUserInfo(), a);
  EXPECT_EQ(user.GetUserId(), 3001);
  user.SetLoginAccount("张三", "/home/u/head.png");
  EXPECT_EQ(user.GetLoginAccount().realName, "张三");
  EXPECT_EQ(user.GetLoginAccount().avatar, "/home/u/head.png");
  EXPECT_EQ(user.GetUserInfo(), a);  // the sign-in record is a record of its own
}

TEST(UserObjOffline, OnAFixedDiskIsOfflineFollowsTheOfflineFlag) {
  ZUserObj user;
  EXPECT_EQ(user.IsUDiskMode(), 0);
  EXPECT_EQ(user.IsOffline(), 0);
  user.SetOfflineFlag(1);
  EXPECT_EQ(user.IsOffline(), 1);
}

}  // namespace
