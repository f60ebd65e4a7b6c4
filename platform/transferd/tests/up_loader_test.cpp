// The background uploader: the file reaches the server as a multipart part,
// the answer is kept for GetRespond, every id gets one notice (finished or
// failed) under concurrent uploads, stopped tasks and unusable files get
// none.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/transferd/tests/notice_recorder.h"
#include "platform/transferd/up_loader.h"
#include "testing/test_env.h"

namespace {

using http::testing::LocalHttpServer;
using transferd_test::NoticeLog;

class UpListener : public ZUpLoadNotify {
 public:
  void OnUpLoadFinish(std::int64_t id) override { log.Add(id, true); }
  void OnUpLoadFail(std::int64_t id) override { log.Add(id, false); }
  NoticeLog log;
};

class UpLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The route captures the digits after /upload/ as the index. It stores the multipart field
    // "file" under that index, or an empty string when the field is absent.
    server.server().Post(R"(/upload/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
      int index = std::stoi(request.matches[1]);
      std::string content = request.has_file("file") ? request.get_file_value("file").content : "";
      std::string name = request.has_file("file") ? request.get_file_value("file").filename : "";
      {
        std::lock_guard guard(mutex);
        received[index] = content;
      }
      // Indices 3, 7, 11, 15, 19 and 23 answer 500, so 6 of the 24 uploads end failed and keep
      // {"ret":1} as their answer.
      if (index % 4 == 3) {
        response.status = 500;
        response.set_content("{\"ret\":1}", "application/json");
        return;
      }
      // The answer echoes the part's filename and byte count. For example, index 2 gets name
      // page2.jpg and size 722.
      response.set_content("{\"ret\":0,\"name\":\"" + name + "\",\"size\":" + std::to_string(content.size()) + "}",
                           "application/json");
    });
    server.Start();
    folder = testenv::MakeTempDir("uploads");
  }

  std::string MakeFile(int index) {
    std::string path = folder + "/page" + std::to_string(index) + ".jpg";
    testenv::WriteFile(path, ContentOf(index));
    return path;
  }
  // Each file has its own size and letter. For example, index 5 gives 100 + 5*311 = 1655 bytes of
  // 'f', so a mixed-up or truncated upload shows up in received.
  static std::string ContentOf(int index) { return std::string(100 + index * 311, static_cast<char>('a' + index % 26)); }

  LocalHttpServer server;
  std::string folder;
  std::mutex mutex;
  // Guarded by mutex because the handler writes to it on server threads while the test reads it.
  std::map<int, std::string> received;
};

// Starts 24 uploads, then checks three things: each id gets one notice on a thread other than the
// test's; it is finished except when index % 4 == 3; and its GetRespond answer is the server's
// body.
TEST_F(UpLoaderTest, EveryUploadEndsWithOneNoticeAndItsAnswer) {
  constexpr int kTasks = 24;
  IUpLoader uploader;
  UpListener listener;
  uploader.RegisterNotify(&listener);
  std::vector<std::int64_t> ids;
  for (int i = 0; i < kTasks; ++i) {
    uploader.StartWork();  // called before every upload, as callers do
    ids.push_back(uploader.UploadFileToURL(server.Url("/upload/" + std::to_string(i)), MakeFile(i)));
    ASSERT_NE(ids.back(), 0);
  }
  ASSERT_TRUE(listener.log.WaitFor(kTasks));
  // The extra wait gives any second notice for an id time to arrive before the counts are read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::map<std::int64_t, int> counts = listener.log.Counts();
  EXPECT_EQ(counts.size(), static_cast<size_t>(kTasks));
  for (const transferd_test::Notice& notice : listener.log.All()) {
    EXPECT_EQ(counts[notice.id], 1);
    EXPECT_NE(notice.thread, std::this_thread::get_id());
    // The index is the id's position in ids. The ASSERT catches a notice for an id that
    // UploadFileToURL never returned.
    int index = static_cast<int>(std::find(ids.begin(), ids.end(), notice.id) - ids.begin());
    ASSERT_LT(index, kTasks);
    EXPECT_EQ(notice.finished, index % 4 != 3) << index;
    std::string respond;
    // GetRespond returns 0 for failed uploads too. They keep the body of the 500 answer.
    EXPECT_EQ(uploader.GetRespond(notice.id, respond), 0);
    if (notice.finished) {
      EXPECT_EQ(respond, "{\"ret\":0,\"name\":\"page" + std::to_string(index) + ".jpg\",\"size\":" +
                             std::to_string(ContentOf(index).size()) + "}");
    } else {
      EXPECT_EQ(respond, "{\"ret\":1}");
    }
  }
  std::lock_guard guard(mutex);
  // Each upload must have delivered exactly its file's bytes under its own index.
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(received[i], ContentOf(i)) << i;
  uploader.UnRegisterNotify(&listener);
}

TEST_F(UpLoaderTest, UnusableFilesAndAddressesStartNothingAndStoppedTasksAreForgotten) {
  IUpLoader uploader;
  UpListener listener;
  uploader.RegisterNotify(&listener);
  // A missing file, a folder and an address that is not a URL each return 0. No listener sees
  // those calls.
  EXPECT_EQ(uploader.UploadFileToURL(server.Url("/upload/0"), folder + "/missing.jpg"), 0);
  EXPECT_EQ(uploader.UploadFileToURL(server.Url("/upload/0"), folder), 0);  // a folder
  EXPECT_EQ(uploader.UploadFileToURL("not a url at all", MakeFile(0)), 0);

  // Stopped before the workers start: never sent, never told.
  std::int64_t stopped = uploader.UploadFileToURL(server.Url("/upload/1"), MakeFile(1));
  ASSERT_NE(stopped, 0);
  // The first Stop forgets the task. The second returns -1 because the id is unknown by then.
  EXPECT_EQ(uploader.Stop(stopped), 0);
  EXPECT_EQ(uploader.Stop(stopped), -1);
  std::string respond = "stale";
  // For a forgotten id, GetRespond returns -1 and empties its output.
  EXPECT_EQ(uploader.GetRespond(stopped, respond), -1);
  EXPECT_TRUE(respond.empty());

  uploader.StartWork();
  // Only this refused upload may notify. The stopped upload must produce neither a notice nor a
  // request, which received.count(1) confirms.
  std::int64_t refused = uploader.UploadFileToURL(http::testing::UnusedPortUrl("/upload/2"), MakeFile(2));
  ASSERT_TRUE(listener.log.WaitFor(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(listener.log.All().size(), 1u);
  EXPECT_EQ(listener.log.All()[0].id, refused);
  EXPECT_FALSE(listener.log.All()[0].finished);
  EXPECT_EQ(uploader.GetRespond(refused, respond), 0);
  EXPECT_TRUE(respond.empty());
  std::lock_guard guard(mutex);
  EXPECT_EQ(received.count(1), 0u);
  uploader.UnRegisterNotify(&listener);
}

}  // namespace
