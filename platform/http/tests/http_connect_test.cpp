// The GET/POST transport against a real HTTP server on 127.0.0.1: answer
// bodies by status, headers sent, request targets, cut and stalled answers,
// time-outs and explicit ports.
#include "platform/http/http_connect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/http/tests/local_servers.h"
#include "testing/test_env.h"

namespace http {
namespace {

using testing::LocalHttpServer;
using testing::PatternBytes;
using testing::RawServer;

// Length of the /binary answer. The status test compares it byte for byte.
constexpr size_t kBinarySize = 10000;

// Short limits so that stalled peers end a test in about a second: libcurl
// averages the speed over several seconds, so a peer that sent a burst and
// then stalls is caught at once only by a limit far above that burst.
constexpr HttpTimeouts kQuickTimeouts{1000, 1 << 20, 1};

// /echo-headers reports only those listed headers that arrived, one "Name=value\n" line each.
// /echo-target returns the raw target followed by the decoded q value. /echo-body returns
// method|content type|body.
void AddRoutes(httplib::Server& server) {
  server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
  server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("server broke", "text/plain");
  });
  server.Get("/token-refused", [](const httplib::Request&, httplib::Response& res) {
    res.status = 401;
    res.set_content("401", "text/plain");
  });
  server.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(PatternBytes(kBinarySize), "application/octet-stream");
  });
  // The expected body "hello" shows that the GET transport follows this redirect to /ok.
  server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
  server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
  server.Get("/echo-headers", [](const httplib::Request& req, httplib::Response& res) {
    std::string seen;
    for (const char* name : {"Referer", "Content-Type", "Accept", "Connection", "User-Agent", "X-Custom"}) {
      if (req.has_header(name)) seen += std::string(name) + "=" + req.get_header_value(name) + "\n";
    }
    res.set_content(seen, "text/plain");
  });
  server.Get("/echo-target", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.target + "\n" + req.get_param_value("q"), "text/plain");
  });
  server.Post("/echo-body", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
  });
}

// Each test gets a fresh server and client. Routes are added before Start. Get sends a GET with no
// body.
class HttpConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddRoutes(server_.server());
    server_.Start();
  }
  std::string Get(const std::string& target, const std::string& headers = "") {
    return connect_.Request(server_.Url(target), kMethodGet, "", headers);
  }

  LocalHttpServer server_;
  CHttpConnect connect_;
};

// `failed` means the transport is expected to report kSendFailedText.
struct StatusCase {
  std::string target;
  std::string body;
  bool failed;
};

// Prints only the target in test names and messages, so the binary body is never dumped.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.target; }

class HttpConnectStatus : public HttpConnectTest, public ::testing::WithParamInterface<StatusCase> {};

// Only the 404 case gives an empty body together with the error text. The bodies of 500 and 401
// come back with no error text.
TEST_P(HttpConnectStatus, ReturnsTheBodyOfEveryStatusBut404) {
  const StatusCase& c = GetParam();
  EXPECT_EQ(Get(c.target), c.body);
  EXPECT_EQ(connect_.GetErrorText(), c.failed ? CHttpConnect::kSendFailedText : "");
  EXPECT_STREQ(connect_.GetErrorTextPtr(), connect_.GetErrorText().c_str());
}

