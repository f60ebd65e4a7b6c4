// The service client's POST request against a real HTTP server: status codes
// and bodies as the client reads them, headers and body sent, and the ways a
// send fails (no server, cut or stalled answer, malformed input).
#include "platform/http/http_post_request.h"

#include <gtest/gtest.h>

#include "platform/http/tests/local_servers.h"

namespace http {
namespace {

using testing::LocalHttpServer;
using testing::PatternBytes;
using testing::RawServer;

class HttpPostRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& server = server_.server();
    // /status/N answers with status N. A 302 points to /status/200, and every status except 204
    // carries a body "answer-N".
    server.Post(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      if (res.status == 302) res.set_header("Location", "/status/200");
      if (res.status != 204) res.set_content("answer-" + std::string(req.matches[1]), "application/json");
    });
    // The echo answer is method|Content-Type|body, with "-" when no Content-Type was sent, so the
    // client's answer shows exactly what it sent.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      std::string type = req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "-";
      res.set_content(req.method + "|" + type + "|" + req.body, "text/plain");
    };
    server.Post("/echo", echo);
    server.Put("/echo", echo);
    server.Post("/binary", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(PatternBytes(70000), "application/octet-stream");
    });
    server_.Start();
  }

  LocalHttpServer server_;
};

struct StatusCase {
  int status;
  std::string bytes;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status; }

class PostStatus : public HttpPostRequestTest, public ::testing::WithParamInterface<StatusCase> {};

// Send must return true for every status, including 401 and 500: success means an answer was read
// in full, not that it was a 2xx. The status text is the decimal code.
TEST_P(PostStatus, StatusTextAndAnswerBytesAsTheServerSentThem) {
  const StatusCase& c = GetParam();
  HttpPostRequest request(server_.Url("/status/" + std::to_string(c.status)));
  request.SetRequestData("{}");
  request.SetTimeouts(30000, 30000, 30000, 30000);
  ASSERT_TRUE(request.Send()) << request.GetErrorDetail();
  EXPECT_EQ(request.GetStatusCodeText(), std::to_string(c.status));
  EXPECT_EQ(request.GetResponseBytes(), c.bytes);
}

// 302 is not followed: the client reads the redirect's own answer.
INSTANTIATE_TEST_SUITE_P(Statuses, PostStatus,
                         ::testing::Values(StatusCase{200, "answer-200"}, StatusCase{204, ""},
                                           StatusCase{302, "answer-302"}, StatusCase{401, "answer-401"},
                                           StatusCase{500, "answer-500"}),
                         [](const auto& info) { return "Status" + std::to_string(info.param.status); });

TEST_F(HttpPostRequestTest, SendsHeadersAndEveryByteOfTheBody) {
  struct Case {
    std::string method, headers, type;
  };
  // Headers are given as a single string with lines split by \r\n. With an empty string, no
  // Content-Type goes out, which the echo shows as "-". PUT travels through Send(method).
  const Case cases[] = {
      {"POST", "Content-Type:application/json", "application/json"},
      {"POST", "", "-"},
      {"PUT", "Content-Type:application/json\r\nX-Extra:1", "application/json"},
  };
  // JSON followed by 512 pattern bytes. The whole echo is compared, so every byte of the body must
  // arrive unchanged.
  const std::string body = "{\"a\":1}" + PatternBytes(512);
  for (const Case& c : cases) {
    HttpPostRequest request(server_.Url("/echo"));
    request.SetAdditionalRequestHeaders(c.headers);
    request.SetRequestData(body);
    ASSERT_TRUE(request.Send(c.method)) << request.GetErrorDetail();
    EXPECT_EQ(request.GetResponseBytes(), c.method + "|" + c.type + "|" + body) << c.method << " " << c.headers;
  }
}

// Without SetRequestData, Send posts an empty body and no Content-Type.
TEST_F(HttpPostRequestTest, WithoutDataSendsAnEmptyBody) {
  HttpPostRequest request(server_.Url("/echo"));
  ASSERT_TRUE(request.Send()) << request.GetErrorDetail();
  EXPECT_EQ(request.GetResponseBytes(), "POST|-|");
}

TEST_F(HttpPostRequestTest, AnswerKeepsItsZeroBytes) {
  HttpPostRequest request(server_.Url("/binary"));
  ASSERT_TRUE(request.Send()) << request.GetErrorDetail();
  EXPECT_EQ(request.GetResponseBytes(), PatternBytes(70000));
}

TEST_F(HttpPostRequestTest, MalformedInputFailsWithAReason) {
  struct Case {
    std::string url, method, headers;
  };
  // Cases in order: a URL with user info, a method containing a space, an empty method, a header
  // line without a colon, and a port nothing listens on.
  const Case cases[] = {
      {"http://user@127.0.0.1/echo", "POST", ""},
      {server_.Url("/echo"), "PO ST", ""},
      {server_.Url("/echo"), "", ""},
      {server_.Url("/echo"), "POST", "Content-Type application/json"},
      {testing::UnusedPortUrl("/echo"), "POST", ""},
  };
  for (const Case& c : cases) {
    HttpPostRequest request(c.url);
    request.SetAdditionalRequestHeaders(c.headers);
    EXPECT_FALSE(request.Send(c.method)) << c.url << " " << c.method;
    // A failed send leaves status text and body empty, and the detail must give a reason.
    EXPECT_EQ(request.GetStatusCodeText(), "");
    EXPECT_EQ(request.GetResponseBytes(), "");
    EXPECT_FALSE(request.GetErrorDetail().empty());
  }
}

TEST(HttpPostRequestBroken, CutAnswerIsAFailedSend) {
  // The status line says 200, but only nine of the 100 promised bytes arrive. Even so, the status
  // text must stay empty: a partial answer yields neither status nor body.
  RawServer server([](int fd, RawServer&) {
    RawServer::WriteAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"ret\":0,");
  });
  HttpPostRequest request(server.Url("/cut"));
  EXPECT_FALSE(request.Send());
  EXPECT_EQ(request.GetStatusCodeText(), "");
  EXPECT_EQ(request.GetResponseBytes(), "");
}

TEST(HttpPostRequestBroken, PeerThatNeverAnswersTimesOut) {
  // The peer accepts the connection but never writes. Timeouts of one second each make Send fail
  // instead of waiting until the server stops.
  RawServer server([](int, RawServer& self) { self.WaitUntilStopped(); });
  HttpPostRequest request(server.Url("/stall"));
  request.SetTimeouts(1000, 1000, 1000, 1000);
  EXPECT_FALSE(request.Send());
  EXPECT_EQ(request.GetStatusCodeText(), "");
  EXPECT_FALSE(request.GetErrorDetail().empty());
}

}  // namespace
}  // namespace http
