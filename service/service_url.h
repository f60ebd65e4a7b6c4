// The URL of one service call: host, the operation's path (ending with "?"),
// the authentication query when the call carries one, then the operation's
// own pairs in order. Every value is percent-encoded (plain ASCII values go
// unchanged), so a password with "&" or a class name with blanks reaches the
// service as it was typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ZWebApiObj;

namespace webapi {

class ServiceUrl {
 public:
  ServiceUrl(std::string_view host, std::string_view path, std::string_view authQuery = {});

  // "&key=value"; without the "&" right after the path's "?".
  ServiceUrl& Add(std::string_view key, std::int64_t number);
  ServiceUrl& Add(std::string_view key, std::string_view text);
  // For values an operation encodes by rules of its own (UrlEncodeString).
  ServiceUrl& AddEncoded(std::string_view key, std::string_view encodedText);

  const std::string& str() const { return url_; }

 private:
  std::string url_;
};

// The query that authenticates every call after a password grant.
std::string BuildAuthQuery(std::string_view clientId, std::string_view accessToken, std::string_view openId);

// <path> on the work host, with the client's authentication query.
ServiceUrl WorkUrl(std::string_view path, const ZWebApiObj& client);

}  // namespace webapi
