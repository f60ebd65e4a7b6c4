// The background downloader: every task id gets exactly one notice per
// listener under many concurrent tasks, from a library thread; a listener
// that registers after a task ended still learns of it; deleted tasks and
// unregistered listeners get no notice; the files appear whole.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/transferd/down_loader.h"
#include "platform/transferd/tests/notice_recorder.h"
#include "testing/test_env.h"

namespace {

using http::testing::LocalHttpServer;
using transferd_test::NoticeLog;

class Listener : public ZDownLoadNotify {
 public:
  // Each notice is logged with its id and outcome; the tests also read the thread that delivered
  // it.
  void OnDownLoadFinish(std::int64_t id) override { log.Add(id, true); }
  void OnDownLoadFail(std::int64_t id) override { log.Add(id, false); }
  NoticeLog log;
};

// For example, index 2 gives "file number 2" followed by 74 'x', so every file has its own content
// and its own length.
std::string BodyOf(int index) { return "file number " + std::to_string(index) + std::string(index * 37, 'x'); }

class DownLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get(R"(/files/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      // request.matches[1] is the digits captured by the pattern. Indices 2, 5, 8 and so on answer
      // 404.
      int index = std::stoi(request.matches[1]);
      // Every third file is missing on the server.
      if (index % 3 == 2) {
        response.status = 404;
        return;
      }
      response.set_content(BodyOf(index), "application/octet-stream");
    });
    server.Start();
    folder = testenv::MakeTempDir("downloads");
  }

  std::string PathOf(int index) const { return folder + "/f" + std::to_string(index) + ".temp"; }

  // Polls every 10 ms, 2000 times at most, so it waits about 20 s before giving up.
  bool WaitUntilEnded(IDownLoader& loader, std::int64_t id) {
    for (int i = 0; i < 2000; ++i) {
      DownFileInfo info;
      if (loader.DownInfoByGUID(id, info) &&
          (info.state == DownState::kFinished || info.state == DownState::kFailed)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  LocalHttpServer server;
  std::string folder;
};

TEST_F(DownLoaderTest, EveryTaskIdGetsOneNoticePerListenerUnderConcurrentTasks) {
  constexpr int kTasks = 48;
  IDownLoader loader;
  Listener first;
  Listener second;
  loader.RegisterNotify(&first);
  loader.RegisterNotify(&second);
  loader.RegisterNotify(&first);  // twice is once
  loader.StartWork(4);
  ASSERT_TRUE(loader.IsWorking());

  // Tasks are started from several threads at once, as pages do.
  std::vector<std::int64_t> ids(kTasks);
  std::vector<std::thread> starters;
  for (int t = 0; t < 4; ++t) {
    // Thread t starts tasks t, t+4, t+8 and so on: 12 tasks for each of the 4 threads, each
    // writing its own slot of ids.
    starters.emplace_back([&, t] {
      for (int i = t; i < kTasks; i += 4) ids[i] = loader.StartDown(server.Url("/files/" + std::to_string(i)), PathOf(i), 0);
    });
  }
  for (std::thread& starter : starters) starter.join();
  ASSERT_TRUE(first.log.WaitFor(kTasks));
  ASSERT_TRUE(second.log.WaitFor(kTasks));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for a wrong extra notice

  std::set<std::int64_t> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kTasks));
  // Distinct ids and no 0 show that every one of the 48 StartDown calls created a task.
  EXPECT_EQ(distinct.count(0), 0u);
  for (Listener* listener : {&first, &second}) {
    std::map<std::int64_t, int> counts = listener->log.Counts();
    EXPECT_EQ(counts.size(), static_cast<size_t>(kTasks));
    for (const transferd_test::Notice& notice : listener->log.All()) {
      EXPECT_EQ(counts[notice.id], 1) << "id " << notice.id;
      EXPECT_NE(notice.thread, std::this_thread::get_id());
      // The task's index is its position in ids, which gives back the URL and the expected
      // outcome.
      int index = static_cast<int>(std::find(ids.begin(), ids.end(), notice.id) - ids.begin());
      ASSERT_LT(index, kTasks);
      EXPECT_EQ(notice.finished, index % 3 != 2) << "task " << index;
    }
  }
  for (int i = 0; i < kTasks; ++i) {
    if (i % 3 == 2) {
      // A failed task leaves nothing at its path, so reading it gives an empty string.
      EXPECT_TRUE(testenv::ReadFile(PathOf(i)).empty()) << i;
    } else {
      EXPECT_EQ(testenv::ReadFile(PathOf(i)), BodyOf(i)) << i;
    }
    DownFileInfo info;
    ASSERT_TRUE(loader.DownInfoByGUID(ids[i], info));
    EXPECT_EQ(info.url, server.Url("/files/" + std::to_string(i)));
    EXPECT_EQ(info.filePath, PathOf(i));
    EXPECT_EQ(info.state, i % 3 == 2 ? DownState::kFailed : DownState::kFinished);
  }
  // Only the finished files and no temporary ones are left.
  EXPECT_EQ(testenv::FolderEntries(folder).size(), static_cast<size_t>(kTasks - kTasks / 3));
  // The listeners are destroyed before loader, so they are unregistered first and no notice can
  // reach a dead object. The folder is expected to hold 48 - 16 = 32 files.
  loader.UnRegisterNotify(&first);
  loader.UnRegisterNotify(&second);
}

