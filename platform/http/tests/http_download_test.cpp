// Downloads into files: the file appears whole or not at all, an existing
// file is replaced only by a complete download, and every kind of failure
// (error status, cut or stalled body, short write, no server) leaves no file.
#include "platform/http/http_connect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "platform/http/tests/local_servers.h"
#include "testing/test_env.h"

namespace http {
namespace {

using testing::LocalHttpServer;
using testing::PatternBytes;
using testing::RawServer;

// Size of /file.bin's body. The short-write test caps file size at a quarter of it, 50000 bytes,
// so that write stops part-way.
constexpr size_t kFileSize = 200000;

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& server = server_.server();
    server.Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(PatternBytes(kFileSize), "application/octet-stream");
    });
    // Used only by the DownloadFileA test, which must follow this redirect to /file.bin.
    server.Get("/moved.bin", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file.bin"); });
    // A status of 200 with no content set gives a zero-length body.
    server.Get("/empty.bin", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server.Get("/missing.bin", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
    });
    server.Get("/broken.bin", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("server broke", "text/plain");
    });
    server_.Start();
    folder_ = testenv::MakeTempDir("download");
  }

  // Expects a failed download that left the folder as it was.
  void ExpectFailureLeavesFolder(bool ok, const std::vector<std::string>& before) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(connect_.GetErrorText(), CHttpConnect::kSendFailedText);
    EXPECT_FALSE(connect_.GetErrorDetail().empty());
    EXPECT_EQ(testenv::FolderEntries(folder_), before);
  }

  LocalHttpServer server_;
  CHttpConnect connect_;
  std::string folder_;
};

// The target is two folders deep in a fresh temp folder, so both must be created. a/b must end up
// holding only file.bin, with no temporary sibling left behind.
TEST_F(DownloadTest, WritesTheWholeFileAndCreatesMissingFolders) {
  std::string path = folder_ + "/a/b/file.bin";
  ASSERT_TRUE(connect_.DownloadFile(server_.Url("/file.bin"), path)) << connect_.GetErrorDetail();
  EXPECT_EQ(testenv::ReadFile(path), PatternBytes(kFileSize));
  EXPECT_EQ(testenv::FolderEntries(folder_ + "/a/b"), std::vector<std::string>{"file.bin"});
  EXPECT_EQ(connect_.GetErrorText(), "");
}

TEST_F(DownloadTest, DownloadAFollowsARedirect) {
  std::string path = folder_ + "/moved.bin";
  ASSERT_TRUE(connect_.DownloadFileA(server_.Url("/moved.bin"), path)) << connect_.GetErrorDetail();
  EXPECT_EQ(testenv::ReadFile(path), PatternBytes(kFileSize));
}

TEST_F(DownloadTest, EmptyBodyGivesAnEmptyFile) {
  std::string path = folder_ + "/empty.bin";
  ASSERT_TRUE(connect_.DownloadFile(server_.Url("/empty.bin"), path)) << connect_.GetErrorDetail();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(DownloadTest, ReplacesALongerExistingFileWithoutItsTail) {
  std::string path = folder_ + "/file.bin";
  // The existing file is 205000 'x' bytes. Afterwards it must be exactly the 200000 pattern bytes,
  // so the 5000-byte tail must be gone, not overwritten in place.
  testenv::WriteFile(path, std::string(kFileSize + 5000, 'x'));
  ASSERT_TRUE(connect_.DownloadFile(server_.Url("/file.bin"), path)) << connect_.GetErrorDetail();
  EXPECT_EQ(testenv::ReadFile(path), PatternBytes(kFileSize));
}

class DownloadRefused : public DownloadTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DownloadRefused, NonSuccessStatusLeavesNoFile) {
  // The sub folder does not exist beforehand. The folder must stay empty, so a refused download
  // does not even leave the parent folder it would have created.
  bool ok = connect_.DownloadFile(server_.Url(GetParam()), folder_ + "/sub/target.bin");
  ExpectFailureLeavesFolder(ok, {});
}

