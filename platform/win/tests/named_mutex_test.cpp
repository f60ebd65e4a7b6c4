// Tests of win::NamedMutex, in this process and against child processes
// (named_mutex_test_child).
#include "platform/win/named_mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/win/process.h"
#include "testing/test_env.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The helper's "hold" mode creates the mutex as owner, prints "created" or "existed" and pauses
// until killed; "try-lock" exits 0 if it got ownership at once, 1 if not, 3 if it could not open.
std::string ChildPath() { return testenv::ExecutableDir() + "/win_named_mutex_test_child"; }

// Starts a child that owns the mutex and returns once it says so.
win::Process StartHolder(const std::string& name, std::string& said) {
  // The child writes its line only after Create returned, so reading it tells the caller the child
  // already owns the mutex.
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  win::StartOptions options;
  options.stdOutput = fds[1];
  win::Process holder = win::Process::Start({ChildPath(), "hold", name}, options);
  // Closing our copy of the write end lets read return zero if the child dies before writing,
  // instead of waiting forever.
  close(fds[1]);
  char line[32] = {};
  ssize_t got = read(fds[0], line, sizeof line - 1);  // blocks until it owns the mutex
  close(fds[0]);
  // Only the bytes actually read are kept, so the caller compares exactly "created\n"; a failed
  // read gives an empty string.
  said = got > 0 ? std::string(line, static_cast<size_t>(got)) : "";
  return holder;
}

int TryLockInChild(const std::string& name) {
  win::Process child = win::Process::Start({ChildPath(), "try-lock", name});
  EXPECT_EQ(child.Wait(), WAIT_OBJECT_0);
  // value_or(-1) turns a missing exit code into a value no helper mode returns.
  return child.ExitCode().value_or(-1);
}

std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    paths.insert(entry.path().string());
  }
  return paths;
}

TEST(NamedMutex, AMutexHeldByAKilledChildIsReleased) {
  const std::string name = "Brelo@Instance";
  std::string said;
  win::Process holder = StartHolder(name, said);
  ASSERT_TRUE(holder.IsValid()) << holder.Error();
  ASSERT_EQ(said, "created\n");
  EXPECT_TRUE(win::NamedMutex::Exists(name));
  {
    // Create asking for ownership of an existing name returns a valid handle that does not own it,
    // so Lock must wait.
    win::NamedMutex waiter = win::NamedMutex::Create(name, true);
    ASSERT_TRUE(waiter.IsValid());
    EXPECT_TRUE(waiter.AlreadyExisted());
    EXPECT_EQ(waiter.Lock(50), WAIT_TIMEOUT) << "the child owns it";

    EXPECT_TRUE(holder.Terminate(4));  // SIGKILL: no chance to clean up
    // Waiting for the child first makes sure it is gone before Lock is tried again.
    ASSERT_EQ(holder.Wait(), WAIT_OBJECT_0);
    EXPECT_EQ(waiter.Lock(), WAIT_OBJECT_0) << "the kernel released the dead owner's lock";
    EXPECT_TRUE(waiter.Unlock());
  }
  // Once the last handle in this process closes nothing keeps the name alive, so Exists turns
  // false and a new Create makes a fresh mutex.
  EXPECT_FALSE(win::NamedMutex::Exists(name));
  win::NamedMutex again = win::NamedMutex::Create(name, true);
  ASSERT_TRUE(again.IsValid());
  EXPECT_FALSE(again.AlreadyExisted()) << "a killed holder left its mutex behind";
}

TEST(NamedMutex, ASecondCreateInTheSameProcessSeesExisted) {
  // The name carries the "Global\" prefix and the later check uses "Local\"; both must resolve to
  // the same mutex.
  const std::string name = "Global\\pelioBrowserUniqueMutex";
  {
    win::NamedMutex first = win::NamedMutex::Create(name, true);
    ASSERT_TRUE(first.IsValid()) << first.Error();
    EXPECT_FALSE(first.AlreadyExisted());
    win::NamedMutex second = win::NamedMutex::Create(name, true);
    ASSERT_TRUE(second.IsValid());
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_TRUE(win::NamedMutex::Exists("Local\\pelioBrowserUniqueMutex")) << "prefixes share one folder";
  }
  EXPECT_FALSE(win::NamedMutex::Exists(name));
  // Both handles are closed by now, so a new Create of the name does not report that it existed.
  EXPECT_FALSE(win::NamedMutex::Create(name, false).AlreadyExisted());
}

TEST(NamedMutex, RefusedNamesGiveAnErrorAndCreateNoFile) {
  // Paths under the test root are recorded before and compared after, so a refused name must leave
  // no file or folder.
  const std::set<std::string> before = FilesUnder(testenv::Root());
  // The names cover separators, parent references, an absolute path, the empty name, a bare
  // prefix, a newline and parent references after a backslash prefix.
  for (const char* name : {"a/b", "../escape", "..", "x/../../y", "/tmp/abs", "", "Global\\",
                           "bad\nname", "Global\\..\\..\\up"}) {
    win::NamedMutex created = win::NamedMutex::Create(name, true);
    EXPECT_FALSE(created.IsValid()) << name;
    EXPECT_EQ(created.Error(), EINVAL) << name;
    EXPECT_EQ(created.Lock(0), WAIT_FAILED) << name;
    EXPECT_EQ(win::NamedMutex::Open(name).Error(), EINVAL) << name;
    EXPECT_FALSE(win::NamedMutex::Exists(name)) << name;
  }
  EXPECT_EQ(FilesUnder(testenv::Root()), before);
  // The absolute name is also checked outside the test root, where the snapshot would not see it.
  EXPECT_FALSE(std::filesystem::exists("/tmp/abs"));
}

