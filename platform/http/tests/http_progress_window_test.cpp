// Download progress reaches a real message window: the download runs on a
// worker thread and posts to a window owned by this thread, which pumps its
// messages the way the UI thread does.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/http/http_connect.h"
#include "platform/http/tests/local_servers.h"
#include "platform/win/message.h"
#include "testing/test_env.h"

namespace http {
namespace {

using testing::LocalHttpServer;
using testing::PatternBytes;

constexpr UINT kProgressMessage = WM_USER + 77;
constexpr size_t kFileSize = 300000;

struct ProgressWindow {
  ProgressWindow() {
    hwnd = win::CreateMessageWindow({"DownloadProgressTest", "progress"},
                                    [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                      if (msg == kProgressMessage) {
                                        totals.push_back(wParam);
                                        lParamsAllZero = lParamsAllZero && lParam == 0;
                                      }
                                      return 0;
                                    });
  }
  ~ProgressWindow() { win::DestroyWindow(hwnd); }

  HWND hwnd = nullptr;
  std::vector<WPARAM> totals;
  bool lParamsAllZero = true;
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.server().Get("/big.bin", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(PatternBytes(kFileSize), "application/octet-stream");
    });
    server_.server().Get("/missing.bin", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(PatternBytes(kFileSize), "text/plain");
    });
    server_.Start();
    ASSERT_NE(window_.hwnd, nullptr);
  }

  // Downloads on a worker while this thread pumps; returns the result.
  bool DownloadWhilePumping(const std::string& target, const std::string& path) {
    std::atomic<bool> finished{false};
    bool ok = false;
    std::thread worker([&] {
      CHttpConnect connect;
      connect.SetNotifyWnd(window_.hwnd);
      connect.SetNotifyMsg(kProgressMessage);
      ok = connect.DownloadFile(server_.Url(target), path);
      finished = true;
      win::PostMessage(window_.hwnd, WM_NULL, 0, 0);  // wakes the pump for the last check
    });
    bool done = win::PumpMessagesUntil([&] { return finished.load(); }, 10000);
    worker.join();
    EXPECT_TRUE(done);
    win::PumpMessages();  // whatever was posted before the finish
    return ok;
  }

  LocalHttpServer server_;
  ProgressWindow window_;
};

TEST_F(ProgressTest, EachPieceWrittenPostsTheRunningTotal) {
  std::string path = testenv::MakeTempDir() + "/big.bin";
  ASSERT_TRUE(DownloadWhilePumping("/big.bin", path));
  ASSERT_GE(window_.totals.size(), 2u);
  for (size_t i = 1; i < window_.totals.size(); ++i) EXPECT_LT(window_.totals[i - 1], window_.totals[i]);
  EXPECT_EQ(window_.totals.back(), kFileSize);
  EXPECT_TRUE(window_.lParamsAllZero);
  EXPECT_EQ(testenv::ReadFile(path).size(), kFileSize);
}

TEST_F(ProgressTest, FailedStartPostsNothing) {
  std::string path = testenv::MakeTempDir() + "/missing.bin";
  EXPECT_FALSE(DownloadWhilePumping("/missing.bin", path));
  EXPECT_TRUE(window_.totals.empty());
}

}  // namespace
}  // namespace http
