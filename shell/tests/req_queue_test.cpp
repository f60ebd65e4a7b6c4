// Tests of the request queue: posting and its order, the duplicate test,
// stopping and restarting, a long backlog, and stopping a worker that is
// blocked in a send to the stopping thread.
#include "shell/req_pack_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>
#include <vector>

#include "platform/win/message.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;  // only reached when something hangs

// An owner that records what its handler saw, on which thread, and can make
// the handler of one request code wait until the test lets it go.
class RecordingOwner : public CPackHandle {
 public:
  static constexpr std::int32_t kBlocking = 7;

  explicit RecordingOwner(CReqPackQueue& queue) : queue_(queue) { queue_.SetOwner(this); }
  ~RecordingOwner() override { queue_.StopWorkThread(); }

  void OnPackFinish(CReqPack* pack) override {
    if (pack->nType == kBlocking) {
      entered.release();
      EXPECT_TRUE(proceed.try_acquire_for(kPatience));
    }
    if (onHandle) onHandle(*pack);
    std::lock_guard lock(mutex_);
    handled_.push_back(*pack);
    threads_.insert(std::this_thread::get_id());
    changed_.notify_all();
  }

  bool WaitForCount(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return handled_.size() >= count; });
  }
  std::vector<CReqPack> Handled() {
    std::lock_guard lock(mutex_);
    return handled_;
  }
  std::size_t ThreadCount() {
    std::lock_guard lock(mutex_);
    return threads_.size();
  }

  std::binary_semaphore entered{0};
  std::binary_semaphore proceed{0};
  std::function<void(const CReqPack&)> onHandle;  // set before the first post

 private:
  CReqPackQueue& queue_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CReqPack> handled_;
  std::set<std::thread::id> threads_;
};

std::vector<std::int64_t> Ids(const std::vector<CReqPack>& packs) {
  std::vector<std::int64_t> ids;
  for (const CReqPack& pack : packs) ids.push_back(pack.nId);
  return ids;
}

CReqPack FullPack() {
  CReqPack pack(1981, 1LL << 40, -5, "班级 1");
  pack.nValue2 = 9;
  pack.strText2 = "two";
  pack.strText3 = "three";
  pack.strText4 = "four";
  pack.nExtra = 77;
  pack.strText5 = "five";
  return pack;
}

TEST(ReqPackQueue, RefusesPostsUntilStartedThenHandlesCopiesInOrderOnOneThread) {
  CReqPackQueue queue;
  RecordingOwner owner(queue);
  CReqPack first = FullPack();
  EXPECT_FALSE(queue.PostReqPack(first));
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.StartWorkThread());  // no second worker
  ASSERT_TRUE(queue.PostReqPack(first));
  first.strText1 = "changed after posting";
  std::vector<std::int64_t> expected = {FullPack().nId};
  for (std::int64_t id = 0; id < 500; ++id) {
    ASSERT_TRUE(queue.PostReqPack(CReqPack(1, id, 0)));
    expected.push_back(id);
    if (id == 250) {
      ASSERT_TRUE(queue.StartWorkThread());
    }
  }
  ASSERT_TRUE(owner.WaitForCount(expected.size()));
  std::vector<CReqPack> handled = owner.Handled();
  EXPECT_EQ(Ids(handled), expected);
  const CReqPack& seen = handled.front();
  CReqPack full = FullPack();
  EXPECT_TRUE(seen.IsSame(full));
  EXPECT_EQ(seen.nExtra, full.nExtra);
  EXPECT_EQ(seen.strText5, full.strText5);
  EXPECT_EQ(owner.ThreadCount(), 1u);
}

TEST(ReqPackQueue, DefaultAndConstructedPacksFillOnlyTheirFields) {
  CReqPack none;
  EXPECT_EQ(none.nType, 0);
  EXPECT_EQ(none.nId, 0);
  EXPECT_TRUE(none.strText1.empty());
  CReqPack made(3, 4, 5, "x");
  EXPECT_EQ(made.nType, 3);
  EXPECT_EQ(made.nId, 4);
  EXPECT_EQ(made.nValue1, 5);
  EXPECT_EQ(made.nValue2, 0);
  EXPECT_EQ(made.strText1, "x");
  EXPECT_TRUE(made.strText2.empty() && made.strText5.empty());
  EXPECT_EQ(made.nExtra, 0);
}

