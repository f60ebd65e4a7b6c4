// One HTTP exchange over libcurl. The GET transport, the POST request and
// downloads all go through it, so they agree on protocols, time-outs, header
// handling and the service-address redirection.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/curl_support.h"
#include "platform/http/http_url.h"

namespace http {

// Answers kept in memory are refused above this size rather than exhausting it.
inline constexpr std::size_t kMaxAnswerBytes = 64u << 20;

struct HttpTimeouts {
  long connectMs = 30000;           // name resolution and connection together
  long lowSpeedBytesPerSecond = 1;  // a transfer slower than this...
  long lowSpeedSeconds = 30;        // ...for this long is abandoned (at least 1 s)
};

// The header lines of one answer as (name, value), in the order they came,
// values without surrounding blanks.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResult {
  bool complete = false;    // the whole answer arrived
  long status = 0;          // status code of the last answer; 0 when none arrived
  std::string errorDetail;  // why it is not complete
  HttpHeaders headers;      // of the last answer (after redirects and 1xx)
};

// The value of the last header of that name (any case), or nothing.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name);

// "GET", "POST" and other methods are HTTP tokens; anything else is refused.
bool IsValidMethod(std::string_view method);

class HttpTransfer {
 public:
  // Receives the answer body piece by piece together with the answer's status
  // code; returning false abandons the transfer.
  using BodySink = std::function<bool(std::string_view bytes, long status)>;

  explicit HttpTransfer(HttpUrl url);

  void SetUserAgent(std::string agent) { userAgent_ = std::move(agent); }
  // "Name: value" lines separated by CR LF (or LF); empty lines are skipped.
  // A line without a name makes Perform fail. libcurl's own Content-Type and
  // Expect headers are suppressed unless the text names them.
  void SetHeaderText(std::string_view text);
  void SetMethod(std::string method) { method_ = std::move(method); }
  // The bytes must stay alive until Perform returns.
  void SetBody(std::string_view body);
  void SetTimeouts(const HttpTimeouts& timeouts) { timeouts_ = timeouts; }
  void SetFollowRedirects(bool follow) { followRedirects_ = follow; }
  // How many of the server's addresses one connection tries, one attempt
  // each, in the order libcurl takes them (the resolver's): an address that
  // refuses or does not answer is not tried again, the next one is, and
  // past the count the connection fails. Each connection counts afresh (a
  // redirect's too). 0, the default: libcurl's own way, every address. The
  // sockets of a counted transfer are not inherited by child processes.
  void SetConnectAttempts(int attempts) { connectAttempts_ = attempts; }

  // Not complete, with the reason, also when libcurl cannot be loaded.
  HttpResult Perform(const BodySink& sink);

  // The headers of the answer being received; complete by the first call
  // of the body sink, so the sink may read them.
  const HttpHeaders& AnswerHeaders() const { return answerHeaders_; }

 private:
  bool ApplyOptions(const CurlFunctions& api, CURL* curl, CurlSlistPtr& headers, CurlSlistPtr& connectTo,
                    CurlSlistPtr& resolve, std::string* error);
  void ApplyMethod(const CurlFunctions& api, CURL* curl);
  bool BuildHeaderList(const CurlFunctions& api, CurlSlistPtr& list) const;
  bool HasHeader(std::string_view name) const;

  HttpUrl url_;
  std::string userAgent_;
  std::vector<std::string> headerLines_;
  bool malformedHeader_ = false;
  std::string method_ = "GET";
  std::string_view body_;
  bool hasBody_ = false;
  HttpTimeouts timeouts_;
  bool followRedirects_ = false;
  int connectAttempts_ = 0;
  HttpHeaders answerHeaders_;
};

// For tests: libcurl's resolve entries ("name:port:address[,address...]"),
// which every transfer started afterwards uses for those names in place of
// the system's resolver, so a test's name can stand for several loopback
// addresses. An empty list ends it.
void SetResolveEntriesForTest(std::vector<std::string> entries);

// For tests: a PEM file of certificate authorities that every transfer
// started afterwards trusts in place of the system's, so a test can stand
// up a TLS host of its own. Only test code calls it; the programs keep
// libcurl's verification against the system's authorities. Empty ends it.
void SetCaFileForTest(std::string path);

}  // namespace http
