// HttpTransfer's connect attempts against names that resolve to several
// loopback addresses of which one listens: how many addresses a connection
// tries, that each connection of a redirect counts afresh, that its sockets
// are closed on exec, and that the service address still decides where a
// connection goes.
#include "platform/http/http_transfer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/http/service_address.h"
#include "platform/http/tests/local_servers.h"
#include "testing/test_env.h"

namespace http {
namespace {

using testing::LocalHttpServer;
using testing::ScopedEnv;
using testing::ScopedResolve;

constexpr char kFourAddresses[] = "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5";

// Whether each socket of this process connected to the port is closed on exec.
std::vector<bool> CloseOnExecOfConnectionsTo(int port) {
  std::vector<bool> flags;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != port) {
      continue;
    }
    flags.push_back((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
  }
  return flags;
}

// Answers every GET with the Host the request named.
void AnswerWithTheHost(LocalHttpServer& server) {
  server.server().Get("/.*", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.get_header_value("Host"), "text/plain");
  });
}

// The body of a GET of url with one connect attempt; result gets the end.
std::string GetWithOneAttempt(const std::string& url, HttpResult& result) {
  HttpTransfer transfer(*SplitHttpUrl(url));
  transfer.SetFollowRedirects(true);
  transfer.SetConnectAttempts(1);
  std::string body;
  result = transfer.Perform([&](std::string_view bytes, long) {
    body += bytes;
    return true;
  });
  return body;
}

struct AttemptsCase {
  int attempts;
  int listening;  // which of the four addresses (from 1) has the server
  bool reached;
};

std::ostream& operator<<(std::ostream& out, const AttemptsCase& c) {
  return out << c.attempts << " attempts, listening at address " << c.listening;
}

// A case each: libcurl waits up to a second before it tries the next address.
class HttpTransferAttempts : public ::testing::TestWithParam<AttemptsCase> {};

TEST_P(HttpTransferAttempts, AServerIsReachedOnlyWithinTheCountOfAddressesTried) {
  const AttemptsCase& c = GetParam();
  LocalHttpServer server("127.0.0." + std::to_string(1 + c.listening));
  AnswerWithTheHost(server);
  server.Start();
  const std::string hostAndPort = "dl.test:" + std::to_string(server.port());
  ScopedResolve resolve({hostAndPort + ":" + kFourAddresses});
  HttpTransfer transfer(*SplitHttpUrl("http://" + hostAndPort + "/f"));
  transfer.SetConnectAttempts(c.attempts);
  std::string body;
  std::vector<bool> closeOnExec;
  HttpResult result = transfer.Perform([&](std::string_view bytes, long) {
    body += bytes;
    closeOnExec = CloseOnExecOfConnectionsTo(server.port());
    return true;
  });
  EXPECT_EQ(result.complete, c.reached) << result.errorDetail;
  EXPECT_EQ(body, c.reached ? hostAndPort : "");
  if (!c.reached) {
    EXPECT_EQ(result.status, 0);
  } else if (c.attempts > 0) {
    EXPECT_EQ(closeOnExec, std::vector<bool>{true});
  }
}

INSTANTIATE_TEST_SUITE_P(Addresses, HttpTransferAttempts,
                         ::testing::Values(AttemptsCase{0, 4, true},  // libcurl's own way: every address
                                           AttemptsCase{1, 1, true}, AttemptsCase{1, 2, false},
                                           AttemptsCase{3, 3, true}, AttemptsCase{3, 4, false}),
                         [](const ::testing::TestParamInfo<AttemptsCase>& info) {
                           return std::to_string(info.param.attempts) + "AttemptsListeningAt" +
                                  std::to_string(info.param.listening);
                         });

// One address each: the redirect's connection would be the second socket of
// the transfer, beyond a count of one, were the first one's still counted.
TEST(HttpTransferConnectAttempts, EachConnectionOfARedirectCountsAfresh) {
  LocalHttpServer server("127.0.0.2");
  const std::string port = std::to_string(server.port());
  server.server().Get("/start", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://b.test:" + port + "/end");
  });
  AnswerWithTheHost(server);
  server.Start();
  ScopedResolve resolve({"a.test:" + port + ":127.0.0.2", "b.test:" + port + ":127.0.0.2"});
  HttpResult result;
  std::string body = GetWithOneAttempt("http://a.test:" + port + "/start", result);
  EXPECT_TRUE(result.complete) << result.errorDetail;
  EXPECT_EQ(body, "b.test:" + port);
}

// The name's first address refuses; the service address is the one tried.
TEST(HttpTransferConnectAttempts, TheServiceAddressIsWhereTheAttemptGoes) {
  LocalHttpServer server("127.0.0.4");
  AnswerWithTheHost(server);
  server.Start();
  const std::string port = std::to_string(server.port());
  ScopedResolve resolve({"dl.test:" + port + ":" + kFourAddresses});
  ScopedEnv address(kServiceAddressVariable, "127.0.0.4:" + port);
  HttpResult result;
  std::string body = GetWithOneAttempt("http://dl.test:" + port + "/f", result);
  EXPECT_TRUE(result.complete) << result.errorDetail;
  EXPECT_EQ(body, "dl.test:" + port);
}

}  // namespace
}  // namespace http
