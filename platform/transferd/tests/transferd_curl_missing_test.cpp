// The transfer library where libcurl cannot be loaded: downloads and uploads
// fail as a failed connection does, with the loader's reason where the
// library keeps a reason, and each background task still ends with its one
// failure notice. The table is pointed at a library that does not exist
// before anything uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/http/curl_functions.h"
#include "platform/http/tests/local_servers.h"
#include "platform/transferd/curl_fetch.h"
#include "platform/transferd/down_loader.h"
#include "platform/transferd/syn_down_obj.h"
#include "platform/transferd/tests/notice_recorder.h"
#include "platform/transferd/up_loader.h"
#include "testing/test_env.h"

namespace {

using http::testing::LocalHttpServer;
using transferd_test::NoticeLog;

// This library name must fail to load. The failure details are checked to contain it.
constexpr char kAbsentLibrary[] = "libbrelo-absent-curl-for-test.so.4";
const std::string kOldContent = "the file as it was";

// One listener serves both loaders and records every notice in a single log: true for a finish,
// false for a failure.
class Listener : public ZDownLoadNotify, public ZUpLoadNotify {
 public:
  void OnDownLoadFinish(std::int64_t id) override { log.Add(id, true); }
  void OnDownLoadFail(std::int64_t id) override { log.Add(id, false); }
  void OnUpLoadFinish(std::int64_t id) override { log.Add(id, true); }
  void OnUpLoadFail(std::int64_t id) override { log.Add(id, false); }
  NoticeLog log;
};

class TransferdCurlMissing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The swap must succeed before anything runs. According to the message, it is refused once
    // libcurl has already been used in this process.
    ASSERT_TRUE(http::UseCurlLibraryForTest(kAbsentLibrary)) << "libcurl was used before the test could replace it";
    // GET /file and POST /upload share this handler. Each request increments hits, so TearDown can
    // check that nothing ever reached the server.
    auto count = [this](const httplib::Request&, httplib::Response& response) {
      ++hits;
      response.set_content("answer", "text/plain");
    };
    server.server().Get("/file", count);
    server.server().Post("/upload", count);
    server.Start();
    folder = testenv::MakeTempDir("curl-missing");
    path = folder + "/target.bin";
    testenv::WriteFile(path, kOldContent);
  }

  // Runs after every test. It checks that no request reached the server, the target still holds
  // kOldContent, and no other file appeared beside it.
  void TearDown() override {
    EXPECT_EQ(hits.load(), 0) << "a request reached the server";
    EXPECT_EQ(testenv::ReadFile(path), kOldContent);
    EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"target.bin"});
  }

  // A reason counts only when it contains the library's name.
  static bool NamesTheLibrary(const std::string& text) { return text.find(kAbsentLibrary) != std::string::npos; }

  LocalHttpServer server;
  std::atomic<int> hits{0};
  std::string folder;
  std::string path;
};

TEST_F(TransferdCurlMissing, DownloadAndUploadFailAsANetworkFailureWithTheReason) {
  std::string downDetail;
  EXPECT_EQ(transferd::DownloadToFile(server.Url("/file"), path, nullptr, {}, &downDetail),
            transferd::FetchError::kNetwork);
  EXPECT_TRUE(NamesTheLibrary(downDetail)) << downDetail;

  // The answer starts as "stale" to show that a failed upload clears it rather than leaving it
  // untouched.
  std::string answer = "stale";
  std::string upDetail;
  EXPECT_EQ(transferd::UploadFile(server.Url("/upload"), path, nullptr, {}, &answer, &upDetail),
            transferd::FetchError::kNetwork);
  EXPECT_TRUE(NamesTheLibrary(upDetail)) << upDetail;
  EXPECT_EQ(answer, "");
}

TEST_F(TransferdCurlMissing, TheBlockingDownloaderReportsANetworkFailure) {
  ISynDownObj down;
  EXPECT_EQ(down.DownUrl(server.Url("/file"), path, 0), ISynDownObj::kNetwork);
  EXPECT_TRUE(NamesTheLibrary(down.GetErrorDetail())) << down.GetErrorDetail();
}

// One download, run with two workers, and one upload. The test waits for both notices and requires
// both to be failures, with exactly one notice per id. The download's record must say kFailed and
// name the library. The upload's answer must be present but empty.
TEST_F(TransferdCurlMissing, BackgroundTasksEndWithTheirFailureNotice) {
  Listener listener;
  IDownLoader downloader;
  IUpLoader uploader;
  downloader.RegisterNotify(&listener);
  uploader.RegisterNotify(&listener);
  downloader.StartWork(2);
  uploader.StartWork();
  std::int64_t down = downloader.StartDown(server.Url("/file"), path, 0);
  std::int64_t up = uploader.UploadFileToURL(server.Url("/upload"), path);
  // Zero is the id the uploader returns when it refuses to start a task, so a nonzero id means the
  // task was queued.
  ASSERT_NE(down, 0);
  ASSERT_NE(up, 0);

  ASSERT_TRUE(listener.log.WaitFor(2));
  for (const transferd_test::Notice& notice : listener.log.All()) {
    EXPECT_FALSE(notice.finished) << notice.id;
  }
  EXPECT_EQ(listener.log.Counts(), (std::map<std::int64_t, int>{{down, 1}, {up, 1}}));
  DownFileInfo info;
  ASSERT_TRUE(downloader.DownInfoByGUID(down, info));
  EXPECT_EQ(info.state, DownState::kFailed);
  EXPECT_TRUE(NamesTheLibrary(info.error)) << info.error;
  std::string respond = "stale";
  EXPECT_EQ(uploader.GetRespond(up, respond), 0);
  EXPECT_EQ(respond, "");
  downloader.UnRegisterNotify(&listener);
  uploader.UnRegisterNotify(&listener);
}

}  // namespace
