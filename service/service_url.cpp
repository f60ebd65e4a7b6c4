// URLs of service calls; see service_url.h.
#include "service/service_url.h"

#include "shell/helpers_text.h"

namespace webapi {
namespace {

// The address the service is told the client calls from; it only logs it.
constexpr char kClientIp[] = "192.0.2.1";

}  // namespace

ServiceUrl::ServiceUrl(std::string_view host, std::string_view path, std::string_view authQuery) {
  // Reserving the three parts plus 64 bytes leaves room for a few short pairs without another
  // allocation.
  url_.reserve(host.size() + path.size() + authQuery.size() + 64);
  url_.append(host).append(path).append(authQuery);
}

ServiceUrl& ServiceUrl::Add(std::string_view key, std::int64_t number) {
  // Decimal digits from std::to_string need no encoding, e.g. 2 gives period=2.
  return AddEncoded(key, std::to_string(number));
}

ServiceUrl& ServiceUrl::Add(std::string_view key, std::string_view text) {
  return AddEncoded(key, UrlEncodeQueryValue(text));
}

ServiceUrl& ServiceUrl::AddEncoded(std::string_view key, std::string_view encodedText) {
  // The separator depends only on the last character. With an empty auth query the path's ? is
  // still last, so the first pair follows it with no &.
  if (!url_.ends_with('?')) url_ += '&';
  url_.append(key).append("=").append(encodedText);
  return *this;
}

std::string BuildAuthQuery(std::string_view clientId, std::string_view accessToken, std::string_view openId) {
  // Only the three caller values are percent-encoded; the fixed pairs go in as written, so the
  // token tok&en becomes access_token=tok%26en.
  return "client_id=" + UrlEncodeQueryValue(clientId) + "&termtype=1&clientip=" + kClientIp +
         "&oauth_version=2.0&scope=all&grant_type=password" + "&access_token=" + UrlEncodeQueryValue(accessToken) +
         "&openid=" + UrlEncodeQueryValue(openId);
}

}  // namespace webapi
