// The copy manager's task map, on a manager of the test's own: a folder is
// registered once, a cancel reaches only unfinished copies, the list is
// newest first, and lookups and removals take the first task in folder
// order.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "userdata/work_synchroniz_mng.h"

namespace {

using Mng = ZWorkSynchronizMng;

// A published-work task for one folder and work id, waiting unless a state is given. Its title and
// target are fixed.
sWorkSyncInfo Homework(const std::string& folder, const std::string& workId, std::int32_t state = Mng::kTaskWaiting) {
  sWorkSyncInfo task;
  task.strTitle = "作业 " + workId;
  task.strTarget = "三年级二班";
  task.strFolder = folder;
  task.strWorkId = workId;
  task.nKind = Mng::kKindPublished;
  task.nState = state;
  return task;
}

// A unit-test task found by class and code. It has no work id, and its state is left at its
// default.
sWorkSyncInfo UnitTest(const std::string& folder, std::int32_t classId, std::int32_t codeId) {
  sWorkSyncInfo task;
  task.strTitle = "单元测试";
  task.strFolder = folder;
  task.nClassID = classId;
  task.nCodeID = codeId;
  task.nKind = Mng::kKindUnitTest;
  return task;
}

std::vector<std::string> Folders(const std::vector<sWorkSyncInfo>& tasks) {
  std::vector<std::string> folders;
  for (const sWorkSyncInfo& task : tasks) folders.push_back(task.strFolder);
  return folders;
}

// Returns the folders of the full task list, in the order GetCopyTasks returns them.
std::vector<std::string> AllFolders(const Mng& mng) {
  std::vector<sWorkSyncInfo> tasks;
  mng.GetCopyTasks(tasks);
  return Folders(tasks);
}

TEST(CopyTaskMap, AFolderIsRegisteredOnceAndKeepsItsFirstStateAndTime) {
  Mng mng;
  sWorkSyncInfo first = Homework("/d/MyJob/w1", "w1", Mng::kTaskDone);
  first.tAdded = 5;  // the map stamps its own time
  mng.AddPulledWork(first, 1'700'000'000);
  // The same folder with another work id, state and title is ignored. The kept task equals the
  // first one, except for tAdded.
  sWorkSyncInfo second = Homework("/d/MyJob/w1", "w2", Mng::kTaskQueued);
  second.strTitle = "another";
  mng.AddPulledWork(second, 1'700'000'100);

  EXPECT_EQ(mng.GetTaskCount(), 1);
  sWorkSyncInfo kept;
  ASSERT_TRUE(mng.FindCopyTask("/d/MyJob/w1", kept));
  sWorkSyncInfo expected = first;
  // AddPulledWork overwrites tAdded with its time argument, so the 5 set above becomes
  // 1'700'000'000.
  expected.tAdded = 1'700'000'000;
  EXPECT_EQ(kept, expected);

  mng.AddPulledWork(Homework("", "w3"), 1);
  EXPECT_EQ(mng.GetTaskCount(), 1) << "a task without a folder is refused";
}

TEST(CopyTaskMap, ATaskStampedWithoutATimeGetsTheCurrentOne) {
  Mng mng;
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  // With no time given, the stamp comes from the clock, so it must fall between the readings taken
  // before and after.
  mng.AddPulledWork(Homework("/d/MyJob/w1", "w1"));
  const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
  sWorkSyncInfo kept;
  ASSERT_TRUE(mng.FindCopyTask("/d/MyJob/w1", kept));
  EXPECT_GE(kept.tAdded, before);
  EXPECT_LE(kept.tAdded, after);
}

TEST(CopyTaskMap, CancelReachesOnlyUnfinishedCopies) {
  struct Case {
    std::int32_t state;
    std::int32_t after;
  };
  // Waiting, queued and copying tasks all go back to waiting. Done and failed tasks stay as they
  // are.
  const std::vector<Case> cases{
      {Mng::kTaskWaiting, Mng::kTaskWaiting}, {Mng::kTaskQueued, Mng::kTaskWaiting},
      {Mng::kTaskCopying, Mng::kTaskWaiting}, {Mng::kTaskDone, Mng::kTaskDone},
      {Mng::kTaskFailed, Mng::kTaskFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    Mng mng;
    mng.AddPulledWork(Homework("/d/MyJob/w1", "w1", c.state), 1);
    // CancelCopy returns 1 for any registered folder, even when the state does not change, as with
    // done.
    EXPECT_EQ(mng.CancelCopy("/d/MyJob/w1"), 1);
    sWorkSyncInfo task;
    ASSERT_TRUE(mng.FindCopyTask("/d/MyJob/w1", task));
    EXPECT_EQ(task.nState, c.after);
    EXPECT_EQ(mng.CancelCopy("/d/MyJob/w2"), 0) << "unknown folder";
    EXPECT_EQ(mng.CancelCopy("/d/MyJob/w"), 0) << "a prefix is another folder";
  }

  Mng all;
  for (const Case& c : cases)
    all.AddPulledWork(Homework("/d/MyJob/s" + std::to_string(c.state), "w", c.state), 1);
  // CancelAllCopies applies the same mapping to every task and returns 1.
  EXPECT_EQ(all.CancelAllCopies(), 1);
  for (const Case& c : cases) {
    sWorkSyncInfo task;
    ASSERT_TRUE(all.FindCopyTask("/d/MyJob/s" + std::to_string(c.state), task));
    EXPECT_EQ(task.nState, c.after) << "state " << c.state;
  }
}

TEST(CopyTaskMap, TheListIsNewestFirstWithTasksOfOneSecondInFolderOrder) {
  Mng mng;
  // Registered out of folder order, so that key order is not insertion order.
  mng.AddPulledWork(Homework("/d/MyJob/c", "c"), 200);
  mng.AddPulledWork(Homework("/d/MyJob/d", "d"), 100);
  mng.AddPulledWork(Homework("/d/MyJob/a", "a"), 100);
  mng.AddPulledWork(Homework("/d/MyJob/b", "b"), 200);
  mng.AddPulledWork(Homework("/d/MyJob/e", "e"), 300);
  // Tasks are sorted by time, newest first, and tasks with the same time go in folder order: e at
  // 300, then b and c at 200, then a and d at 100.
  EXPECT_EQ(AllFolders(mng), (std::vector<std::string>{"/d/MyJob/e", "/d/MyJob/b", "/d/MyJob/c", "/d/MyJob/a",
                                                      "/d/MyJob/d"}));

  std::vector<sWorkSyncInfo> reused{Homework("/stale", "x")};
  mng.GetCopyTasks(reused);
  // GetCopyTasks empties the vector first, so the stale entry is not kept: 5 tasks, not 6.
  EXPECT_EQ(reused.size(), 5u) << "the vector is emptied first";
}

TEST(CopyTaskMap, LookupsAndRemovalsTakeTheFirstMatchInFolderOrder) {
  Mng mng;
  // Two folders hold the same work and the same unit test: a copy on
  // another root, say. The later folder in key order is added first.
  mng.AddPulledWork(Homework("/d2/MyJob/w1", "w1", Mng::kTaskDone), 1);
  mng.AddPulledWork(Homework("/d1/MyJob/w1", "w1", Mng::kTaskFailed), 2);
  mng.AddPulledWork(UnitTest("/d2/UnitTest/7/9", 7, 9), 3);
  mng.AddPulledWork(UnitTest("/d1/UnitTest/7/9", 7, 9), 4);
  mng.AddPulledWork(UnitTest("/d1/UnitTest/7/8", 7, 8), 5);

  struct Lookup {
    const char* name;
    std::string workId;
    std::int32_t classId, codeId;
    std::int32_t found;
    std::string folder;
  };
  // For w1, /d1 is found because it comes first in folder order, even though /d2 was added first.
  // Work ids are compared case by case, and a unit test must match both its class and its code.
  const std::vector<Lookup> lookups{
      {"work", "w1", -1, -1, 1, "/d1/MyJob/w1"},
      {"unknown work", "w", -1, -1, 0, ""},
      {"work id case differs", "W1", -1, -1, 0, ""},
      {"unit test", "", 7, 9, 1, "/d1/UnitTest/7/9"},
      {"other code", "", 7, 8, 1, "/d1/UnitTest/7/8"},
      {"code of another class", "", 8, 9, 0, ""},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.name);
    sWorkSyncInfo out;
    const std::int32_t found =
        l.classId < 0 ? mng.GetWorkCopyState(l.workId, out) : mng.GetUnitTestCopyState(l.classId, l.codeId, out);
    EXPECT_EQ(found, l.found);
    if (found) {
      EXPECT_EQ(out.strFolder, l.folder);
    }
  }

  // Each removal takes only the first match in folder order, so the /d2 copies stay until the
  // calls below. The remaining list is newest first: times 5, 3 and 1.
  mng.RemovePulledWork("w1");
  mng.RemovePulledUnitTest(7, 9);
  EXPECT_EQ(AllFolders(mng), (std::vector<std::string>{"/d1/UnitTest/7/8", "/d2/UnitTest/7/9", "/d2/MyJob/w1"}));
  mng.RemovePulledWork("w9");
  // Class and code are swapped here, so nothing matches.
  mng.RemovePulledUnitTest(9, 7);
  EXPECT_EQ(mng.GetTaskCount(), 3) << "unknown ids remove nothing";
  mng.RemovePulledWork("w1");
  mng.RemovePulledUnitTest(7, 9);
  EXPECT_EQ(AllFolders(mng), (std::vector<std::string>{"/d1/UnitTest/7/8"}));
}

TEST(CopyTaskMap, AStateIsSetOnlyOnARegisteredFolder) {
  Mng mng;
  mng.AddPulledWork(Homework("/d/MyJob/w1", "w1"), 1);
  EXPECT_TRUE(mng.SetTaskState("/d/MyJob/w1", Mng::kTaskCopying));
  // Setting a state on an unregistered folder returns false and does not create a task, as the
  // lookup below confirms.
  EXPECT_FALSE(mng.SetTaskState("/d/MyJob/w2", Mng::kTaskCopying));
  sWorkSyncInfo out;
  ASSERT_EQ(mng.GetWorkCopyState("w1", out), 1);
  EXPECT_EQ(out.nState, Mng::kTaskCopying);
  EXPECT_FALSE(mng.FindCopyTask("/d/MyJob/w2", out));
}

}  // namespace
