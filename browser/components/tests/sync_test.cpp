// The Sync locks: MutexLock named (a lock file, shared with another process
// here through a copy of this executable, the SyncChild case) and unnamed.
// Waits are shown by order, not by time: whoever lets go records that first,
// and the waiter reads the record once its Lock returns.
#include "browser/components/public/sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "browser/components/tests/held_peer.h"
#include "platform/win/named_mutex.h"
#include "testing/test_env.h"

namespace {

using heldpeer::StartChildCase;

constexpr const char* kNameVariable = "SYNC_TEST_MUTEX";
constexpr const char* kRecordVariable = "SYNC_TEST_RECORD";

// Locks twice on this thread, lets another thread wait, and unlocks twice:
// the waiter must see both unlocks done.
void ExpectOwnerLocksAgainAndOthersWait(Sync::MutexLock& first, Sync::MutexLock& second) {
  ASSERT_TRUE(first.Lock());
  ASSERT_TRUE(first.Lock()) << "the owner could not lock again";
  std::atomic<int> unlocks{0};
  std::atomic<bool> waiting{false};
  int seen = -1;
  bool strangerUnlocked = true;
  std::thread stranger([&] {
    strangerUnlocked = second.Unlock();
    waiting = true;
    if (second.Lock()) {
      seen = unlocks;
      second.Unlock();
    }
  });
  while (!waiting) std::this_thread::yield();
  ++unlocks;  // counted before each Unlock, so the count is right when the mutex is free
  EXPECT_TRUE(first.Unlock());
  ++unlocks;
  EXPECT_TRUE(first.Unlock());
  stranger.join();
  EXPECT_FALSE(strangerUnlocked) << "a thread that does not own the mutex unlocked it";
  EXPECT_EQ(seen, 2) << "the stranger got the mutex before its owner's last unlock";
  EXPECT_FALSE(first.Unlock()) << "unlocked more often than locked";
}

TEST(MutexLock, ItsOwnerLocksAgainAndOthersWaitForTheLastUnlock) {
  {
    SCOPED_TRACE("unnamed");
    Sync::MutexLock unnamed;
    ASSERT_TRUE(unnamed.IsValid());
    EXPECT_FALSE(unnamed.AlreadyExisted());
    ExpectOwnerLocksAgainAndOthersWait(unnamed, unnamed);
  }
  {
    SCOPED_TRACE("named, one handle shared by two threads");
    Sync::MutexLock named("sync_test_shared");
    ASSERT_TRUE(named.IsValid()) << named.Error();
    ExpectOwnerLocksAgainAndOthersWait(named, named);
  }
  {
    SCOPED_TRACE("named, a handle each");
    Sync::MutexLock mine("sync_test_pair");
    Sync::MutexLock theirs("sync_test_pair");
    ASSERT_TRUE(theirs.IsValid());
    EXPECT_FALSE(mine.AlreadyExisted());
    EXPECT_TRUE(theirs.AlreadyExisted());
    ExpectOwnerLocksAgainAndOthersWait(mine, theirs);
  }
}

TEST(MutexLock, ABadNameLeavesALockThatNeitherLocksNorUnlocks) {
  Sync::MutexLock bad("a/../b");
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.Error(), EINVAL);
  EXPECT_FALSE(bad.Lock());
  EXPECT_FALSE(bad.Unlock());
}

TEST(MutexLock, DestroyedWhileLockedItClosesAndTheNextWaiterGetsTheMutex) {
  const std::string name = "sync_test_abandoned";
  auto owner = std::make_unique<Sync::MutexLock>(name);
  ASSERT_TRUE(owner->Lock());
  Sync::MutexLock waiter(name);
  std::atomic<bool> ownerGone{false};
  std::atomic<bool> waiting{false};
  bool sawOwnerGone = false;
  std::thread thread([&] {
    waiting = true;
    if (waiter.Lock()) {
      sawOwnerGone = ownerGone;
      waiter.Unlock();
    }
  });
  while (!waiting) std::this_thread::yield();
  ownerGone = true;
  owner.reset();  // no Unlock: closing the lock file's descriptor lets go
  thread.join();
  EXPECT_TRUE(sawOwnerGone) << "the waiter got the mutex while its owner still held it";
  EXPECT_TRUE(win::NamedMutex::Exists(name));
}

// Holds the named mutex until its input closes; records "unlocking" in the
// record file before it unlocks.
TEST(SyncChild, HoldsTheMutexUntilItsInputCloses) {
  const char* name = std::getenv(kNameVariable);
  const char* record = std::getenv(kRecordVariable);
  if (!name || !record) GTEST_SKIP() << "run by MutexLock.AcrossTwoProcesses...";
  Sync::MutexLock lock(name);
  ASSERT_TRUE(lock.Lock());
  std::printf("locked\n");
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  testenv::WriteFile(record, "unlocking");
  EXPECT_TRUE(lock.Unlock());
}

// Another process that takes the mutex `name` and writes "unlocking" into
// `record` before it lets go.
heldpeer::HeldPeer StartHolder(const std::string& name, const std::string& record) {
  return StartChildCase("SyncChild.HoldsTheMutexUntilItsInputCloses",
                        {{kNameVariable, name}, {kRecordVariable, record}});
}

// Its line "locked", or what it wrote before it ended.
std::string AwaitLocked(heldpeer::HeldPeer& holder) {
  std::string line;
  do {
    line = holder.ReadLine();
  } while (line != "locked" && !line.empty());  // gtest's own lines come first
  return line;
}

TEST(MutexLock, AcrossTwoProcessesTheSecondLockWaitsUntilTheFirstUnlocks) {
  const std::string name = "sync_test_across";
  const std::string record = testenv::MakeTempDir("record") + "/said";
  auto holder = StartHolder(name, record);
  ASSERT_EQ(AwaitLocked(holder), "locked") << "the other process did not take the mutex";

  Sync::MutexLock mine(name);
  ASSERT_TRUE(mine.AlreadyExisted());
  std::string seen = "(no lock)";
  std::thread waiter([&] {
    if (mine.Lock()) {
      seen = testenv::ReadFile(record);
      mine.Unlock();
    }
  });
  holder.Stop();
  waiter.join();
  EXPECT_EQ(seen, "unlocking") << "the lock returned before the other process unlocked";
  EXPECT_EQ(holder.StopAndWait(), 0);
}

TEST(MutexLock, AProcessThatDiesHoldingTheMutexLetsTheNextWaiterIn) {
  const std::string name = "sync_test_killed";
  const std::string record = testenv::MakeTempDir("record") + "/said";
  auto holder = StartHolder(name, record);
  ASSERT_EQ(AwaitLocked(holder), "locked");

  Sync::MutexLock mine(name);
  ASSERT_TRUE(holder.Process().Terminate(9));
  ASSERT_EQ(holder.Process().Wait(), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(mine.Lock());
  EXPECT_TRUE(mine.Unlock());
  EXPECT_EQ(testenv::ReadFile(record), "") << "the killed holder got to unlock";
}

}  // namespace