TEST(NamedMutex, OpenFindsOnlyAMutexThatSomeHandleKeepsOpen) {
  const std::string name = "engine-mark";
  EXPECT_EQ(win::NamedMutex::Open(name).Error(), ENOENT);
  win::NamedMutex::Create(name, false);  // made and closed at once: its file stays
  // The left-over file alone does not count as a mutex: Open and Exists need a live handle
  // somewhere.
  EXPECT_EQ(win::NamedMutex::Open(name).Error(), ENOENT);
  EXPECT_FALSE(win::NamedMutex::Exists(name));

  win::NamedMutex kept = win::NamedMutex::Create(name, false);
  win::NamedMutex opened = win::NamedMutex::Open(name);
  ASSERT_TRUE(opened.IsValid()) << opened.Error();
  EXPECT_TRUE(opened.AlreadyExisted());
  // Assigning a default handle drops the creating one, leaving the opened handle as the only one
  // keeping the mutex alive.
  kept = win::NamedMutex();
  EXPECT_TRUE(win::NamedMutex::Exists(name)) << "the opened handle keeps it";
}

TEST(NamedMutex, InitialOwnershipGoesOnlyToTheHandleThatMadeIt) {
  // The maker passes false, so nobody owns the mutex when the second Create asks for ownership.
  win::NamedMutex maker = win::NamedMutex::Create("owned", false);
  win::NamedMutex late = win::NamedMutex::Create("owned", true);
  EXPECT_TRUE(late.AlreadyExisted());
  // Unlock fails for a handle that does not own the mutex, which shows the late Create took no
  // ownership.
  EXPECT_FALSE(late.Unlock()) << "a handle to an existing mutex got ownership";
  EXPECT_EQ(maker.Lock(0), WAIT_OBJECT_0);
  EXPECT_EQ(late.Lock(0), WAIT_TIMEOUT);
  EXPECT_TRUE(maker.Unlock());
  // After the maker's Unlock the late handle can take it at once.
  EXPECT_EQ(late.Lock(0), WAIT_OBJECT_0);
}

TEST(NamedMutex, OwnershipIsRecursiveForTheOwningThreadOnly) {
  win::NamedMutex mutex = win::NamedMutex::Create("recursive", true);
  ASSERT_TRUE(mutex.IsValid());
  // A second Lock by the owning thread succeeds at once and raises its count to two, so two
  // Unlocks are needed.
  EXPECT_EQ(mutex.Lock(0), WAIT_OBJECT_0);  // owned twice now

  DWORD otherWait = 0;
  bool otherUnlock = true;
  // Joining at once makes the other thread's results ready before they are checked; it must
  // neither get the mutex nor release it.
  std::thread([&] {
    otherWait = mutex.Lock(30);
    otherUnlock = mutex.Unlock();
  }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT);
  EXPECT_FALSE(otherUnlock);

  EXPECT_TRUE(mutex.Unlock());
  std::thread([&] { otherWait = mutex.Lock(0); }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT) << "released after one of two locks";
  EXPECT_TRUE(mutex.Unlock());
  // The third Unlock has nothing left to release and fails.
  EXPECT_FALSE(mutex.Unlock());

  // Now unowned, the mutex can be taken and released by any thread.
  std::thread([&] {
    otherWait = mutex.Lock(0);
    otherUnlock = mutex.Unlock();
  }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
  EXPECT_TRUE(otherUnlock);
}

TEST(NamedMutex, AnotherProcessWaitsForTheOwner) {
  win::NamedMutex mutex = win::NamedMutex::Create("shared-lock", true);
  ASSERT_TRUE(mutex.IsValid());
  // The child tries once with a zero wait, so it exits 1 while this thread owns the mutex and 0
  // after Unlock.
  EXPECT_EQ(TryLockInChild("shared-lock"), 1);
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_EQ(TryLockInChild("shared-lock"), 0);
}

TEST(NamedMutex, ALimitedWaitEndsWhenTheOwnerLetsGo) {
  win::NamedMutex owner = win::NamedMutex::Create("handover", true);
  // Open gives a second handle to the owner's mutex for the other thread to use.
  win::NamedMutex waiter = win::NamedMutex::Open("handover");
  ASSERT_TRUE(waiter.IsValid());
  DWORD result = WAIT_FAILED;
  std::thread other([&] {
    result = waiter.Lock(10000);
    // Only the owning thread may release, so the waiter unlocks on its own thread.
    if (result == WAIT_OBJECT_0) waiter.Unlock();
  });
  // Whether the other thread is already waiting or not yet started, its Lock succeeds once this
  // Unlock happens, well within its 10 s limit.
  EXPECT_TRUE(owner.Unlock());
  other.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
}

}  // namespace
