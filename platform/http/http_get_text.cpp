// Small text documents over GET; see http_get_text.h.
#include "platform/http/http_get_text.h"

#include <optional>

#include "platform/http/http_transfer.h"
#include "platform/http/http_url.h"

namespace http {
namespace {

// A body over 1 MiB stops the transfer; the answer is then incomplete and the result is empty.
constexpr std::size_t kMaxTextBytes = 1u << 20;
// 10 s to connect and 10 s for the low-speed limit.
constexpr long kTimeoutMs = 10000;
constexpr char kServiceHeaders[] = "_appid:1\r\n_userid:1\r\n_username:123";

}  // namespace

std::string HttpGetText(const std::string& url) {
  std::optional<HttpUrl> parsed = SplitHttpUrl(url);
  // An empty URL and one that does not parse both give an empty text without any transfer.
  if (url.empty() || !parsed) return {};
  HttpTransfer transfer(*parsed);
  transfer.SetHeaderText(kServiceHeaders);
  HttpTimeouts timeouts;
  timeouts.connectMs = kTimeoutMs;
  timeouts.lowSpeedSeconds = kTimeoutMs / 1000;
  transfer.SetTimeouts(timeouts);
  transfer.SetFollowRedirects(true);
  std::string body;
  HttpResult result = transfer.Perform([&](std::string_view bytes, long) {
    if (body.size() + bytes.size() > kMaxTextBytes) return false;
    body.append(bytes);
    return true;
  });
  // Only 200 and 300 to 309 count; a 204 or a 404 gives an empty text.
  bool accepted = result.status == 200 || (result.status >= 300 && result.status <= 309);
  if (!result.complete || !accepted) return {};
  // Cut at the first zero byte: "ab\0cd" gives "ab".
  body.resize(body.find('\0') == std::string::npos ? body.size() : body.find('\0'));
  return body;
}

}  // namespace http