struct DuplicateCase {
  const char* what;
  std::function<void(CReqPack&)> change;
  bool same;
};

// The blocking request is being handled and a second one waits behind it;
// each changed copy of either is judged equal or not, while they wait or run
// and again after both were handled.
TEST(ReqPackQueue, DuplicateTestCoversWaitingAndRunningRequestsAndEndsWithTheHandler) {
  const std::vector<DuplicateCase> cases = {
      {"identical", [](CReqPack&) {}, true},
      {"nExtra", [](CReqPack& p) { p.nExtra += 1; }, true},
      {"strText5", [](CReqPack& p) { p.strText5 += "x"; }, true},
      {"nType", [](CReqPack& p) { p.nType += 100; }, false},
      {"nId", [](CReqPack& p) { p.nId += 1; }, false},
      {"nValue1", [](CReqPack& p) { p.nValue1 += 1; }, false},
      {"nValue2", [](CReqPack& p) { p.nValue2 += 1; }, false},
      {"strText1 case", [](CReqPack& p) { p.strText1 = "班级 1 "; }, false},
      {"strText2", [](CReqPack& p) { p.strText2 = "Two"; }, false},
      {"strText3", [](CReqPack& p) { p.strText3.clear(); }, false},
      {"strText4", [](CReqPack& p) { p.strText4 += "!"; }, false},
  };
  CReqPackQueue queue;
  RecordingOwner owner(queue);
  CReqPack running = FullPack();
  running.nType = RecordingOwner::kBlocking;
  CReqPack waiting = FullPack();
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.PostReqPack(running));
  ASSERT_TRUE(owner.entered.try_acquire_for(kPatience));
  ASSERT_TRUE(queue.PostReqPack(waiting));
  for (const DuplicateCase& c : cases) {
    for (CReqPack probe : {running, waiting}) {
      c.change(probe);
      EXPECT_EQ(queue.IsReqPackExist(probe), c.same) << c.what << " of type " << probe.nType;
    }
  }
  owner.proceed.release();
  ASSERT_TRUE(owner.WaitForCount(2));
  // The handler's record is appended before it returns; the worker clears
  // its current request right after, which StopWorkThread waits for.
  queue.StopWorkThread();
  EXPECT_FALSE(queue.IsReqPackExist(running));
  EXPECT_FALSE(queue.IsReqPackExist(waiting));
}

// The stopping thread owns a window and the first handler sends to it. Only
// the join inside StopWorkThread can answer, since the test thread pumps
// nothing else; so the stop is under way while that handler runs, and the
// requests behind it stay queued for the next start.
TEST(ReqPackQueue, StopAnswersAHandlerBlockedInASendAndKeepsWaitingRequestsForTheNextStart) {
  constexpr UINT kAsk = WM_USER + 5;
  std::atomic<bool> stopping{false};
  std::atomic<bool> answeredDuringStop{false};
  HWND window = win::CreateMessageWindow({"ReqQueueTest", "", nullptr, 0, 0},
                                         [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
                                           if (msg != kAsk) return 0;
                                           answeredDuringStop = stopping.load();
                                           return static_cast<LRESULT>(w + 1);
                                         });
  ASSERT_NE(window, nullptr);
  CReqPackQueue queue;
  RecordingOwner owner(queue);
  std::atomic<LRESULT> answer{0};
  owner.onHandle = [&](const CReqPack& pack) {
    if (pack.nId == 1) answer = win::SendMessage(window, kAsk, 41, 0);
  };
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.PostReqPack(CReqPack(RecordingOwner::kBlocking, 1, 0)));
  ASSERT_TRUE(owner.entered.try_acquire_for(kPatience));
  for (std::int64_t id = 2; id <= 4; ++id) ASSERT_TRUE(queue.PostReqPack(CReqPack(1, id, 0)));
  owner.proceed.release();  // the handler now sends and waits for this thread
  stopping = true;
  queue.StopWorkThread();
  EXPECT_TRUE(answeredDuringStop);
  EXPECT_EQ(answer.load(), 42);
  EXPECT_EQ(Ids(owner.Handled()), std::vector<std::int64_t>{1});
  for (std::int64_t id = 2; id <= 4; ++id) EXPECT_TRUE(queue.IsReqPackExist(CReqPack(1, id, 0))) << id;
  EXPECT_FALSE(queue.PostReqPack(CReqPack(1, 5, 0)));

  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.PostReqPack(CReqPack(1, 5, 0)));
  ASSERT_TRUE(owner.WaitForCount(5));
  EXPECT_EQ(Ids(owner.Handled()), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  queue.StopWorkThread();
  win::DestroyWindow(window);
}