TEST_F(DownLoaderTest, AListenerAddedAfterATaskEndedStillLearnsItsOutcome) {
  IDownLoader loader;
  loader.StartWork(2);
  std::int64_t good = loader.StartDown(server.Url("/files/1"), PathOf(1), 0);
  std::int64_t missing = loader.StartDown(server.Url("/files/2"), PathOf(2), 0);
  std::int64_t deleted = loader.StartDown(server.Url("/files/3"), PathOf(3), 0);
  ASSERT_TRUE(WaitUntilEnded(loader, good));
  ASSERT_TRUE(WaitUntilEnded(loader, missing));
  ASSERT_TRUE(WaitUntilEnded(loader, deleted));
  // The second Delete of the same id returns false, because the task is already forgotten.
  EXPECT_TRUE(loader.Delete(deleted));
  EXPECT_FALSE(loader.Delete(deleted));

  Listener late;
  loader.RegisterNotify(&late);
  // Only two notices are expected; the deleted task is no longer known and gives none.
  ASSERT_TRUE(late.log.WaitFor(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::map<std::int64_t, int> counts = late.log.Counts();
  EXPECT_EQ(counts, (std::map<std::int64_t, int>{{good, 1}, {missing, 1}}));
  for (const transferd_test::Notice& notice : late.log.All()) {
    EXPECT_EQ(notice.finished, notice.id == good);
    EXPECT_NE(notice.thread, std::this_thread::get_id());
  }
  loader.UnRegisterNotify(&late);
}

TEST_F(DownLoaderTest, TasksWaitForStartWorkAndBadArgumentsGetNoTask) {
  IDownLoader loader;
  Listener listener;
  loader.RegisterNotify(&listener);
  EXPECT_EQ(loader.StartDown("", PathOf(0), 0), 0);
  // The space makes the host unparsable, so SplitHttpUrl refuses it.
  EXPECT_EQ(loader.StartDown("http://bad host/", PathOf(0), 0), 0);
  EXPECT_EQ(loader.StartDown(server.Url("/files/0"), "", 0), 0);
  EXPECT_EQ(loader.StartDown(server.Url("/files/0"), PathOf(0), 7), 0);

  std::int64_t id = loader.StartDown(server.Url("/files/0"), PathOf(0), 0);
  ASSERT_NE(id, 0);
  EXPECT_FALSE(loader.IsWorking());
  // The pause gives a worker time to take the task if one existed; the state must still be
  // kWaiting afterwards.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  DownFileInfo info;
  ASSERT_TRUE(loader.DownInfoByGUID(id, info));
  EXPECT_EQ(info.state, DownState::kWaiting);
  EXPECT_TRUE(listener.log.All().empty());

  loader.StartWork(1);
  ASSERT_TRUE(listener.log.WaitFor(1));
  EXPECT_EQ(listener.log.All().front().id, id);
  EXPECT_TRUE(listener.log.All().front().finished);
  EXPECT_EQ(testenv::ReadFile(PathOf(0)), BodyOf(0));
  // An id that was never issued is unknown.
  EXPECT_FALSE(loader.DownInfoByGUID(id + 1000, info));
  loader.UnRegisterNotify(&listener);
}

// A listener that deletes the task in its notice (as the image download
// centre does) does not keep the notice from the other listeners; one that
// has unregistered hears nothing more.
TEST_F(DownLoaderTest, DeletingInANoticeAndUnregistering) {
  IDownLoader loader;
  struct Deleter : Listener {
    IDownLoader* loader = nullptr;
    // The deleter removes the task from inside its own notice, on the notice thread, before
    // logging it.
    void OnDownLoadFinish(std::int64_t id) override {
      loader->Delete(id);
      Listener::OnDownLoadFinish(id);
    }
  } deleter;
  deleter.loader = &loader;
  Listener other;
  Listener gone;
  loader.RegisterNotify(&deleter);
  loader.RegisterNotify(&other);
  loader.RegisterNotify(&gone);
  // This listener is unregistered before any task exists, so it must hear nothing.
  loader.UnRegisterNotify(&gone);
  loader.StartWork(1);
  std::int64_t id = loader.StartDown(server.Url("/files/4"), PathOf(4), 0);
  ASSERT_TRUE(deleter.log.WaitFor(1));
  ASSERT_TRUE(other.log.WaitFor(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(other.log.Counts(), (std::map<std::int64_t, int>{{id, 1}}));
  EXPECT_TRUE(gone.log.All().empty());
  DownFileInfo info;
  EXPECT_FALSE(loader.DownInfoByGUID(id, info));

  // A listener that joins later hears nothing of a deleted task.
  Listener late;
  loader.RegisterNotify(&late);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(late.log.All().empty());
  loader.UnRegisterNotify(&late);
  loader.UnRegisterNotify(&other);
  loader.UnRegisterNotify(&deleter);
}

// Ending the downloader while downloads stall returns promptly and gives
// no notice afterwards.
TEST_F(DownLoaderTest, EndingWhileADownloadStallsAbandonsIt) {
  std::atomic<bool> released{false};
  LocalHttpServer slow;
  slow.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    // The first call sends 1000 of the announced 1000000 bytes. The next call holds for up to 500
    // × 10 ms = 5 s unless released, then ends the answer.
    response.set_content_provider(1000000, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) {
        for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
      }
      std::string piece(1000, 'a');
      sink.write(piece.data(), piece.size());
      return true;
    });
  });
  slow.Start();
  Listener listener;
  auto started = std::chrono::steady_clock::now();
  {
    IDownLoader loader;
    loader.RegisterNotify(&listener);
    loader.StartWork(1);
    std::int64_t id = loader.StartDown(slow.Url("/slow"), PathOf(9), 0);
    // Waits up to 500 × 5 ms for the task to reach kDownloading; the loader is destroyed at the
    // end of the block while the transfer is held.
    for (int i = 0; i < 500; ++i) {
      DownFileInfo info;
      if (loader.DownInfoByGUID(id, info) && info.state == DownState::kDownloading) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Abandoned, not waited for: the server would hold the transfer for 5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  // Releasing lets the server's handler finish so that the server can stop.
  released = true;
  EXPECT_TRUE(listener.log.All().empty());
  EXPECT_TRUE(testenv::ReadFile(PathOf(9)).empty());
}

}  // namespace