// Names each case from its path: for "/missing.bin", find('.') is 8, and substr(1, 7) gives
// "missing".
INSTANTIATE_TEST_SUITE_P(Statuses, DownloadRefused, ::testing::Values("/missing.bin", "/broken.bin"),
                         [](const auto& info) { return info.param.substr(1, info.param.find('.') - 1); });

TEST_F(DownloadTest, FailureKeepsTheExistingFile) {
  std::string path = folder_ + "/target.bin";
  testenv::WriteFile(path, "old content");
  ExpectFailureLeavesFolder(connect_.DownloadFile(server_.Url("/missing.bin"), path), {"target.bin"});
  EXPECT_EQ(testenv::ReadFile(path), "old content");
}

TEST_F(DownloadTest, BadArgumentsFail) {
  struct Case {
    std::string url, path;
  };
  // Cases in order: an empty URL, a URL with user info, an empty path, a path that names a folder,
  // and a port nothing listens on.
  const Case cases[] = {
      {"", folder_ + "/x"},
      {"http://user@127.0.0.1/x", folder_ + "/x"},
      {server_.Url("/file.bin"), ""},
      {server_.Url("/file.bin"), folder_ + "/sub/"},
      {testing::UnusedPortUrl("/file.bin"), folder_ + "/x"},
  };
  for (const Case& c : cases) {
    // A fresh connection per case, so no error state carries over between cases.
    CHttpConnect connect;
    EXPECT_FALSE(connect.DownloadFile(c.url, c.path)) << c.url << " -> " << c.path;
    EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText) << c.url << " -> " << c.path;
    EXPECT_TRUE(testenv::FolderEntries(folder_).empty()) << c.url << " -> " << c.path;
  }
}

TEST_F(DownloadTest, TargetThatIsAFolderFailsAndStays) {
  std::filesystem::create_directory(folder_ + "/taken");
  // The existing folder must survive as a folder, not be replaced by the downloaded file.
  ExpectFailureLeavesFolder(connect_.DownloadFile(server_.Url("/file.bin"), folder_ + "/taken"), {"taken"});
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/taken"));
}

// A file size limit makes the kernel stop the writes part-way.
TEST_F(DownloadTest, ShortWriteFailsAndLeavesNoFile) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ would otherwise end the test process when the limit is hit. Ignoring it makes the
  // write fail instead, so the download sees a short write.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = kFileSize / 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = connect_.DownloadFile(server_.Url("/file.bin"), folder_ + "/file.bin");
  // The limit and handler are restored right after the call and before any check, so later tests
  // do not run under the cap.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  ExpectFailureLeavesFolder(ok, {});
}

TEST(DownloadBroken, BodyCutShortLeavesNoFile) {
  // The header promises 50000 bytes but only 20000 follow before the handler returns, so the body
  // is shorter than its Content-Length.
  RawServer server([](int fd, RawServer&) {
    RawServer::WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + PatternBytes(20000));
  });
  std::string folder = testenv::MakeTempDir("cut");
  CHttpConnect connect;
  EXPECT_FALSE(connect.DownloadFile(server.Url("/cut.bin"), folder + "/cut.bin"));
  EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
  EXPECT_TRUE(testenv::FolderEntries(folder).empty());
}

TEST(DownloadBroken, StalledBodyTimesOutAndLeavesNoFile) {
  RawServer server([](int fd, RawServer& self) {
    RawServer::WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + PatternBytes(20000));
    // The handler blocks here, holding the connection open after 20000 bytes with nothing more to
    // send.
    self.WaitUntilStopped();
  });
  std::string folder = testenv::MakeTempDir("stall");
  CHttpConnect connect;
  // A limit far above what a stalled peer delivers trips after one second.
  connect.SetTimeouts({1000, 1 << 20, 1});
  EXPECT_FALSE(connect.DownloadFile(server.Url("/stall.bin"), folder + "/stall.bin"));
  EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
  EXPECT_TRUE(testenv::FolderEntries(folder).empty());
}

}  // namespace
}  // namespace http