TEST(ReqPackQueue, MoreThanTenThousandWaitingRequestsAreAllHandled) {
  constexpr std::int64_t kCount = 10'050;
  CReqPackQueue queue;
  RecordingOwner owner(queue);
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.PostReqPack(CReqPack(RecordingOwner::kBlocking, 0, 0)));
  ASSERT_TRUE(owner.entered.try_acquire_for(kPatience));
  for (std::int64_t id = 1; id <= kCount; ++id) ASSERT_TRUE(queue.PostReqPack(CReqPack(1, id, 0)));
  owner.proceed.release();
  ASSERT_TRUE(owner.WaitForCount(kCount + 1));
  std::vector<std::int64_t> ids = Ids(owner.Handled());
  for (std::int64_t id = 0; id <= kCount; ++id) ASSERT_EQ(ids[id], id);
}

// A handler that stops its own queue ends the worker after itself; starting
// again from inside is refused, posting is still taken and kept.
TEST(ReqPackQueue, StopFromInsideAHandlerEndsTheWorkerAfterIt) {
  CReqPackQueue queue;
  RecordingOwner owner(queue);
  std::atomic<bool> restartedInside{true};
  owner.onHandle = [&](const CReqPack& pack) {
    if (pack.nId != 1) return;
    queue.StopWorkThread();
    restartedInside = queue.StartWorkThread();
    queue.PostReqPack(CReqPack(1, 3, 0));
  };
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.PostReqPack(CReqPack(RecordingOwner::kBlocking, 1, 0)));
  ASSERT_TRUE(owner.entered.try_acquire_for(kPatience));
  ASSERT_TRUE(queue.PostReqPack(CReqPack(1, 2, 0)));
  owner.proceed.release();
  ASSERT_TRUE(owner.WaitForCount(1));
  queue.StopWorkThread();  // reaps the worker that ended itself
  EXPECT_FALSE(restartedInside);
  EXPECT_EQ(Ids(owner.Handled()), std::vector<std::int64_t>{1});
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(owner.WaitForCount(3));
  EXPECT_EQ(Ids(owner.Handled()), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(ReqPackQueue, ClearDropsWaitingRequestsButNotTheRunningOne) {
  CReqPackQueue queue;
  RecordingOwner owner(queue);
  ASSERT_TRUE(queue.StartWorkThread());
  CReqPack running(RecordingOwner::kBlocking, 1, 0);
  ASSERT_TRUE(queue.PostReqPack(running));
  ASSERT_TRUE(owner.entered.try_acquire_for(kPatience));
  ASSERT_TRUE(queue.PostReqPack(CReqPack(1, 2, 0)));
  queue.ClearReqPacks();
  EXPECT_TRUE(queue.IsReqPackExist(running));
  EXPECT_FALSE(queue.IsReqPackExist(CReqPack(1, 2, 0)));
  ASSERT_TRUE(queue.PostReqPack(CReqPack(1, 3, 0)));
  owner.proceed.release();
  ASSERT_TRUE(owner.WaitForCount(2));
  EXPECT_EQ(Ids(owner.Handled()), (std::vector<std::int64_t>{1, 3}));
}

TEST(ReqPackQueue, TheFirstOwnerSetStays) {
  CReqPackQueue queue;
  RecordingOwner first(queue);
  RecordingOwner second(queue);  // its SetOwner is ignored
  ASSERT_TRUE(queue.StartWorkThread());
  ASSERT_TRUE(queue.PostReqPack(CReqPack(1, 1, 0)));
  ASSERT_TRUE(first.WaitForCount(1));
  queue.StopWorkThread();
  EXPECT_TRUE(second.Handled().empty());
}

}  // namespace
