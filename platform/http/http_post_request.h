// One request of the web service client's POST road: built step by step
// (URL, extra headers, body, time-outs), sent once, then read for its status
// code and answer bytes. Redirects are not followed, so the client sees a 30x
// answer itself. Connections honour BRELO_SERVICE_ADDRESS (service_address.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/http/http_transfer.h"

namespace http {

class HttpPostRequest {
 public:
  explicit HttpPostRequest(std::string url) : url_(std::move(url)) {}

  // "Name:value" lines separated by CR LF, sent besides libcurl's own.
  void SetAdditionalRequestHeaders(std::string headers) { headers_ = std::move(headers); }
  // The request body, any bytes; without it a POST sends an empty body.
  void SetRequestData(std::string data);
  // Name resolution and connection share one limit (their sum); sending and
  // receiving end when no byte moves for the longer of the two (whole seconds,
  // at least one).
  void SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs);

  // True when a whole answer arrived, whatever its status. False when the
  // URL, method or headers are malformed, no answer came, the answer was cut
  // short or it exceeded kMaxAnswerBytes; status and bytes are empty then.
  bool Send(std::string_view method = "POST");

  // "200", "302", ...; empty until an answer arrived.
  std::string GetStatusCodeText() const;
  // Every byte of the answer body.
  const std::string& GetResponseBytes() const { return response_; }
  const std::string& GetErrorDetail() const { return errorDetail_; }

 private:
  bool Fail(std::string detail);

  std::string url_;
  std::string headers_;
  std::string data_;
  bool hasData_ = false;
  HttpTimeouts timeouts_;
  long status_ = 0;
  std::string response_;
  std::string errorDetail_;
};

}  // namespace http