INSTANTIATE_TEST_SUITE_P(Answers, HttpConnectStatus,
                         ::testing::Values(StatusCase{"/ok", "hello", false},
                                           StatusCase{"/missing", "", true},
                                           StatusCase{"/broken", "server broke", false},
                                           StatusCase{"/token-refused", "401", false},
                                           StatusCase{"/binary", PatternBytes(kBinarySize), false},
                                           StatusCase{"/redirect", "hello", false},
                                           StatusCase{"/empty", "", false}),
                         [](const auto& info) {
                           std::string name = info.param.target.substr(1);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// An empty URL is answered with an empty string and no error text.
TEST_F(HttpConnectTest, EmptyUrlReturnsAtOnceWithoutAnError) {
  EXPECT_EQ(connect_.Request("", kMethodGet, "", ""), "");
  EXPECT_EQ(connect_.GetErrorText(), "");
}

TEST_F(HttpConnectTest, RequestAMatchesRequest) {
  EXPECT_EQ(connect_.RequestA(server_.Url("/binary"), kMethodGet, "", ""), PatternBytes(kBinarySize));
}

// With no header text, the client sends its own block, and each of its five headers must arrive.
TEST_F(HttpConnectTest, EmptyHeaderTextSendsTheDefaultBlock) {
  std::string seen = Get("/echo-headers");
  EXPECT_NE(seen.find("Referer=127.0.0.1\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Content-Type=application/x-www-form-urlencoded\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Accept=*/*\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Connection=Keep-Alive\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("User-Agent=Http-connect\n"), std::string::npos) << seen;
}

// Referer and Content-Type are absent, so the caller's text replaced the default block rather than
// adding to it.
TEST_F(HttpConnectTest, CallerHeaderTextReplacesTheDefaultBlock) {
  std::string seen = Get("/echo-headers", "X-Custom: yes\r\nAccept: text/plain\r\n\r\n");
  EXPECT_NE(seen.find("X-Custom=yes\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Accept=text/plain\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Referer="), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Content-Type="), std::string::npos) << seen;
}

// The second line has no colon. The detail comes from the "malformed request header line" reason.
TEST_F(HttpConnectTest, MalformedHeaderTextFailsWithoutSending) {
  EXPECT_EQ(Get("/ok", "X-Custom: yes\r\nno colon here\r\n"), "");
  EXPECT_EQ(connect_.GetErrorText(), CHttpConnect::kSendFailedText);
  EXPECT_NE(connect_.GetErrorDetail().find("header"), std::string::npos) << connect_.GetErrorDetail();
}

// The body and the default block's form content type must reach the server unchanged.
TEST_F(HttpConnectTest, PostSendsEveryByteOfTheBody) {
  std::string body = "a=1&b=" + PatternBytes(300);
  std::string answer = connect_.Request(server_.Url("/echo-body"), kMethodPost, body, "");
  EXPECT_EQ(answer, "POST|application/x-www-form-urlencoded|" + body);
}

// The blank and the UTF-8 bytes are percent-encoded, while '&' and '=' stay as they are. The
// server decodes q back to the original bytes.
TEST_F(HttpConnectTest, RequestTargetIsSentEncodedAndArrivesIntact) {
  std::string answer = Get("/echo-target?q=a b\xE4\xB8\xAD&r=1");
  EXPECT_EQ(answer, "/echo-target?q=a%20b%E4%B8%AD&r=1\na b\xE4\xB8\xAD");
}

// '@' is not allowed in a host name, so the URL is refused before any connection is made.
TEST_F(HttpConnectTest, MalformedUrlFails) {
  EXPECT_EQ(connect_.Request("http://user@127.0.0.1/ok", kMethodGet, "", ""), "");
  EXPECT_EQ(connect_.GetErrorText(), CHttpConnect::kSendFailedText);
}

// Two servers with different ports show that each request and the download reach the port named in
// the URL.
TEST(HttpConnectPorts, ExplicitPortIsHonouredByRequestsAndDownloads) {
  LocalHttpServer first;
  LocalHttpServer second;
  first.server().Get("/who", [](const httplib::Request&, httplib::Response& res) { res.set_content("first", "text/plain"); });
  second.server().Get("/who", [](const httplib::Request&, httplib::Response& res) { res.set_content("second", "text/plain"); });
  first.Start();
  second.Start();
  HttpInterfacePtr connect(new CHttpConnect);
  EXPECT_EQ(connect->Request(first.Url("/who"), kMethodGet, "", ""), "first");
  EXPECT_EQ(connect->Request(second.Url("/who"), kMethodGet, "", ""), "second");
  std::string path = testenv::MakeTempDir() + "/who.txt";
  ASSERT_TRUE(connect->DownloadFile(second.Url("/who"), path)) << connect->GetErrorText();
  EXPECT_EQ(testenv::ReadFile(path), "second");
}

TEST(HttpConnectFailures, NoServerMeansAnEmptyAnswerAndTheErrorText) {
  CHttpConnect connect;
  EXPECT_EQ(connect.Request(testing::UnusedPortUrl("/ok"), kMethodGet, "", ""), "");
  EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
  EXPECT_FALSE(connect.GetErrorDetail().empty());
}

// Only 400 of the 1000 promised bytes arrive. The partial body is returned, and the error text
// stays empty.
TEST(HttpConnectFailures, BodyCutShortIsReturnedAsFarAsItCame) {
  const std::string part = PatternBytes(400);
  RawServer server([&](int fd, RawServer&) {
    RawServer::WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + part);
  });
  CHttpConnect connect;
  EXPECT_EQ(connect.Request(server.Url("/cut"), kMethodGet, "", ""), part);
  EXPECT_EQ(connect.GetErrorText(), "");
}

// The peer accepts but never answers. The one-second low-speed limit of kQuickTimeouts ends the
// request.
TEST(HttpConnectTimeouts, PeerThatNeverAnswersEndsWithTheErrorText) {
  RawServer server([](int, RawServer& self) { self.WaitUntilStopped(); });
  CHttpConnect connect;
  connect.SetTimeouts(kQuickTimeouts);
  EXPECT_EQ(connect.Request(server.Url("/stall"), kMethodGet, "", ""), "");
  EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
  EXPECT_FALSE(connect.GetErrorDetail().empty());
}

// After "first part" the peer stalls. The bytes that arrived are returned.
TEST(HttpConnectTimeouts, BodyThatStallsIsReturnedAsFarAsItCame) {
  RawServer server([](int fd, RawServer& self) {
    RawServer::WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part");
    self.WaitUntilStopped();
  });
  CHttpConnect connect;
  connect.SetTimeouts(kQuickTimeouts);
  EXPECT_EQ(connect.Request(server.Url("/stall"), kMethodGet, "", ""), "first part");
}

// A 200 ms connect limit ends both the request and the download when the connection never
// completes.
TEST(HttpConnectTimeouts, ConnectionThatNeverCompletesEnds) {
  testing::UnansweredListener listener;
  CHttpConnect connect;
  connect.SetTimeouts({200, 1, 30});
  EXPECT_EQ(connect.Request(listener.Url("/x"), kMethodGet, "", ""), "");
  EXPECT_EQ(connect.GetErrorText(), CHttpConnect::kSendFailedText);
  EXPECT_FALSE(connect.DownloadFile(listener.Url("/x"), testenv::MakeTempDir() + "/x"));
}

}  // namespace
}  // namespace http
