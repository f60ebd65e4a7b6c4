// Splitting the URLs the program requests into host, port and request target,
// and turning them back into a URL that libcurl accepts. The service's URLs
// carry their query values as the caller built them, so the request target is
// only made safe for the request line, never re-interpreted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

struct HttpUrl {
  bool secure = false;  // "https://"
  std::string host;     // a name, dotted IPv4 or a bracketed IPv6 address
  int port = 80;
  std::string target;  // from the first '/' after the host on, query included; may be empty

  // "scheme://host:port/target" with unsafe bytes of the target percent-encoded.
  std::string ToCurlUrl() const;
};

// Reads "[http://|https://]host[:port][/path[?query]]". The scheme is optional
// (plain HTTP without one) and matched without regard to case. Refused: an
// empty or malformed host (user info, blanks, other punctuation), a port that
// is not a decimal number from 1 to 65535.
std::optional<HttpUrl> SplitHttpUrl(std::string_view url);

// Percent-encodes the bytes that may not stand in a request line (controls,
// blanks, non-ASCII and a few delimiters); '%' and everything else stay, so an
// already encoded target passes unchanged.
std::string EncodeRequestTarget(std::string_view target);

}  // namespace http
