// The web service client's POST request; see http_post_request.h.
#include "platform/http/http_post_request.h"

#include <algorithm>
#include <optional>

namespace http {
namespace {

// Sent on every POST, in place of the agent CHttpConnect uses.
constexpr char kPostUserAgent[] = "Brelo";

// Rounds up to whole seconds with at least one: 1500 ms gives 2, 1000 gives 1, and 0 or a negative
// value gives 1.
long WholeSecondsAtLeastOne(int ms) { return std::max(1L, (static_cast<long>(ms) + 999) / 1000); }

}  // namespace

void HttpPostRequest::SetRequestData(std::string data) {
  data_ = std::move(data);
  hasData_ = true;
}

// Resolve and connect times are added, so 2000 and 3000 give 5000 ms. The slower of send and
// receive sets the low-speed window: 30000 and 60000 give 60 s at 1 byte per second.
void HttpPostRequest::SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) {
  timeouts_.connectMs = std::max(1L, static_cast<long>(resolveMs) + connectMs);
  timeouts_.lowSpeedBytesPerSecond = 1;
  timeouts_.lowSpeedSeconds = WholeSecondsAtLeastOne(std::max(sendMs, receiveMs));
}

// Clears the status and the answer too, so a failed Send never leaves an earlier result readable.
bool HttpPostRequest::Fail(std::string detail) {
  status_ = 0;
  response_.clear();
  errorDetail_ = std::move(detail);
  return false;
}

// Starts by resetting the previous result. hasData_ tells an empty body that was set from no body
// at all. Any status except 0, including 4xx and 5xx, counts as a successful Send.
bool HttpPostRequest::Send(std::string_view method) {
  Fail(std::string());
  std::optional<HttpUrl> url = SplitHttpUrl(url_);
  if (!url) return Fail("malformed URL");
  HttpTransfer transfer(*url);
  transfer.SetUserAgent(kPostUserAgent);
  transfer.SetHeaderText(headers_);
  transfer.SetMethod(std::string(method));
  if (hasData_) transfer.SetBody(data_);
  transfer.SetTimeouts(timeouts_);

  bool tooLarge = false;
  HttpResult result = transfer.Perform([&](std::string_view bytes, long) {
    tooLarge = response_.size() + bytes.size() > kMaxAnswerBytes;
    if (!tooLarge) response_.append(bytes);
    return !tooLarge;
  });
  if (tooLarge) return Fail("answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes");
  if (!result.complete || result.status == 0) return Fail(result.errorDetail);
  status_ = result.status;
  return true;
}

// Gives an empty text while there is no status, before a Send or after a failure.
std::string HttpPostRequest::GetStatusCodeText() const {
  return status_ ? std::to_string(status_) : std::string();
}

}  // namespace http
