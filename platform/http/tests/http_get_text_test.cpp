// Small documents over GET: the service's extra headers go out, only 200 and
// 30x answers give their body (cut at a zero byte), and the transfer exposes
// the headers of the answer it took.
#include "platform/http/http_get_text.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/http/http_transfer.h"
#include "platform/http/tests/local_servers.h"

namespace http {
namespace {

using testing::LocalHttpServer;

TEST(HttpGetText, SendsTheServiceHeadersAndKeepsOnlyGoodAnswers) {
  LocalHttpServer server;
  // Written on the server's threads, read here after each answer.
  std::mutex seen;
  std::string appId;
  std::string userId;
  std::string userName;
  server.server().Get(R"(/status/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard hold(seen);
    appId = request.get_header_value("_appid");
    userId = request.get_header_value("_userid");
    userName = request.get_header_value("_username");
    response.status = std::stoi(request.matches[1]);
    response.set_content("body of " + request.matches[1].str(), "text/plain");
  });
  server.server().Get("/zero", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string("<a/>\0tail", 9), "text/xml");
  });
  server.Start();
  const std::pair<int, std::string> cases[] = {
      {200, "body of 200"}, {302, "body of 302"}, {304, ""}, {204, ""}, {404, ""}, {500, ""}};
  for (const auto& [status, expected] : cases) {
    EXPECT_EQ(HttpGetText(server.Url("/status/" + std::to_string(status))), expected) << status;
  }
  {
    std::lock_guard hold(seen);
    EXPECT_EQ(appId, "1");
    EXPECT_EQ(userId, "1");
    EXPECT_EQ(userName, "123");
  }
  EXPECT_EQ(HttpGetText(server.Url("/zero")), "<a/>");
  EXPECT_EQ(HttpGetText(""), "");
  EXPECT_EQ(HttpGetText("http://bad host/"), "");
}

// After a redirect the headers are those of the answer that carried the body,
// and the sink can already read them.
TEST(HttpTransferHeaders, AreThoseOfTheLastAnswerAndReadableFromTheSink) {
  LocalHttpServer server;
  server.server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Step", "first");
    response.set_redirect("/file");
  });
  server.server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Step", "  second  ");
    response.set_content("abc", "application/octet-stream");
  });
  server.Start();
  HttpTransfer transfer(*SplitHttpUrl(server.Url("/moved")));
  transfer.SetFollowRedirects(true);
  std::optional<std::string> seenInSink;
  HttpResult result = transfer.Perform([&](std::string_view, long) {
    seenInSink = FindHeader(transfer.AnswerHeaders(), "x-step");
    return true;
  });
  ASSERT_TRUE(result.complete);
  EXPECT_EQ(seenInSink, "second");
  EXPECT_EQ(FindHeader(result.headers, "X-STEP"), "second");
  EXPECT_EQ(FindHeader(result.headers, "Content-Length"), "3");
  EXPECT_EQ(FindHeader(result.headers, "X-Missing"), std::nullopt);
}

}  // namespace
}  // namespace http
