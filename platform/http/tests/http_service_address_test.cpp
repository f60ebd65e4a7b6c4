// BRELO_SERVICE_ADDRESS: GET requests, POST requests and downloads to the
// service's own host names reach the local server, with the URL's host in the
// Host header; a malformed value fails every request instead.
#include <gtest/gtest.h>

#include "platform/http/http_connect.h"
#include "platform/http/http_post_request.h"
#include "platform/http/service_address.h"
#include "platform/http/tests/local_servers.h"
#include "testing/test_env.h"

namespace http {
namespace {

using testing::LocalHttpServer;
using testing::ScopedEnv;

class ServiceAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every GET and POST is answered with its Host header and target. The answer shows both that
    // the request reached this server and which host name the client put in it.
    auto hostAndTarget = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Host") + " " + req.target, "text/plain");
    };
    server_.server().Get("/.*", hostAndTarget);
    server_.server().Post("/.*", hostAndTarget);
    server_.Start();
  }
  // The value the variable expects, host and port. The malformed case below drops the port.
  std::string Address() const { return "127.0.0.1:" + std::to_string(server_.port()); }

  LocalHttpServer server_;
};

TEST_F(ServiceAddressTest, GetReachesTheAddressWithTheUrlsHost) {
  // ScopedEnv sets the variable for this scope. The example.com-style names never resolve, so any
  // answer proves the connection went to Address().
  ScopedEnv address(kServiceAddressVariable, Address());
  struct Case {
    std::string url, answer;
  };
  const Case cases[] = {
      {"http://api.brelo.example/v1/a?b=1", "api.brelo.example /v1/a?b=1"},
      {"http://work.brelo.example:8080/v4/c", "work.brelo.example:8080 /v4/c"},
  };
  for (const Case& c : cases) {
    CHttpConnect connect;
    EXPECT_EQ(connect.Request(c.url, kMethodGet, "", ""), c.answer) << connect.GetErrorDetail();
  }
}

TEST_F(ServiceAddressTest, PostReachesTheAddressWithTheUrlsHost) {
  ScopedEnv address(kServiceAddressVariable, Address());
  HttpPostRequest request("http://api.brelo.example/v1/post");
  request.SetRequestData("{}");
  ASSERT_TRUE(request.Send()) << request.GetErrorDetail();
  EXPECT_EQ(request.GetResponseBytes(), "api.brelo.example /v1/post");
}

TEST_F(ServiceAddressTest, DownloadReachesTheAddress) {
  ScopedEnv address(kServiceAddressVariable, Address());
  std::string path = testenv::MakeTempDir() + "/pkg.txt";
  CHttpConnect connect;
  ASSERT_TRUE(connect.DownloadFile("http://files.brelo.example/pkg.zip", path)) << connect.GetErrorDetail();
  // The saved file holds the echo, so the download also went to the local server and asked for
  // /pkg.zip.
  EXPECT_EQ(testenv::ReadFile(path), "files.brelo.example /pkg.zip");
}

TEST_F(ServiceAddressTest, ConfiguredProxiesAreBypassed) {
  ScopedEnv address(kServiceAddressVariable, Address());
  // Both proxy variables point at a port nothing listens on. A request sent through either would
  // fail, so a correct answer shows both were bypassed.
  std::string deadProxy = testing::UnusedPortUrl("");
  ScopedEnv proxy("http_proxy", deadProxy);
  ScopedEnv allProxy("ALL_PROXY", deadProxy);
  CHttpConnect connect;
  EXPECT_EQ(connect.Request("http://api.brelo.example/p", kMethodGet, "", ""), "api.brelo.example /p")
      << connect.GetErrorDetail();
}

TEST_F(ServiceAddressTest, MalformedValueFailsEveryKindOfRequest) {
  // The URLs below point at the real local server, yet each must fail with a detail naming the
  // variable. A bad value is not skipped in favour of the URL's own host.
  ScopedEnv address(kServiceAddressVariable, "127.0.0.1");  // no port
  CHttpConnect connect;
  EXPECT_EQ(connect.Request(server_.Url("/x"), kMethodGet, "", ""), "");
  EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
  EXPECT_NE(connect.GetErrorDetail().find(kServiceAddressVariable), std::string::npos) << connect.GetErrorDetail();

  std::string folder = testenv::MakeTempDir();
  EXPECT_FALSE(connect.DownloadFile(server_.Url("/x"), folder + "/x"));
  EXPECT_NE(connect.GetErrorDetail().find(kServiceAddressVariable), std::string::npos) << connect.GetErrorDetail();

  HttpPostRequest request(server_.Url("/x"));
  EXPECT_FALSE(request.Send());
  EXPECT_NE(request.GetErrorDetail().find(kServiceAddressVariable), std::string::npos) << request.GetErrorDetail();
}

}  // namespace
}  // namespace http
