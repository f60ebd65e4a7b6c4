// The HTTP transport where libcurl cannot be loaded: every way in fails as a
// failed connection does, with the loader's reason in the error detail, and
// nothing is sent or written. The table is pointed at a library that does
// not exist before anything uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/http/curl_functions.h"
#include "platform/http/http_connect.h"
#include "platform/http/http_post_request.h"
#include "platform/http/tests/local_servers.h"
#include "testing/test_env.h"

namespace http {
namespace {

using testing::LocalHttpServer;

// No loader can find a file by this name, so binding fails, and the detail text can be searched
// for this exact string.
constexpr char kAbsentLibrary[] = "libbrelo-absent-curl-for-test.so.4";

// What one way in reports: whether it claimed success, and the error detail text that must name
// the missing library.
struct Outcome {
  bool succeeded;
  std::string detail;
};

// what labels the case. run takes the local server's URL and a temporary folder that already holds
// old.bin, and returns that way's Outcome.
struct MissingCase {
  const char* what;
  std::function<Outcome(const std::string& url, const std::string& folder)> run;
};

// gtest uses this to print the parameter. Without it, a failing case would be shown as raw struct
// bytes instead of its label.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.what; }

class CurlMissing : public ::testing::TestWithParam<MissingCase> {
 protected:
  void SetUp() override {
    // This must happen before anything in the process calls Curl(). Once a library is bound the
    // choice is fixed, so a prior use makes every case fail here.
    ASSERT_TRUE(UseCurlLibraryForTest(kAbsentLibrary)) << "libcurl was used before the test could replace it";
    // hits_ counts each request that reaches the server, for both GET and POST. The handlers run
    // on the server's threads, which is why the counter is atomic.
    server_.server().Get("/file", [this](const httplib::Request&, httplib::Response& response) {
      ++hits_;
      response.set_content("the file", "text/plain");
    });
    server_.server().Post("/file", [this](const httplib::Request&, httplib::Response& response) {
      ++hits_;
      response.set_content("posted", "text/plain");
    });
    server_.Start();
  }

  LocalHttpServer server_;
  std::atomic<int> hits_{0};
};

TEST_P(CurlMissing, FailsLikeAFailedConnectionAndNamesTheLibrary) {
  const MissingCase& c = GetParam();
  const std::string folder = testenv::MakeTempDir("curl-missing");
  testenv::WriteFile(folder + "/old.bin", "as it was");

  Outcome outcome = c.run(server_.Url("/file"), folder);

  EXPECT_FALSE(outcome.succeeded) << c.what;
  EXPECT_NE(outcome.detail.find(kAbsentLibrary), std::string::npos) << c.what << ": " << outcome.detail;
  // Zero hits proves that no request left the process, not merely that the answer was ignored.
  EXPECT_EQ(hits_.load(), 0) << c.what;
  EXPECT_EQ(testenv::ReadFile(folder + "/old.bin"), "as it was") << c.what;
  // old.bin keeps its content and is the only entry, so neither download left a partial, temporary
  // or new file.
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"old.bin"}) << c.what;
}

// Covers GET and POST through CHttpConnect::Request. An empty answer counts as failure, and the
// error text must equal the one given for a failed send.
Outcome ConnectRequest(int method, const std::string& url) {
  CHttpConnect connect;
  std::string answer = connect.Request(url, method, "a=1", "");
  EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
  return {!answer.empty(), connect.GetErrorDetail()};
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CurlMissing,
    ::testing::Values(
        MissingCase{"GET request",
                    [](const std::string& url, const std::string&) { return ConnectRequest(kMethodGet, url); }},
        MissingCase{"POST request through the GET transport",
                    [](const std::string& url, const std::string&) { return ConnectRequest(kMethodPost, url); }},
        MissingCase{"download over an existing file",
                    [](const std::string& url, const std::string& folder) {
                      CHttpConnect connect;
                      bool done = connect.DownloadFile(url, folder + "/old.bin");
                      EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
                      return Outcome{done, connect.GetErrorDetail()};
                    }},
        MissingCase{"download to a new file",
                    [](const std::string& url, const std::string& folder) {
                      CHttpConnect connect;
                      return Outcome{connect.DownloadFile(url, folder + "/new.bin"), connect.GetErrorDetail()};
                    }},
        MissingCase{"service POST request", [](const std::string& url, const std::string&) {
                      // HttpPostRequest takes another path than CHttpConnect. It too must report
                      // no status text and no body.
                      HttpPostRequest request(url);
                      request.SetRequestData("a=1");
                      bool sent = request.Send();
                      EXPECT_EQ(request.GetStatusCodeText(), "");
                      EXPECT_TRUE(request.GetResponseBytes().empty());
                      return Outcome{sent, request.GetErrorDetail()};
                    }}));

// Curl(&why) returns null and fills why with a reason that names both the file and libcurl. The
// second attempt checks that the failure is kept rather than retried into success.
TEST(CurlMissingTable, GivesNoTableAndTheSameReasonEachTime) {
  ASSERT_TRUE(UseCurlLibraryForTest(kAbsentLibrary));
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string why;
    EXPECT_EQ(Curl(&why), nullptr);
    EXPECT_NE(why.find(kAbsentLibrary), std::string::npos) << why;
    EXPECT_NE(why.find("libcurl"), std::string::npos) << why;
  }
  // After a failed binding, even the real library is refused: the first use fixes the choice
  // whether or not it succeeded.
  EXPECT_FALSE(UseCurlLibraryForTest(kCurlLibrary)) << "the choice is fixed at first use";
}

}  // namespace
}  // namespace http
